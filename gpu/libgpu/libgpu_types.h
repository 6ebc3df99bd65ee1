// The graphics library's records in PS1 memory, laid out as the game uses them.
#pragma once

#include "runtime/core/types.h"

struct RECT {
  s16 x, y, w, h;
};
ZEPT_SIZE(RECT, 8);

// Every packet begins with a tag: bits 0-23 the next packet's address, bits 24-31 the number
// of GP0 words after the tag. The first GP0 word's top byte is the command code.
struct P_TAG {
  u32 tag;
  u8 r0, g0, b0, code;
};
ZEPT_SIZE(P_TAG, 8);
ZEPT_OFFSET(P_TAG, code, 7);

struct POLY_F4 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0, x1, y1, x2, y2, x3, y3;
};
ZEPT_SIZE(POLY_F4, 24);

// Flat triangle: three corners.
struct POLY_F3 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0, x1, y1, x2, y2;
};
ZEPT_SIZE(POLY_F3, 20);

// A Gouraud-shaded four-point polygon (code 0x38): a colour per corner.
struct POLY_G4 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0;
  u8 r1, g1, b1, pad1;
  s16 x1, y1;
  u8 r2, g2, b2, pad2;
  s16 x2, y2;
  u8 r3, g3, b3, pad3;
  s16 x3, y3;
};
ZEPT_SIZE(POLY_G4, 36);

// Textured four-point polygon: each corner with its texel; the palette with the first, the
// texture page with the second.
struct POLY_FT4 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0;
  u8 u0, v0;
  u16 clut;
  s16 x1, y1;
  u8 u1, v1;
  u16 tpage;
  s16 x2, y2;
  u8 u2, v2;
  u16 pad2;
  s16 x3, y3;
  u8 u3, v3;
  u16 pad3;
};
ZEPT_OFFSET(POLY_FT4, clut, 14);
ZEPT_OFFSET(POLY_FT4, tpage, 22);
ZEPT_SIZE(POLY_FT4, 40);

// A textured, shaded four-cornered polygon: a colour per corner (code 0x3C, 0x3E semi-transparent).
struct POLY_GT4 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0;
  u8 u0, v0;
  u16 clut;
  u8 r1, g1, b1, pad1;
  s16 x1, y1;
  u8 u1, v1;
  u16 tpage;
  u8 r2, g2, b2, pad2;
  s16 x2, y2;
  u8 u2, v2;
  u16 pad3;
  u8 r3, g3, b3, pad4;
  s16 x3, y3;
  u8 u3, v3;
  u16 pad5;
};
ZEPT_OFFSET(POLY_GT4, clut, 14);
ZEPT_OFFSET(POLY_GT4, tpage, 26);
ZEPT_SIZE(POLY_GT4, 52);

struct SPRT_8 {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0;
  u8 u0, v0;
  u16 clut;
};
ZEPT_SIZE(SPRT_8, 16);

struct TILE {
  u32 tag;
  u8 r0, g0, b0, code;
  s16 x0, y0;
  s16 w, h;
};
ZEPT_SIZE(TILE, 16);

// Environment packets: the tag and their GP0 words.
struct DR_ENV {
  u32 tag;
  u32 code[15];
};
ZEPT_SIZE(DR_ENV, 64);

struct DR_AREA {
  u32 tag;
  u32 code[2];
};
ZEPT_SIZE(DR_AREA, 12);

struct DR_MODE {
  u32 tag;
  u32 code[2];
};
ZEPT_SIZE(DR_MODE, 12);

struct DR_TPAGE {
  u32 tag;
  u32 code[1];
};
ZEPT_SIZE(DR_TPAGE, 8);

struct DRAWENV {
  RECT clip;       // drawing area
  s16 ofs[2];      // drawing offset
  RECT tw;         // texture window
  u16 tpage;       // texture-page word
  u8 dtd;          // dither
  u8 dfe;          // draw to the displayed area
  u8 isbg;         // clear the drawing area
  u8 r0, g0, b0;   // clear colour
  DR_ENV dr_env;   // built by SetDrawEnv
};
ZEPT_OFFSET(DRAWENV, ofs, 8);
ZEPT_OFFSET(DRAWENV, tw, 12);
ZEPT_OFFSET(DRAWENV, tpage, 20);
ZEPT_OFFSET(DRAWENV, dtd, 22);
ZEPT_OFFSET(DRAWENV, dfe, 23);
ZEPT_OFFSET(DRAWENV, isbg, 24);
ZEPT_OFFSET(DRAWENV, r0, 25);
ZEPT_OFFSET(DRAWENV, dr_env, 28);
ZEPT_SIZE(DRAWENV, 92);
using DrawEnvironment = DRAWENV;

struct DISPENV {
  RECT disp;      // displayed area in video memory
  RECT screen;    // position and size on the screen (0 = default)
  u8 isinter;     // interlaced
  u8 isrgb24;     // 24-bit colour
  u8 pad0, pad1;
};
ZEPT_OFFSET(DISPENV, screen, 8);
ZEPT_OFFSET(DISPENV, isinter, 16);
ZEPT_OFFSET(DISPENV, isrgb24, 17);
ZEPT_SIZE(DISPENV, 20);
using DisplayEnvironment = DISPENV;

// Packet helpers: the word count in the tag's top byte, the code in the first word's.
inline void set_packet_words(void* packet, u32 count) {
  u32& tag = *static_cast<u32*>(packet);
  tag = (tag & 0xFFFFFFu) | count << 24;
}
inline u32 packet_words(const void* packet) { return *static_cast<const u32*>(packet) >> 24; }
inline void set_packet_code(void* packet, u8 code) { static_cast<P_TAG*>(packet)->code = code; }
