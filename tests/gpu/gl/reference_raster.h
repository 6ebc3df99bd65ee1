// A small software rasteriser with the PS1's fill rule and the back end's colour model, to
// judge what OpenGL drew: a pixel (x, y) belongs to a triangle when the point (x, y) lies inside
// it or on a top or left edge; colours are 8-bit values written as 5 bits by the read-back.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/types.h"

struct RefVertex {
  int x, y;
  double r, g, b;  // 0..255
};

// 8-bit stored value -> 5-bit, as the read-back converts it.
inline u16 ref_5(double unit) {
  const int v8 = std::clamp(static_cast<int>(std::lround(unit * 255.0)), 0, 255);
  return static_cast<u16>((31 * v8 + 16) / 255);
}
// A 5-bit component as the surfaces hold it (0..1).
inline double ref_unit(int c5) { return std::lround(c5 * 255.0 / 31.0) / 255.0; }

// Calls fn(x, y, w0, w1, w2) with barycentric weights for every covered pixel.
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
      const double w0 = edge(b, c, x, y) / area, w1 = edge(c, a, x, y) / area, w2 = edge(a, b, x, y) / area;
      fn(x, y, w0, w1, w2);
    }
}

// The pixel an untextured or texel colour c (0..1 each) leaves over `dst`, with the blend in
// the surfaces' 8-bit steps: the colour, the destination and the blend factor are 8-bit values.
inline u16 ref_blend(u16 dst, double r, double g, double b, bool blended, int abr, bool mask) {
  double keep = 0, f = 1;
  bool subtract = false;
  if (blended) {
    if (abr == 0) f = 0.5, keep = 0.5;
    if (abr == 1) keep = 1;
    if (abr == 2) keep = 1, subtract = true;
    if (abr == 3) f = 0.25, keep = 1;
  }
  const long keep8 = 255 - std::lround((1 - keep) * 255);
  auto one = [&](double c, int d5) {
    const long c8 = std::lround(std::min(c * f, 1.0) * 255), d8 = std::lround(d5 * 255.0 / 31.0);
    const double v = subtract ? static_cast<double>(d8 - c8) : c8 + d8 * keep8 / 255.0;
    return std::clamp(v, 0.0, 255.0) / 255.0;
  };
  return static_cast<u16>(ref_5(one(r, dst & 31)) | ref_5(one(g, (dst >> 5) & 31)) << 5 |
                          ref_5(one(b, (dst >> 10) & 31)) << 10 | (mask ? 0x8000 : 0));
}
