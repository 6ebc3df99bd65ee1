// The console GPU's own rasterising arithmetic, for back ends that reproduce its pixels: how a
// component of 8 bits becomes 5 (with the dither matrix), the pixels a line walks through, and
// the fixed-point steps of a triangle's colours and texel coordinates.
#pragma once

#include "gpu/command/gpu_types.h"

// Offsets added to an 8-bit component before it loses its low three bits, by [y & 3][x & 3]
// of the pixel, while dithering is on.
inline constexpr s8 GPU_DITHER[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};

// An 8-bit component (0..255, or a modulated one up to 494) as the console writes it: the
// dither offset added, clamped to 0..255, the top five bits kept.
inline u16 gpu_component_5(int c8, int dither) {
  c8 += dither;
  return static_cast<u16>(c8 < 0 ? 0 : c8 > 255 ? 31 : c8 >> 3);
}

// A texel component (5 bits) modulated by a vertex component (8 bits, 128 = unchanged), on the
// 8-bit scale that gpu_component_5 takes.
inline int gpu_modulate(int texel5, int c8) { return (texel5 * c8) >> 4; }

// One pixel of a line, with its 8-bit colour.
struct GpuLinePixel {
  s32 x, y;  // 0..2047: the console wraps positions to 11 bits, so negative ones fall outside
  u8 r, g, b;
};

// The console's walk from one end to the other: one pixel per step along the major axis, both
// ends included, the minor coordinate and a shaded line's colour stepped in fixed point from
// the end with the smaller x. Calls fn(const GpuLinePixel&) in walking order; a line 1024 or
// more across or 512 or more down draws nothing.
template <class Fn>
void gpu_walk_line(const GpuVertex& a, const GpuVertex& b, bool shaded, Fn fn) {
  const s32 adx = a.x > b.x ? a.x - b.x : b.x - a.x, ady = a.y > b.y ? a.y - b.y : b.y - a.y;
  if (adx >= 1024 || ady >= 512) return;
  const s32 k = adx > ady ? adx : ady;
  const GpuVertex& p = (a.x >= b.x && k > 0) ? b : a;
  const GpuVertex& q = (a.x >= b.x && k > 0) ? a : b;
  // Steps in 32.32 fixed point, rounded away from zero; colour steps in 12-bit fixed point.
  auto step = [k](s32 delta) -> s64 {
    s64 d = static_cast<s64>(static_cast<u64>(static_cast<s64>(delta)) << 32);
    if (d < 0) d -= k - 1;
    if (d > 0) d += k - 1;
    return d / k;
  };
  auto colour_step = [k](s32 delta) { return static_cast<s32>(static_cast<u32>(delta) << 12) / k; };
  const s64 dx = k ? step(q.x - p.x) : 0, dy = k ? step(q.y - p.y) : 0;
  s64 x = (static_cast<s64>(p.x) << 32) + (s64{1} << 31) - 1024;
  s64 y = (static_cast<s64>(p.y) << 32) + (s64{1} << 31) - (dy < 0 ? 1024 : 0);
  s32 dr = 0, dg = 0, db = 0;
  if (shaded && k) {
    dr = colour_step(q.r - p.r);
    dg = colour_step(q.g - p.g);
    db = colour_step(q.b - p.b);
  }
  s32 r = (p.r << 12) + (1 << 11), g = (p.g << 12) + (1 << 11), bl = (p.b << 12) + (1 << 11);
  for (s32 i = 0; i <= k; ++i) {
    GpuLinePixel px;
    px.x = static_cast<s32>((x >> 32) & 2047);
    px.y = static_cast<s32>((y >> 32) & 2047);
    px.r = shaded ? static_cast<u8>(r >> 12) : p.r;
    px.g = shaded ? static_cast<u8>(g >> 12) : p.g;
    px.b = shaded ? static_cast<u8>(bl >> 12) : p.b;
    fn(px);
    x += dx;
    y += dy;
    r += dr;
    g += dg;
    bl += db;
  }
}

// A line's pixels and colours as planes (see GpuPlane below), for a back end that draws the
// line as one strip and keeps the pixels the walk takes: pixel (x, y), with x from start.x to
// end.x (a line that runs across) or y from start.y to end.y (one that runs down), belongs to
// the line when both cover planes are 0 or more there, in whole units (not shifted by 12);
// its colour is the colour planes' as for a triangle. start is where the walk begins.
struct GpuLineShape {
  GpuVertex start, end;
  bool across;
};
struct GpuPlane;
// False for a line the walk draws nothing of, one of a single pixel, or one whose positions
// wrap (beyond -1024 across or -1536 down): those take the walk itself.
bool gpu_line_planes(const GpuVertex& a, const GpuVertex& b, bool shaded, GpuLineShape* shape, GpuPlane* cover,
                     GpuPlane* colour);

// One attribute of a triangle as the console steps it across the pixels, in 12-bit fixed
// point: at pixel (x, y) it is bits 12-19 of at_origin + x * dx + y * dy (wrapping 32-bit
// arithmetic).
struct GpuPlane {
  s32 at_origin, dx, dy;
};
inline u8 gpu_plane_at(const GpuPlane& p, s32 x, s32 y) {
  return static_cast<u8>((static_cast<u32>(p.at_origin) + static_cast<u32>(x) * static_cast<u32>(p.dx) +
                          static_cast<u32>(y) * static_cast<u32>(p.dy)) >>
                         12);
}

struct GpuTrianglePlanes {
  GpuPlane u, v, r, g, b;
};
// The steps of a triangle's attributes: gradients truncated to 12 fraction bits, started half
// a step on at the leftmost vertex. False for a triangle without area.
bool gpu_triangle_planes(const GpuVertex& a, const GpuVertex& b, const GpuVertex& c, GpuTrianglePlanes* out);
// The texel planes of a rectangle whose top left (x, y) shows texel (u, v): one texel a pixel,
// backwards with a flip (an x-flipped rectangle starts one texel on, at u + 1).
void gpu_rect_planes(s32 x, s32 y, s32 u, s32 v, bool x_flip, bool y_flip, GpuPlane* pu, GpuPlane* pv);
