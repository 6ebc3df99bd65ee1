// The console's line walk against its description as planes: the pixels both cover planes
// keep, within the walk's major range, are exactly the walk's, in the walk's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "gpu/command/raster_rules.h"

namespace {

s32 at(const GpuPlane& p, s32 x, s32 y) {
  return static_cast<s32>(static_cast<u32>(p.at_origin) + static_cast<u32>(x) * static_cast<u32>(p.dx) +
                          static_cast<u32>(y) * static_cast<u32>(p.dy));
}

TEST(RasterRules, LinePlanesKeepTheWalksPixelsAndColours) {
  u32 seed = 99;
  auto next = [&](int range) { return static_cast<s32>((seed = seed * 1103515245u + 12345u) >> 8) % range; };
  for (int n = 0; n < 3000; ++n) {
    GpuVertex a{}, b{};
    a.x = next(700) - 200, a.y = next(500) - 150, b.x = a.x + next(160) - 80, b.y = a.y + next(160) - 80;
    if (n % 7 == 0) b.y = a.y + (b.x - a.x);  // diagonals
    if (n % 11 == 0) b.x = a.x;                // uprights
    a.r = static_cast<u8>(next(256)), a.g = static_cast<u8>(next(256)), a.b = static_cast<u8>(next(256));
    b.r = static_cast<u8>(next(256)), b.g = static_cast<u8>(next(256)), b.b = static_cast<u8>(next(256));
    const bool shaded = n % 3 != 0;
    GpuLineShape shape;
    GpuPlane cover[2], colour[3];
    if (!gpu_line_planes(a, b, shaded, &shape, cover, colour)) continue;
    std::set<std::pair<s32, s32>> walked;
    bool colours_agree = true;
    gpu_walk_line(a, b, shaded, [&](const GpuLinePixel& p) {
      // The walk wraps positions to 11 bits; the planes keep them as they are (here all within
      // -1024..1023, where the wrapped ones are never in sight).
      const s32 x = p.x >= 1024 ? p.x - 2048 : p.x, y = p.y >= 1024 ? p.y - 2048 : p.y;
      walked.insert({x, y});
      colours_agree &= (at(colour[0], x, y) >> 12 & 255) == p.r && (at(colour[1], x, y) >> 12 & 255) == p.g &&
                       (at(colour[2], x, y) >> 12 & 255) == p.b;
    });
    EXPECT_TRUE(colours_agree) << "line " << n;
    std::set<std::pair<s32, s32>> kept;
    const s32 x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (s32 y = y0 - 2; y <= y1 + 2; ++y)
      for (s32 x = x0 - 2; x <= x1 + 2; ++x) {
        const bool in_range = shape.across ? x >= x0 && x <= x1 : y >= y0 && y <= y1;
        if (in_range && at(cover[0], x, y) >= 0 && at(cover[1], x, y) >= 0) kept.insert({x, y});
      }
    ASSERT_EQ(kept, walked) << "line " << n << " from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
}

}  // namespace
