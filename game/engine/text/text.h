// Text: the .fnt fonts in video memory and the built-in sprite fonts, strings drawn with
// justification, colour spans, scale and drop shadows (and falling characters), the message
// queue of timed heads-up announcements, and the sprite-font text queue drawn once per frame.
//
// Up to ten .fnt fonts are resident in a slot table; one is current. A character becomes three
// textured quadrilaterals: the coloured glyph over a darkening copy at its place and one shifted
// down and right. These functions have no PS1 addresses: other modules call them directly.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// ---- .fnt fonts -----------------------------------------------------------------------------

// A .fnt file: u32 N, N FntGlyphHeaders, 16 u16 palette colours, then the N bitmaps (width x
// height halfwords of four 4-bit pixels each, each padded to a multiple of 4 bytes).
struct FntGlyphHeader {
  u32 width;    // in video-memory halfwords (4 pixels each)
  u32 height;   // pixels
  u32 ascent;   // pixels above the baseline
  u32 advance;  // pixels
};
ZEPT_SIZE(FntGlyphHeader, 16);

inline constexpr u32 FNT_PALETTE_BYTES = 32;
inline constexpr u32 FONT_SLOTS = 10;
inline constexpr u32 FONT_NAME_CHARS = 15;
inline constexpr u32 FONT_DIGIT_GLYPHS = 14;  // a font of 14 glyphs or fewer holds digits only

// The quadrilateral texture block as a textured-quad primitive wants it.
struct TextureBlock {
  u8 u0, v0;
  u16 clut;
  u8 u1, v1;
  u16 tpage;
  u8 u2, v2;
  u8 u3, v3;
};
ZEPT_SIZE(TextureBlock, 12);

struct FontGlyph {
  s32 width;    // halfwords
  s32 height;
  s32 x, y;     // video memory (x in halfwords); -1, -1: no room was found, nothing is drawn
  s32 ascent;
  TextureBlock block;
  s32 advance;
};
ZEPT_OFFSET(FontGlyph, ascent, 16);
ZEPT_OFFSET(FontGlyph, block, 20);
ZEPT_OFFSET(FontGlyph, advance, 32);
ZEPT_SIZE(FontGlyph, 36);

struct FontSlot {
  char name[16];
  s32 count;      // glyphs
  u32 glyphs;     // FontGlyph* on the game heap; 0 = a free slot
  u8 shadow;      // pixels the shadow copy is shifted right and down (before scaling)
  u8 pad25;
  u16 scale;      // 256 = 1.0
  s32 gap;        // pixels added to every advance
  s32 space;      // advance of a space
};
ZEPT_OFFSET(FontSlot, count, 16);
ZEPT_OFFSET(FontSlot, glyphs, 20);
ZEPT_OFFSET(FontSlot, shadow, 24);
ZEPT_OFFSET(FontSlot, scale, 26);
ZEPT_OFFSET(FontSlot, gap, 28);
ZEPT_OFFSET(FontSlot, space, 32);
ZEPT_SIZE(FontSlot, 36);

PSX_VAR(FontSlot[FONT_SLOTS], FontSlots, 0x800a6110);

// Fonts and the text state shared by every drawing call.
PSX_VAR(s32, FontSlotsUsed, 0x800d15e0);  // one more than the highest slot handed out
PSX_VAR(s32, CurrentFont, 0x800d15e4);
PSX_VAR(u8, TextJustify, 0x800d15f0);       // 0 centre, 1 left, 2 right (other values: left)
PSX_VAR(u32, TextColour, 0x800d15f4);       // r, g, b and a primitive code byte
PSX_VAR(u16, TextScale, 0x800d15f8);        // of the built-in sprite font, 256 = 1.0
PSX_VAR(u16, TextOTLayer, 0x800d15fa);      // the ordering-table entry of the glyphs
PSX_VAR(u8, UseFntFonts, 0x800d1602);       // 1 once the first .fnt font is loaded
PSX_VAR(u32, SavedTextColour, 0x800d2204);  // what an opening bracket restores

enum TextJustification : u8 { TEXT_CENTRE = 0, TEXT_LEFT = 1, TEXT_RIGHT = 2 };
// GetCharIndex's control codes.
enum : s32 { CHAR_SCALE = 250, CHAR_GREY = 251, CHAR_ORANGE = 252, CHAR_BLUE = 253, CHAR_RESTORE = 254, CHAR_SPACE = 255 };

inline constexpr u32 TEXT_GLYPH_PRIM_BYTES = 132;  // the three primitives of one character

s32 Mess_LoadFont(char* file_name, s32 gap, s32 shadow, s32 advance);
s32 Mess_LoadFont(char* name, char* image, s32 gap, s32 shadow, s32 advance);
void Mess_UnloadFont();
void Mess_UnloadAllFonts();
void Mess_SetCurrentFont(char* name);
void Mess_SetCurrentFontSlot(s32 slot);
void Mess_SetFontOffset(u8 offset);
void Mess_SetFontScale(u32 scale);
u32 Mess_GetFontScale();
void Mess_SetScale(s32 scale);
s32 Mess_GetScale();
void Mess_SetNewFont(u8 on);
void Mess_SetTextJustify(u8 justify);
void Mess_SetRGB(u8 r, u8 g, u8 b, s32 semi_transparent);
void Mess_SetOTLayer(u16 layer);
s32 GetCharIndex(char c);
s32 Mess_TextWidth(const char* text);
s32 Mess_TextHeightAboveBaseline(const char* text);
s32 Mess_TextHeightBelowBaseline(const char* text);
s32 Mess_TextHeight(const char* text);
s32 Mess_TextWidthRaw(const char* text);
s32 Mess_TextHeight2(const char* text);
s32 Mess_TextHeightBelowBaselineRaw(const char* text);
s32 Mess_DrawText(s32 x, s32 y, const char* text, s32 opaque, u32 unused1, s32 unused2, bool panel);
s32 Mess_DrawPanelText(s32 x, s32 y, const char* text, s32 opaque, u32 unused1, s32 unused2);

// ---- the built-in sprite fonts --------------------------------------------------------------

// A frame of a sprite-font animation: {s8 x offset, byte, u8 width, u8 height} and its texture
// block (the first 12 bytes of a Texture); the frame count is the word before the first frame.
struct SpriteFontFrame {
  s8 x_offset;
  u8 byte1;
  u8 width;
  u8 height;
  u32 block;  // TextureBlock*
};
ZEPT_SIZE(SpriteFontFrame, 8);

inline constexpr u8 SPRITE_SPACE = 255;
PSX_VAR(u8[256], FontCharTable, 0x800b9d9c);      // character code -> frame of "Font"
PSX_VAR(u8[128], FontSmallCharTable, 0x800b9d1c); // character code & 0x7f -> frame of "Fontsmll"
PSX_VAR(u32, FontSmallFrames, 0x800d1ad8);        // SpriteFontFrame* of "Fontsmll", 0 = none
PSX_VAR(u32, FontFrames, 0x800d1adc);             // SpriteFontFrame* of "Font", 0 = none

// ---- the text queue of the sprite fonts -----------------------------------------------------

struct FontQueueSlot {
  s32 end;      // 1 marks the end of the queue
  s16 x, y;
  u32 text;     // const char*
  u32 colour;   // r | g << 8 | b << 16 | the code word
  u8 zero;
  u8 enlarged;
  u8 unused18[14];
};
ZEPT_OFFSET(FontQueueSlot, text, 8);
ZEPT_OFFSET(FontQueueSlot, enlarged, 17);
ZEPT_SIZE(FontQueueSlot, 32);

inline constexpr u32 FONT_QUEUE_SLOTS = 100;  // the last one only ever holds the end marker
inline constexpr u32 FONT_NUMBER_BYTES = 512;
inline constexpr u32 FONT_NUMBER_TEXT_MAX = 12;  // "-2147483648" and its zero

PSX_VAR(FontQueueSlot[FONT_QUEUE_SLOTS], FontQueue, 0x800b909c);
PSX_VAR(char[FONT_NUMBER_BYTES], FontNumbers, 0x800b9e9c);
PSX_VAR(u32, FontQueueEnd, 0x800d1aec);    // the slot that holds the end marker
PSX_VAR(u32, FontNumberNext, 0x800d1af0);  // first free byte of the number buffer
PSX_VAR(u32, FontColourCode, 0x800d1ae0);  // the code word of a queued text's colour

void Font_Init();
void Font_Reset();
void Font_String(u16 x, u16 y, char* text, u8 r, u8 g, u8 b, u8 enlarged);
void Font_Number(u16 x, u16 y, s32 number, u8 r, u8 g, u8 b, u8 enlarged);
void WriteNumber(s32 number);
void Font_Display();

// ---- messages -------------------------------------------------------------------------------

// One step of a message program (an array in the game's data).
struct SMessageProg {
  u16 duration;        // updates
  u8 semi_transparent; // colour code 0x2E instead of 0x2C
  u8 justify;
  u16 scale[2];        // start, end (256 = 1.0)
  u8 rgb[2][3];        // start, end
  u16 opacity[2];      // non-zero draws the glyphs opaque
  s16 start_x, start_y; // added to the message's origin
  s16 end_x, end_y;
  u8 blink;            // period, 0 = steady
  u8 unused27;
  u16 cycle;           // colour cycling
  s8 link;             // 0 delete at the step's end, 0x7F hold, else jump by that many steps
  u8 unused31;
};
ZEPT_OFFSET(SMessageProg, scale, 4);
ZEPT_OFFSET(SMessageProg, rgb, 8);
ZEPT_OFFSET(SMessageProg, opacity, 14);
ZEPT_OFFSET(SMessageProg, start_x, 18);
ZEPT_OFFSET(SMessageProg, end_x, 22);
ZEPT_OFFSET(SMessageProg, blink, 26);
ZEPT_OFFSET(SMessageProg, cycle, 28);
ZEPT_OFFSET(SMessageProg, link, 30);
ZEPT_SIZE(SMessageProg, 32);

inline constexpr s8 MESSAGE_DELETE = 0, MESSAGE_HOLD = 0x7F;

struct Message {
  u32 text;      // const char*, not copied
  u16 timer;     // updates spent in the current step
  u16 age;       // updates since creation
  s16 x, y;      // origin
  s32 stacked;   // stacked vertically with the other stacked ones
  u32 step;      // SMessageProg*
  u32 next, prev;
};
ZEPT_OFFSET(Message, timer, 4);
ZEPT_OFFSET(Message, x, 8);
ZEPT_OFFSET(Message, stacked, 12);
ZEPT_OFFSET(Message, next, 20);
ZEPT_SIZE(Message, 28);

// The game's own message programs.
PSX_VAR(SMessageProg[5], MessageProgAnnounce, 0x800a5fd0);
PSX_VAR(SMessageProg[5], MessageProgPop, 0x800a6070);  // grows, bounces, holds and shrinks away

PSX_VAR(u32, MessageList, 0x800d15ec);  // Message*, newest first

Message* CreateMessage();
Message* Mess_Message(const char* text, SMessageProg* program, bool stacked, s16 x, s16 y);
void Mess_DeleteMessage(Message* message);
void Mess_DeleteAll();
void Mess_Update();
void Mess_Display();

// ---- falling text ---------------------------------------------------------------------------

struct FallingTextEffect {
  s16 delay[32];  // per-character countdowns
  u16 bottom;     // the line the characters land on (280)
  s16 falling;    // characters still falling (written by Mess_DrawText)
  u16 scale;
  u16 clip;       // nothing is drawn below it (240)
};
ZEPT_OFFSET(FallingTextEffect, bottom, 64);
ZEPT_OFFSET(FallingTextEffect, falling, 66);
ZEPT_OFFSET(FallingTextEffect, clip, 70);
ZEPT_SIZE(FallingTextEffect, 72);

PSX_VAR(u32, CurrentFallingText, 0x800d15e8);  // FallingTextEffect* that Mess_DrawText uses, 0 none

void FallingTextEffect_FallingTextEffect(FallingTextEffect* self);
void FallingTextEffect_init(FallingTextEffect* self);
void FallingTextEffect_Update(FallingTextEffect* self);
void FallingTextEffect_Enable(FallingTextEffect* self, bool on);
void FallingTextEffect_SetScale(FallingTextEffect* self, u16 scale);
void FallingTextEffect_SetClipY(FallingTextEffect* self, u16 clip);
s32 FallingTextEffect_CharsFalling(FallingTextEffect* self);
void FallingTextEffect_Destroy(FallingTextEffect* self, s32 flags);
