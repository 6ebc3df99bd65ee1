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

// Texel depths as the draw mode word gives them; 3 means a replacement texture whose number
// stands in the CLUT word.
enum : u8 { TEXEL_4BIT = 0, TEXEL_8BIT = 1, TEXEL_15BIT = 2, TEXEL_REPLACEMENT = 3 };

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
  GpuClip clip;  // widened to the margins when `surface` is non-zero
  s32 surface;   // 0, or the 1-based surface with widescreen margins that this clip fills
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
