// The front end's 2D widget kit: pictures cut into video-memory slices (SlicedImage), the
// sprites made from BMP files or captured from the frame buffer (Sprite, EraseSprite), flat
// boxes, clipping and the 2D ordering depth; the menus built from them (CMenu in a level,
// VerticalMenu and VerticalDialog on the 640x480 screens) and the pad buffer that turns the menu
// directions into discrete presses. Every class derives from CClass: its table pointer first,
// row 1 the destructor, row 2 the vertical menus' draw.
#pragma once

#include "game/engine/display/display.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// ---- 2D drawing -----------------------------------------------------------------------------

// The next 2D primitive goes to entry depth + 2 of the current display buffer's table (the depth,
// Gfx2DDepth, is the display's, as the heads-up display sets it too); the front end's flip draws
// from entry 4098 down, so each primitive lands over the ones before.
PSX_VAR(s32, Gfx2DHalf, 0x800d1d98);   // 1: the depths of the table's upper half (+4096)

inline constexpr s32 GFX2D_DEPTH_START = 4095;
inline constexpr s32 GFX2D_HALF_STEP = 4096;
inline constexpr s32 GFX2D_DEPTH_WARN = 8192;

void Gfx2D_ResetDepth();
void Gfx2D_SwitchDepth(s32 half);
void DrawColoredBox(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b);
void SetClippingBox(s32 x, s32 y, s32 w, s32 h);
void SetClutSTP(s32 x, s32 y);
// Draws the rectangle of video memory at once at (x, y); noted as a slice of the sliced picture
// `image`.
void DrawIt(const RECT* vram, s32 x, s32 y, s32 depth, u16 clut, u32 image);
PSX_FN(0x80061ea0, Gfx2D_ResetDepth, void());
PSX_FN(0x80061e00, SetClippingBox, void(s32, s32, s32, s32));
PSX_FN(0x80061d44, DrawColoredBox, void(s32, s32, s32, s32, u8, u8, u8));

// The current table's entry for the next primitive at the 2D depth (entry 0 with fixed set),
// always inside the table.
u32* gfx2d_entry(bool fixed);
// Room for `bytes` of primitives at the primitive pointer (the in-game limit; the front end has
// none); false, with one line per site, when there is none.
bool gfx2d_room(u32 bytes);
// Takes `bytes` of primitive memory; null when there is no room.
void* gfx2d_take(u32 bytes);

// ---- pictures -------------------------------------------------------------------------------

// A picture cut into slices no larger than the slice size, either placed in video memory
// (packed) and drawn through the ordering table, or streamed slice by slice through one scratch
// rectangle and drawn at once.
struct SlicedImage {
  u32 vtable;
  s32 width;         // +4 in 16-bit words (pixels / 2 for 8-bit pictures)
  s32 height;        // +8
  s32 slice_w;       // +12 in words
  s32 slice_h;       // +16
  u16* pixels;       // +20 column by column: each column's rows, so every slice is contiguous
  RECT* slices;      // +24 row x columns + column; {0, 0, 0, 0} for a slice that found no place
  s32 columns;       // +28
  s32 rows;          // +32
  s32 depth;         // +36 8 or 16
  u16 clut;          // +40
  u16 pad42;
  s32 packed;        // +44
  s32 pixels_freed;  // +48
};
ZEPT_OFFSET(SlicedImage, pixels, 20);
ZEPT_OFFSET(SlicedImage, depth, 36);
ZEPT_OFFSET(SlicedImage, clut, 40);
ZEPT_OFFSET(SlicedImage, pixels_freed, 48);
ZEPT_SIZE(SlicedImage, 52);

struct Sprite {
  u32 vtable;
  s32 width;           // +4 pixels: the size it is drawn at
  s32 height;          // +8
  s32 packed;          // +12
  s32 depth;           // +16
  SlicedImage* image;  // +20
};
ZEPT_OFFSET(Sprite, image, 20);
ZEPT_SIZE(Sprite, 24);

// A frame-buffer rectangle saved and put back.
struct EraseSprite {
  u32 vtable;
  RECT rect;    // +4
  u16* saved;   // +12
};
ZEPT_OFFSET(EraseSprite, saved, 12);
ZEPT_SIZE(EraseSprite, 16);

PSX_VAR(PsxVtableEntry[2], SlicedImage_vtable, 0x800a21a0);
PSX_VAR(PsxVtableEntry[2], Sprite_vtable, 0x800a2190);
PSX_VAR(PsxVtableEntry[2], EraseSprite_vtable, 0x800a2180);
// The front-end file's copy of CClass's table, which every destructor leaves behind.
PSX_VAR(PsxVtableEntry[2], FrontEndCClass_vtable, 0x800a21b0);

// Colour arguments: r = -1 draws the raw texture; otherwise the picture is modulated by
// (r, g, b), 128 neutral. fixed non-zero links at entry 0 of the table (over every 2D depth).
SlicedImage* SlicedImage_SlicedImage(SlicedImage* self, u16* pixels, s32 width, s32 height, s32 slice_w,
                                     s32 slice_h, s32 depth, u16 clut);
void SlicedImage_Destructor(SlicedImage* self, s32 flags);
void SlicedImage_pack(SlicedImage* self);
void SlicedImage_packAt(SlicedImage* self, s32 vram_x, s32 vram_y);
void SlicedImage_unpack(SlicedImage* self);
void SlicedImage_removeFromMemory(SlicedImage* self);
void SlicedImage_removeBlack(SlicedImage* self);
void SlicedImage_setSTP(SlicedImage* self);
void SlicedImage_draw(SlicedImage* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b, s32 semi, s32 immediate);
// The same drawing stretched to w x h (both above 0; else at its own size).
void SlicedImage_drawSized(SlicedImage* self, s32 x, s32 y, s32 w, s32 h, s32 fixed, s32 r, s32 g, s32 b,
                           s32 semi, s32 immediate);
void SlicedImage_rotateDraw(SlicedImage* self, s32 x, s32 y);

// A picture of an 8-bit BMP file (0x0 and drawing nothing when it cannot be loaded), or a
// capture of a frame-buffer rectangle.
Sprite* Sprite_Sprite(Sprite* self, const char* file, s32 pack, s32 slice_w, s32 slice_h);
Sprite* Sprite_Capture(Sprite* self, s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h);
void Sprite_createFixed(Sprite* self, s32 depth, void* bmp, s32 vram_x, s32 vram_y, s32 slice_w, s32 slice_h);
void Sprite_Destructor(Sprite* self, s32 flags);
void Sprite_draw(Sprite* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b);
void Sprite_drawFaded(Sprite* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b);
void Sprite_pack(Sprite* self);
void Sprite_unpack(Sprite* self);
void Sprite_removeFromMemory(Sprite* self);
void Sprite_setSTP(Sprite* self);
// new Sprite(...): the heap object, constructed.
Sprite* Sprite_New(const char* file, s32 pack, s32 slice_w, s32 slice_h);
Sprite* Sprite_NewCapture(s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h);

EraseSprite* EraseSprite_EraseSprite(EraseSprite* self, s32 x, s32 y, s32 w, s32 h);
void EraseSprite_restore(EraseSprite* self);
void EraseSprite_Destructor(EraseSprite* self, s32 flags);
EraseSprite* EraseSprite_New(s32 x, s32 y, s32 w, s32 h);

// ---- menus ----------------------------------------------------------------------------------

inline constexpr u32 CMENU_LINES = 15;

// A line of the in-game text menu; the text is the caller's, not a copy.
struct CMenuLine {
  char* text;
  s16 scale;           // +4 current
  s16 target;          // +6
  s16 selected_scale;  // +8
  s16 normal_scale;    // +10
  u8 extra_height;     // +12 added before the line
  u8 shown;            // +13
  u8 selectable;       // +14
  u8 selected_rgb[3];  // +15 (182, 132, 36)
  u8 normal_rgb[3];    // +18 (122, 122, 122)
  u8 fade;             // +21
  u8 pad22[2];
};
ZEPT_OFFSET(CMenuLine, extra_height, 12);
ZEPT_OFFSET(CMenuLine, selected_rgb, 15);
ZEPT_OFFSET(CMenuLine, fade, 21);
ZEPT_SIZE(CMenuLine, 24);

struct CMenu {
  u32 vtable;
  u8 justify;       // +4 0 centre, 1 left, 2 right
  u8 pad5;
  u8 selected;      // +6
  u8 pointers_on;   // +7
  u8 pointer_line;  // +8
  u8 count;         // +9
  u8 pad10[2];
  s32 x;            // +12
  s32 y;            // +16 of the first line
  s32 spacing;      // +20
  CMenuLine lines[CMENU_LINES];  // +24
};
ZEPT_OFFSET(CMenu, selected, 6);
ZEPT_OFFSET(CMenu, count, 9);
ZEPT_OFFSET(CMenu, x, 12);
ZEPT_OFFSET(CMenu, lines, 24);
ZEPT_SIZE(CMenu, 384);

inline constexpr u32 VMENU_ENTRIES = 12;

struct VerticalMenuEntry {
  Sprite* band;   // capture of the background under the entry's band
  char text[32];  // +4 a copy
  s32 x;          // +36
  s32 y;          // +40 centre line
  s32 width;      // +44
  s32 height;     // +48
  s32 ascent;     // +52 height above the baseline
  s32 disabled;   // +56
  s32 band_x;     // +60
};
ZEPT_OFFSET(VerticalMenuEntry, x, 36);
ZEPT_OFFSET(VerticalMenuEntry, band_x, 60);
ZEPT_SIZE(VerticalMenuEntry, 64);

struct VerticalMenu {
  u32 vtable;
  s32 gap;       // +4
  s32 scale;     // +8 the font scale at construction (s)
  s32 hscale;    // +12 of the highlighted entry: s x 320 >> 8
  s32 count;     // +16
  s32 previous;  // +20
  s32 current;   // +24
  VerticalMenuEntry entries[VMENU_ENTRIES];  // +28
  s32 counter;   // +796 highlight: 64..61 after a change (input refused), then 60..1
  Sprite* left;  // +800
  Sprite* right;
  Sprite* left_capture;   // +808 the screen under the left highlight
  Sprite* right_capture;  // +812
  s32 borrowed;  // +816 the highlight sprites are the caller's
};
ZEPT_OFFSET(VerticalMenu, entries, 28);
ZEPT_OFFSET(VerticalMenu, counter, 796);
ZEPT_OFFSET(VerticalMenu, left_capture, 808);
ZEPT_OFFSET(VerticalMenu, borrowed, 816);
ZEPT_SIZE(VerticalMenu, 820);
using VerticalDialog = VerticalMenu;

// Press codes of the pad buffer.
inline constexpr u32 PRESS_LEFT = 1, PRESS_RIGHT = 2, PRESS_UP = 3, PRESS_DOWN = 4;
inline constexpr u32 PADBUFFER_SLOTS = 8;

struct PadBuffer {
  u32 vtable;
  s32 count;      // +4 presses buffered, 0..8
  s32 latch;      // +8 a press was taken and the direction is still held
  u32 ring[PADBUFFER_SLOTS];  // +12
  u8 unused44[224];
  s32 read;       // +268
  s32 write;      // +272
  u32 seen;       // +276 code seen this frame
  s32 player;     // +280 0, 1, or (unsigned) above 1 for both pads
};
ZEPT_OFFSET(PadBuffer, ring, 12);
ZEPT_OFFSET(PadBuffer, read, 268);
ZEPT_OFFSET(PadBuffer, player, 280);
ZEPT_SIZE(PadBuffer, 284);

PSX_VAR(PsxVtableEntry[2], CMenu_vtable, 0x8009e538);
PSX_VAR(PsxVtableEntry[3], VerticalDialog_vtable, 0x800a2140);
PSX_VAR(PsxVtableEntry[3], VerticalMenu_vtable, 0x800a2158);
PSX_VAR(PsxVtableEntry[2], PadBuffer_vtable, 0x800a2170);
PSX_VAR(s32, GPadBufferOnePlayer, 0x800d1d9c);  // new pad buffers read pad 1 only
PSX_VAR(s32, CMenuRepeat, 0x800d1418);          // the held-direction counter all CMenus share

CMenu* CMenu_CMenu(CMenu* self, s32 x, s32 y, u8 justify, s32 selected_scale, s32 normal_scale, s32 spacing);
void CMenu_Destructor(CMenu* self, s32 flags);
void CMenu_AddEntry(CMenu* self, const char* text);
s32 CMenu_FindEntry(CMenu* self, const char* text);
void CMenu_EntryOn(CMenu* self, const char* text);
void CMenu_EntryOff(CMenu* self, const char* text);
s32 CMenu_IsEntryOn(CMenu* self, const char* text);
s32 CMenu_ChoiceIs(CMenu* self, const char* text);
void CMenu_SetLine(CMenu* self, u8 line);
void CMenu_CentreY(CMenu* self);
void CMenu_Update(CMenu* self);
void CMenu_Display(CMenu* self);

VerticalMenu* VerticalMenu_VerticalMenu(VerticalMenu* self, s32 top, s32 bottom, s32 gap, const char** texts,
                                        s32 count, const s32* xs, const s32* ys, s32 initial);
VerticalDialog* VerticalDialog_VerticalDialog(VerticalDialog* self, s32 top, s32 bottom, s32 gap, const char** texts,
                                              s32 count, const s32* xs, const s32* ys, s32 initial);
u32 VerticalMenu_Destructor(VerticalMenu* self, s32 flags);
u32 VerticalDialog_Destructor(VerticalDialog* self, s32 flags);
void VerticalMenu_setSprites(VerticalMenu* self, Sprite* left, Sprite* right);
void VerticalMenu_setDisabled(VerticalMenu* self, s32 i, s32 flag);
void VerticalMenu_select(VerticalMenu* self, s32 i);
s32 VerticalMenu_getSelected(VerticalMenu* self);
void VerticalMenu_up(VerticalMenu* self);
void VerticalMenu_down(VerticalMenu* self);
void VerticalMenu_setString(VerticalMenu* self, s32 i, const char* text);
void VerticalMenu_erase(VerticalMenu* self);
void VerticalMenu_draw(VerticalMenu* self);
void VerticalDialog_draw(VerticalDialog* self);
PSX_FN(0x80064720, VerticalMenu_Destructor, u32(VerticalMenu*, s32));

PadBuffer* PadBuffer_PadBuffer(PadBuffer* self, s32 player);
void PadBuffer_Destructor(PadBuffer* self, s32 flags);
void PadBuffer_update(PadBuffer* self);
u32 PadBuffer_getPress(PadBuffer* self);
void PadBuffer_reset(PadBuffer* self);
void Shell_SetPlayers(s32 players);
