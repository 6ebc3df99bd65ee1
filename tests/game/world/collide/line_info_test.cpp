// Preparing a query (length, frame, flags), the inquiry stamps, and the sphere test.
#include "tests/game/world/collide/collide_fixture.h"

namespace {

using namespace collide_test;

class LineInfo : public CollideTest {};

// frame x d (whole units) >> 12.
std::array<s32, 3> apply(const SLineInfo& li, s32 dx, s32 dy, s32 dz) {
  std::array<s32, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = (li.frame[i][0] * dx + li.frame[i][1] * dy + li.frame[i][2] * dz) >> 12;
  return out;
}

TEST_F(LineInfo, VerticalLinesSwapYAndZ) {
  SLineInfo down = line(0, 0, 0, 0, 5, 0);
  EXPECT_EQ(down.length, 5);
  EXPECT_EQ(down.vertical, 1);
  EXPECT_EQ(apply(down, 0, 5, 0), (std::array<s32, 3>{0, 0, 5}));
  SLineInfo up = line(0, 0, 0, 0, -5, 0);
  EXPECT_EQ(up.length, 5);
  EXPECT_EQ(up.vertical, 0);
  EXPECT_EQ(apply(up, 0, -5, 0), (std::array<s32, 3>{0, 0, 5}));
  // What preparation resets and leaves in the GTE.
  EXPECT_EQ(up.hit_item, nullptr);
  EXPECT_EQ(up.nearest, line_no_hit);
  EXPECT_EQ(up.best_fraction, line_no_hit);
  EXPECT_EQ(up.word132, -1);
  EXPECT_EQ(up.fire_triggers, 0);
  s16 rt[3][3];
  m3d_gte::store_matrix(m3d_gte::RT, rt);
  EXPECT_EQ(std::memcmp(rt, up.frame, sizeof rt), 0);
  EXPECT_EQ(up.box_min.y, -5 * unit);
  EXPECT_EQ(up.box_max.y, 0);
}

TEST_F(LineInfo, LengthsAndFramesOfSlopingLines) {
  SLineInfo x = line(0, 0, 0, 100, 0, 0);
  EXPECT_EQ(x.length, 100);
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][0], 4095);  // the yaw's cx, cz
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][2], 0);

  SLineInfo xy = line(0, 0, 0, 3, 4, 0);
  EXPECT_EQ(xy.length, 5);
  // The pitch rows (4096, 0, 0), (0, ch, -sy), (0, sy, ch) times the yaw keep ch and sy in
  // the middle column: ch 2457, sy 3276.
  EXPECT_EQ(xy.frame[1][1], 2457);
  EXPECT_EQ(xy.frame[2][1], 3276);
  const std::array<s32, 3> along = apply(xy, 3, 4, 0);
  EXPECT_NEAR(along[2], 5, 1);
  EXPECT_EQ(std::abs(along[0]) + std::abs(along[1]), 0);

  SLineInfo xz = line(0, 0, 0, 300, 0, 400);
  EXPECT_EQ(xz.length, 500);
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][0], 2457);
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][2], 3276);
}

TEST_F(LineInfo, LongLinesKeepTheirDirection) {
  // 30000 across and 40000 down: 50000 long, past 46341 where the squares leave 31 bits.
  for (s32 scale : {1, 2}) {
    SLineInfo li = line(0, 0, 0, 15000 * scale, 20000 * scale, 0);
    EXPECT_NEAR(li.length, 25000 * scale, 2 * scale) << scale;  // the table root is within a unit
    const std::array<s32, 3> along = apply(li, 3000, 4000, 0);
    EXPECT_NEAR(along[2], 5000, 2);
    EXPECT_NEAR(along[0], 0, 2);
    EXPECT_NEAR(along[1], 0, 2);
  }
}

TEST_F(LineInfo, StampsWrapToOneAndClearTheItems) {
  region(3, {psx_region::box_model(1, 10, 10, 10, -1)}, {{0, 0, 0, 0}, {0, 50, 0, 0}});
  environment(0, 3);
  CBody* p = platform(0, 3, 0, 100, 0, 0);
  item(3, 0)->stamp = 7;
  item(3, 1)->stamp = 9;
  p->stamp = 11;
  M3dColij_InquiryStamp = 0xFFFE;
  EXPECT_EQ(line(0, 0, 0, 1, 0, 0).stamp, 0xFFFF);
  EXPECT_EQ(item(3, 0)->stamp, 7);
  EXPECT_EQ(line(0, 0, 0, 1, 0, 0).stamp, 1);
  EXPECT_EQ(item(3, 0)->stamp, 0);
  EXPECT_EQ(item(3, 1)->stamp, 0);
  EXPECT_EQ(p->stamp, 0);
  // The executable's value: the first query after start-up starts at 1.
  game_image_seed("collide");
  EXPECT_EQ(line(0, 0, 0, 1, 0, 0).stamp, 1);
}

// The square roots come from the executable's table: zeros there (a damaged executable) give
// the MIPS quotients of a division by zero, never a division fault.
TEST_F(LineInfo, AZeroedSquareRootTableGivesTheMipsQuotients) {
  std::memset(&SquareRootTable, 0, sizeof SquareRootTable);
  SLineInfo xy = line(0, 0, 0, 3, 4, 0);
  EXPECT_EQ(xy.length, 0);
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][0], -1);  // the yaw's cx and cz: a non-negative by 0
  EXPECT_EQ(M3dColij_WorkMatrix.m[2][2], -1);
}

class SphereTest : public CollideTest {
 protected:
  CBody* body(u32 index, s32 x, s32 y, s32 z, u16 radius) {
    CBody* b = platform(index, 0, 0, x, y, z);
    b->radius = s16(radius);
    return b;
  }
  CBody* test(s32 x0, s32 y0, s32 z0, s32 x1, s32 y1, s32 z1, CVector* hit, CBody* skip = nullptr) {
    const CVector a{x0 * unit, y0 * unit, z0 * unit}, b{x1 * unit, y1 * unit, z1 * unit};
    return at::M3dColij_LineToSphere(&a, &b, hit, PlatformList, skip, 0);
  }
};

TEST_F(SphereTest, NearestBodyOnTheSegment) {
  CBody* far = body(0, 80, 0, 3, 10);
  CBody* near = body(1, 40, 2, 0, 10);
  CBody* off = body(2, 60, 30, 0, 10);
  CVector hit{};
  EXPECT_EQ(test(0, 0, 0, 100, 0, 0, &hit), near);
  EXPECT_EQ(psx_ptr<CBody>(M3dColij_SphereHit), near);
  EXPECT_EQ(M3dColij_SphereBest, 40);
  EXPECT_EQ(hit.x, 40 * unit);  // the point of the line nearest the centre
  EXPECT_EQ(hit.y, 0);
  // The skipped body and dead bodies do not count.
  EXPECT_EQ(test(0, 0, 0, 100, 0, 0, &hit, near), far);
  far->state_flags |= BODY_DEAD;
  EXPECT_EQ(test(0, 0, 0, 100, 0, 0, &hit, near), nullptr);
  EXPECT_EQ(M3dColij_SphereHit, 0u);
  (void)off;
}

TEST_F(SphereTest, EndsInsideAndOutside) {
  CVector hit{7, 7, 7};
  body(0, 0, 0, 0, 10);
  EXPECT_EQ(test(5, 0, 0, 5, 0, 0, &hit), nullptr) << "equal ends";
  EXPECT_EQ(hit.x, 7);
  EXPECT_NE(test(5, 0, 0, 50, 0, 0, &hit), nullptr) << "the start inside, pointing away";
  EXPECT_EQ(test(15, 0, 0, 50, 0, 0, &hit), nullptr) << "the start outside, pointing away";
  EXPECT_EQ(test(-50, 0, 0, -15, 0, 0, &hit), nullptr) << "ending short of the sphere";
  EXPECT_NE(test(-50, 0, 0, -5, 0, 0, &hit), nullptr) << "ending inside it";
  EXPECT_EQ(test(-50, 0, 0, -5, 0, 0, &hit)->pos[0], 0);
}

}  // namespace
