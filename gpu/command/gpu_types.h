// What the command processor hands to the drawing back end: the decoded draw state of one
// primitive, its vertices, and the displayed area of video memory.
#pragma once

#include "runtime/core/types.h"

inline constexpr int VRAM_WIDTH = 1024;
inline constexpr int VRAM_HEIGHT = 512;

// An inclusive rectangle of video-memory pixels.
struct GpuClip {
  s32 left, top, right, bottom;
};

// Texel depths. The draw mode's depth 3 draws as 15-bit texels, so the command processor
// hands on 0, 1 or 2; a replacement texture, whose number stands in the CLUT word, is marked
// with a value that the draw mode's two bits cannot hold.
enum : u8 { TEXEL_4BIT = 0, TEXEL_8BIT = 1, TEXEL_15BIT = 2, TEXEL_REPLACEMENT = 4 };
// The draw-mode bit, above the console's 14, with which the program's own packets ask for a
// replacement texture: in an E1 word, or in the texture-page half of a polygon's texture word.
inline constexpr u32 GPU_DRAW_MODE_REPLACEMENT = 0x8000;

struct PrimState {
  bool textured;
  bool raw;   // texture colours used as they are, not modulated by the vertex colour
  bool semi;  // semi-transparent
  u8 abr;     // blend mode 0-3
  u8 depth;   // TEXEL_*
  s32 tpage_x, tpage_y;
  s32 clut_x, clut_y;
  u8 win_mask_x, win_mask_y, win_offset_x, win_offset_y;
  bool set_mask, check_mask;
  bool dither;   // 8-bit colours dithered on their way to 5 bits
  GpuClip clip;  // widened to the margins when `surface` is non-zero
  s32 surface;   // 0, or the 1-based surface with widescreen margins that this clip fills
  // The palette the GPU's palette cache holds when video memory at the CLUT position has been
  // overwritten since the cache loaded it (256 entries, the first 16 for 4-bit texels); null:
  // the palette is what video memory holds. A new generation marks a new saved palette.
  const u16* palette;
  u32 palette_generation;
};

struct GpuVertex {
  s32 x, y;  // drawing offset applied
  u8 r, g, b, pad;
  s32 u, v;
  float px, py, pz;  // precise position; all 0 when the vertex has none
};

struct DisplayGeometry {
  s32 x, y;           // display start in video memory
  s32 width, height;  // displayed pixels
  bool rgb24, interlaced, pal, enabled;
};
