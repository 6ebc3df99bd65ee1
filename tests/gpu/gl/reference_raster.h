// A small software model of the console's GPU, to judge what OpenGL drew: a pixel (x, y)
// belongs to a triangle when the point (x, y) lies inside it or on a top or left edge; colours
// and texel coordinates step across a triangle in 12-bit fixed point from its leftmost vertex;
// an 8-bit component is written as its top five bits (after the dither offset when dithering);
// texels are modulated as (texel * colour) >> 4; blending works on the 5-bit components.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/core/types.h"

struct RefVertex {
  int x, y;
  int r, g, b;  // 0..255
  int u = 0, v = 0;
};

inline constexpr int ref_dither_offsets[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};
inline int ref_dither(int x, int y) { return ref_dither_offsets[y & 3][x & 3]; }

// An 8-bit component (or a modulated one, up to 494) as five bits.
inline int ref_5(int c8, int dither = 0) { return std::clamp(c8 + dither, 0, 255) >> 3; }
inline u16 ref_pixel(int r5, int g5, int b5, bool mask = false) {
  return static_cast<u16>(r5 | g5 << 5 | b5 << 10 | (mask ? 0x8000 : 0));
}
inline u16 ref_colour(int r8, int g8, int b8, int dither = 0) {
  return ref_pixel(ref_5(r8, dither), ref_5(g8, dither), ref_5(b8, dither));
}
// A 5-bit texel component modulated by an 8-bit vertex component, on the 8-bit scale.
inline int ref_modulate(int t5, int c8) { return (t5 * c8) >> 4; }

// The pixel that a colour (5-bit components, bit 15 the mask) leaves over `dst`.
inline u16 ref_blend(u16 dst, u16 src, bool blended, int abr) {
  if (!blended) return src;
  auto one = [&](int shift) {
    const int b = (dst >> shift) & 31, f = (src >> shift) & 31;
    switch (abr) {
      case 0: return (b + f) >> 1;
      case 1: return std::min(31, b + f);
      case 2: return std::max(0, b - f);
      default: return std::min(31, b + (f >> 2));
    }
  };
  return static_cast<u16>(one(0) | one(5) << 5 | one(10) << 10 | (src & 0x8000));
}

// One attribute stepped in fixed point: gradients truncated to 12 fraction bits, starting half
// a step on at the leftmost vertex (ties: vertex 1 over 0, 2 over 1, 0 over 2).
struct RefStep {
  long long start, dx, dy;
  int x0, y0;
  int at(int x, int y) const {
    const long long v = start + dx * (x - x0) + dy * (y - y0);
    return static_cast<int>(v >= 0 ? v / 4096 : -((-v + 4095) / 4096));
  }
};
inline RefStep ref_step(const RefVertex& a, const RefVertex& b, const RefVertex& c, int ta, int tb, int tc) {
  const long long d = static_cast<long long>(b.x - a.x) * (c.y - b.y) - static_cast<long long>(c.x - b.x) * (b.y - a.y);
  const long long nx = static_cast<long long>(tb - ta) * (c.y - b.y) - static_cast<long long>(tc - tb) * (b.y - a.y);
  const long long ny = static_cast<long long>(b.x - a.x) * (tc - tb) - static_cast<long long>(c.x - b.x) * (tb - ta);
  const RefVertex* v[3] = {&a, &b, &c};
  const int t[3] = {ta, tb, tc};
  int o = (b.x <= a.x) ? (c.x <= b.x ? 2 : 1) : (c.x < a.x ? 2 : 0);
  // C++ division truncates toward zero, as the console's does.
  return RefStep{static_cast<long long>(t[o]) * 4096 + 2048, nx * 4096 / d, ny * 4096 / d, v[o]->x, v[o]->y};
}

// Calls fn(x, y) for every covered pixel.
template <class Fn>
void ref_triangle(const RefVertex& a, const RefVertex& b, const RefVertex& c, Fn fn) {
  const double area = static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y);
  if (area == 0) return;
  const int x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
  const int y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
  auto edge = [](const RefVertex& p, const RefVertex& q, double x, double y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // A point nudged right and down: on a left or top edge it falls inside, on a right or
      // bottom edge outside; no other edge is near enough to be crossed.
      const double px = x + 1e-3, py = y + 1e-6;
      const double e0 = edge(b, c, px, py) / area, e1 = edge(c, a, px, py) / area, e2 = edge(a, b, px, py) / area;
      if (e0 < 0 || e1 < 0 || e2 < 0) continue;
      fn(x, y);
    }
}

// The pixels of a line in the console's walk: one a step along the major axis, both ends
// included; across a line, the minor coordinate steps at the midpoint (a tie steps); down a
// line, which is walked from the end with the smaller x, x steps just after it. Colours step
// in 12-bit fixed point from that end.
struct RefLinePixel {
  int x, y, r, g, b;
};
inline std::vector<RefLinePixel> ref_line(RefVertex p, RefVertex q, bool shaded) {
  std::vector<RefLinePixel> out;
  const int adx = std::abs(q.x - p.x), ady = std::abs(q.y - p.y), k = std::max(adx, ady);
  if (adx >= 1024 || ady >= 512) return out;
  if (p.x >= q.x && k > 0) std::swap(p, q);
  auto colour = [&](int c0, int c1, int i) {
    if (!shaded || k == 0) return c0;
    const int step = static_cast<int>(static_cast<long long>(c1 - c0) * 4096 / k);
    return (c0 * 4096 + 2048 + i * step) >> 12;
  };
  for (int i = 0; i <= k; ++i) {
    RefLinePixel px;
    const long long twice = k ? 2LL * i * (adx >= ady ? ady : adx) : 0;  // 2 x the exact minor offset x k
    const int minor = static_cast<int>((twice + k) / (2LL * (k ? k : 1)));   // offset + 1/2, rounded down
    if (adx >= ady) {
      px.x = p.x + i;
      px.y = p.y + (q.y >= p.y ? minor : -minor);
    } else {
      // x steps after the midpoint: a tie does not step.
      const int before = k ? static_cast<int>((twice + k - 1) / (2LL * k)) : 0;
      px.x = p.x + before;
      px.y = p.y + (q.y >= p.y ? i : -i);
    }
    px.r = colour(p.r, q.r, i);
    px.g = colour(p.g, q.g, i);
    px.b = colour(p.b, q.b, i);
    out.push_back(px);
  }
  return out;
}
