// The game's display: two display buffer records that frames are built in and shown from (a
// level's 512x240 double buffer driven from the vertical blank, the front end's 640x480 pair
// that each screen flips itself), and the frame display of a level: cameras, the split-screen
// view layouts, each view's drawing order and the overlays.
#pragma once

#include "gpu/geom/geom_types.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// ---- display buffers ------------------------------------------------------------------------

inline constexpr u32 DB_OT_ENTRIES = 8194;     // ordering-table entries of a buffer
inline constexpr u32 DB_VIEW_ENTRIES = 4096;   // entries of one view, from 2 + 4096 x view
inline constexpr u32 DB_PRIM_BASE = 97280;     // primitive bytes of a level buffer besides the level's allowance
inline constexpr u32 DB_PRIM_SPARE = 256;      // bytes each level half keeps free at the frame's limit
inline constexpr u32 SCREEN_PRIM_BLOCK = 81920;  // the front end's primitive block (two halves)

struct SDisplayBuffer {
  DRAWENV draw;             // +0
  DISPENV disp;             // +92: shows the *other* buffer's picture
  s32 Visible;              // +112 this buffer's picture is on the screen
  s32 Queued;               // +116 finished by the CPU, waiting to be drawn
  s32 Rendering;            // +120 handed to the GPU
  s32 Drawn;                // +124 drawing finished, waiting to be shown
  u32 ShownAt;              // +128 VblankCount when last shown
  u32 ot[DB_OT_ENTRIES];    // +132 reverse-linked ordering table
  u32 view_ot;              // +32908 PS1 address of the current view's first entry
  s32 draw_row;             // +32912 video-memory row this buffer draws at
  RECT area;                // +32916 full draw area
  DR_AREA area_packet;      // +32924
  u32 prim_start;           // +32936 PS1 address of this buffer's primitive memory
};
ZEPT_OFFSET(SDisplayBuffer, disp, 92);
ZEPT_OFFSET(SDisplayBuffer, Visible, 112);
ZEPT_OFFSET(SDisplayBuffer, ShownAt, 128);
ZEPT_OFFSET(SDisplayBuffer, ot, 132);
ZEPT_OFFSET(SDisplayBuffer, view_ot, 32908);
ZEPT_OFFSET(SDisplayBuffer, draw_row, 32912);
ZEPT_OFFSET(SDisplayBuffer, area, 32916);
ZEPT_OFFSET(SDisplayBuffer, area_packet, 32924);
ZEPT_OFFSET(SDisplayBuffer, prim_start, 32936);
ZEPT_SIZE(SDisplayBuffer, 32940);

PSX_VAR(SDisplayBuffer[2], DisplayBuffers, 0x800a891c);
PSX_VAR(SDisplayBuffer*, CurDispBuf, 0x800d1a48);    // the buffer being built
PSX_VAR(SDisplayBuffer*, OtherDispBuf, 0x800d1a4c);  // the buffer queued or shown last
PSX_VAR(u32, PrimPtr, 0x800d1a54);                   // next free primitive byte (bit 31 set)
PSX_VAR(u32, PrimLimit, 0x800d177c);                 // last usable primitive byte + 1 (bit 31 set)
PSX_VAR(s32, SkyColour, 0x800d1a3c);                 // 0xRRGGBB background clear, -1 none
// The 2D ordering depth: the next 2D primitive (the front end's pictures and boxes, the heads-up
// display's panel sprites) goes to entry depth + 2 of the current buffer's table.
PSX_VAR(s32, Gfx2DDepth, 0x800d1d94);  // 4095 at a reset, one less per primitive
// 1 once the heads-up display has linked a primitive over everything (Panel_addPrim).
PSX_VAR(s32, PanelDrawn, 0x800d1ecc);

// Set by the port's graphics and controls screens while open: restores their saved picture at
// each flip of Screen_FlipWithHook.
extern void (*ScreenRestoreHook)();

// The renderer's two shading words (copied into its lighting set-up by M3d_Render).
PSX_VAR(s16, M3d_SortOffsetA, 0x800d214c);
PSX_VAR(s16, M3d_SortOffsetB, 0x800d214e);
// The renderer's emitter flags, copied to the emitters' flag word with each item list (trigger
// command 200 sets them).
PSX_VAR(u32, M3d_EmitterFlags, 0x800d2174);

// The ordering-table entry count of a level frame (two views: 8194).
s32 Db_GetOTLength();
void Db_Init();
// The level's primitive block for both buffers (the second half after the first's allowance),
// and giving it back (a full-screen film needs the memory).
void Db_MakePrimBlock();
void Db_FreePrimBlock();
void Db_Reset();
void Db_InstallCallback();
void Db_ClearScreenOffsets();
void Db_UpdateSky();
void Db_BeginFrame();
void Db_Render();
void Db_KickPending();
void Db_Vblank();
void Db_CallBack();
void Db_Swap();
void Db_RenderNow();
// The heads-up display's link over everything: the primitive at the head of entry 0 of the
// current buffer's table (drawn last, on top), and PanelDrawn set; nothing without a buffer. The
// panel text (Mess_DrawPanelText) and the panel's own rectangles and quads go through it.
void Panel_addPrim(void* primitive);
void Screen_Init(s32 clear);
void Screen_ClearScreen();
void Screen_ClearOT();
void Screen_Flip();
void Screen_FlipWithHook();
void Screen_FlipFullOT();
struct SViewport;
SViewport* Screen_ResetView();

PSX_FN(0x80048c74, Db_GetOTLength, s32());
PSX_FN(0x800491e8, Db_Init, void());
PSX_FN(0x800491c4, Db_Reset, void());
PSX_FN(0x800491a0, Db_InstallCallback, void());
PSX_FN(0x80048d00, Db_ClearScreenOffsets, void());
PSX_FN(0x80048c8c, Db_UpdateSky, void());
PSX_FN(0x80048fec, Db_BeginFrame, void());
PSX_FN(0x80049094, Db_Render, void());
PSX_FN(0x80048d24, Db_KickPending, void());
PSX_FN(0x80048ed8, Db_Vblank, void());
PSX_FN(0x80048e40, Db_CallBack, void());
PSX_FN(0x80049474, Db_Swap, void());
PSX_FN(0x800494dc, Db_RenderNow, void());
PSX_FN(0x8006b01c, Screen_Init, void(s32));
PSX_FN(0x8006af64, Screen_ClearScreen, void());
PSX_FN(0x8006b240, Screen_ClearOT, void());
PSX_FN(0x8006b2f4, Screen_Flip, void());
PSX_FN(0x8006b26c, Screen_FlipWithHook, void());
PSX_FN(0x8006b374, Screen_FlipFullOT, void());
PSX_FN(0x8006b1c8, Screen_ResetView, SViewport*());

// ---- frame display and views ----------------------------------------------------------------

// The renderer's view record: the rectangle in screen pixels (right and bottom exclusive), the
// depth range and the field-of-view factor, and three values the renderer's view set-up
// computes from them (the projection distance and the centre).
struct SViewport {
  s16 right, bottom, left, top;  // +0
  s16 near_z;                    // +8 (10)
  s16 far_z;                     // +10 (30000; rewritten by the view set-up)
  s16 fov_factor;                // +12 field-of-view factor, 4.12 (3413 or 2275 by layout; never 0)
  s16 projection_distance;       // +14 H, computed by the view set-up from the factor
  s16 centre_x, centre_y;        // +16
};
ZEPT_OFFSET(SViewport, near_z, 8);
ZEPT_OFFSET(SViewport, fov_factor, 12);
ZEPT_OFFSET(SViewport, centre_y, 18);
ZEPT_SIZE(SViewport, 20);

// The camera of one view: written by the game camera, read by the renderer.
struct SCamera {
  u32 word0;
  s32 position[3];      // +4 whole units
  u32 word16;
  s32 focus[3];         // +20 whole units
  u8 unknown32[20];
  MATRIX view;          // +52 the camera's orientation, camera to world
  MATRIX transposed;    // +84 world to camera (the transpose of view), written by the view set-up
  MATRIX gte_rotation;  // +116 the aspect-scaled view rotation loaded into the GTE (the set-up's)
  u8 unknown148[16];
};
ZEPT_OFFSET(SCamera, position, 4);
ZEPT_OFFSET(SCamera, focus, 20);
ZEPT_OFFSET(SCamera, view, 52);
ZEPT_OFFSET(SCamera, transposed, 84);
ZEPT_OFFSET(SCamera, gte_rotation, 116);
ZEPT_SIZE(SCamera, 164);

PSX_VAR(SCamera[2], SCameras, 0x800c119c);  // one per view, indexed by CurViewport

// Layout 0 single view, 1 side by side, 2 one above the other, 3 two quarters.
PSX_VAR(SViewport, ViewSingle, 0x800a6790);
PSX_VAR(SViewport[2], ViewsSideBySide, 0x800a67a4);
PSX_VAR(SViewport[2], ViewsAboveBelow, 0x800a67cc);
PSX_VAR(SViewport[2], ViewsQuarters, 0x800a67f4);
PSX_VAR(SViewport, FrontEndViewport, 0x800bf614);

PSX_VAR(s32, SplitLayout, 0x800d173c);      // 0..3
PSX_VAR(s32, AltSingleView, 0x800d1830);    // the single view's second framing
PSX_VAR(s32, SelectLatch, 0x800d1748);      // player 1's select button was seen released
PSX_VAR(s32, DarkenLevel, 0x800d1738);      // pause darkening, 0..40
PSX_VAR(s32, PrimBytesUsed, 0x800d1730);    // primitive bytes used by the last drawn frame
PSX_VAR(s32, CurViewport, 0x800d2048);      // index of the view being drawn
// The follow and replay cameras' view settings, written per layout ([1] pitch, [2] height).
PSX_VAR(s32[3], ReplayCameraValues, 0x800d1ff4);

void Game_Display();
void Display_Viewport(SViewport* viewport, s32 index);
void BlackOut(s32 x, s32 y, s32 w, s32 h);
void Draw_Rect(s32 x0, s32 y0, s32 x1, s32 y1, s32 x2, s32 y2, s32 x3, s32 y3, u32 colour);
void Feln_Darken();

// A full-screen semi-transparent flat quadrilateral (512x240) of a colour, linked at the head
// of an entry of the current table with a draw-mode word in front of it (the blending mode);
// 32 bytes of primitive memory. False, drawing nothing, when they are not there or the entry
// is outside the table.
bool add_screen_tint(u32 entry, u8 r, u8 g, u8 b, u32 draw_mode);

PSX_FN(0x80024fa4, Game_Display, void());
PSX_FN(0x80024ce4, Display_Viewport, void(SViewport*, s32));
PSX_FN(0x80024f64, BlackOut, void(s32, s32, s32, s32));
PSX_FN(0x80024e98, Draw_Rect, void(s32, s32, s32, s32, s32, s32, s32, s32, u32));
PSX_FN(0x80024454, Feln_Darken, void());

// The renderer's set-up that more than one engine file calls (its other functions are declared
// where they are called).
PSX_FN_ABOVE(0x800820e4, M3dInit_SetResolution, void(u32, u32));
PSX_FN_ABOVE(0x80082158, M3dInit_SetFoggingParams, void(s32, s32, u32));
