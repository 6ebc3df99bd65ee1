// The integer square root through the leading-zero count and the root table, against the exact
// integer root; the identity matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/world/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "tools/game_image/game_image.h"

namespace {

u32 isqrt(u32 v) {
  u64 r = static_cast<u64>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<u32>(r);
}

class SquareRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    game_image_seed("geom");
    bindings_install();
  }
};

}  // namespace

TEST_F(SquareRoot, WithinEightOfTheExactRootOverRandomValues) {
  std::mt19937 rng(41);
  int worst = 0;
  for (int i = 0; i < 100000; ++i) {
    u32 v = rng() >> (rng() % 32);  // every magnitude
    int diff = std::abs(static_cast<int>(at::M3dAsm_SquareRoot(v)) - static_cast<int>(isqrt(v)));
    worst = std::max(worst, diff);
    ASSERT_LE(diff, 8) << v;
  }
  EXPECT_GT(worst, 0);  // the table is coarse: not an exact root
}

TEST_F(SquareRoot, EdgeValues) {
  const struct {
    u32 value, root;
  } cases[] = {{0, 0}, {1, 1}, {1u << 24, 4096}, {0xFFFFFFFFu, 65531}, {0x80000000u, 46346}};
  for (const auto& c : cases) EXPECT_EQ(at::M3dAsm_SquareRoot(c.value), c.root) << c.value;
}

TEST(SetIdentity, DiagonalOnlyTranslationKept) {
  MATRIX m{};
  for (auto& row : m.m)
    for (s16& e : row) e = 77;
  m.t[0] = 5;
  M3dAsm_SetIdentity(&m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], r == c ? 4096 : 0);
  EXPECT_EQ(m.t[0], 5);
}
