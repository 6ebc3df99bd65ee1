// The precise-vertex table and the vertex capture, fed through real perspective transforms.
#include <gtest/gtest.h>

#include <vector>

#include "gpu/gte/gte.h"
#include "gpu/gte/precise_vertex.h"
#include "runtime/core/frame_state.h"

namespace {

constexpr int screen_h = 128, center_x = 160, center_y = 120;

class PreciseVertex : public ::testing::Test {
 protected:
  void SetUp() override {
    gte_reset();
    gte_precise_clear_for_tests();
    gte_set_precise(true);
    gte_set_depth_scale(1.0f);
    frame_number = 1000;
    gte_ctc2(0, 0x1000);  // identity rotation
    gte_ctc2(2, 0x1000);
    gte_ctc2(4, 0x1000);
    gte_ctc2(24, center_x << 16);
    gte_ctc2(25, center_y << 16);
    gte_ctc2(26, screen_h);
  }
  void TearDown() override { gte_set_precise(false); }

  // Projects one view-space point (in whole units, or 1/16 units with `fine`) and returns
  // its packed screen word.
  static u32 project(s32 x, s32 y, s32 z) {
    gte_ctc2(5, 0);
    gte_ctc2(6, 0);
    gte_ctc2(7, 0);
    gte_mtc2(0, (static_cast<u32>(y) << 16) | (static_cast<u16>(x)));
    gte_mtc2(1, static_cast<u32>(z));
    gte_command(0x80001);
    return gte_mfc2(14);
  }
  static u32 key_of(u32 word) { return word & 0x07FF07FF; }
  static double exact_x(double x, double z) { return center_x + x * screen_h / z; }
  static double exact_y(double y, double z) { return center_y + y * screen_h / z; }
};

TEST_F(PreciseVertex, RecordsTheUnroundedPosition) {
  u32 w = project(37, -21, 700);
  const PreciseVertexEntry* e = gte_find_precise(key_of(w));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 1);
  EXPECT_NEAR(e->x[0], exact_x(37, 700), 1e-4);
  EXPECT_NEAR(e->y[0], exact_y(-21, 700), 1e-4);
  EXPECT_NEAR(e->z[0], 700, 1e-4);
  EXPECT_EQ(static_cast<s16>(w), static_cast<s16>(exact_x(37, 700)));  // the integer result is untouched
}

TEST_F(PreciseVertex, OnePixelTwoDepthsAndADuplicate) {
  u32 a = project(20, 0, 100);   // 185.6
  u32 b = project(60, 0, 300);   // 185.6 as well, far behind
  u32 c = project(20, 0, 101);   // 185.35: within a quarter pixel and close in depth to a
  ASSERT_EQ(a, b);
  ASSERT_EQ(a, c);
  const PreciseVertexEntry* e = gte_find_precise(key_of(a));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 2);
  EXPECT_NEAR(e->z[0], 100, 1e-4);
  EXPECT_NEAR(e->z[1], 300, 1e-4);
}

TEST_F(PreciseVertex, EntriesAgeOutAfterSixTicks) {
  u32 w = project(5, 5, 400);
  frame_number = 1006;
  EXPECT_NE(gte_find_precise(key_of(w)), nullptr);
  frame_number = 1007;
  EXPECT_EQ(gte_find_precise(key_of(w)), nullptr);
  project(5, 5, 400);  // a later frame restarts the entry with one candidate
  const PreciseVertexEntry* e = gte_find_precise(key_of(w));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->count, 1);
}

TEST_F(PreciseVertex, NotRecordedBehindTheViewerOrWhenOff) {
  u32 behind = project(5, 5, -400);
  EXPECT_EQ(gte_find_precise(key_of(behind)), nullptr);
  gte_set_precise(false);
  u32 off = project(50, 5, 400);
  EXPECT_EQ(gte_find_precise(key_of(off)), nullptr);
}

TEST_F(PreciseVertex, ManyTranslationsWithNothingRecordedKeepTheirContextsInBounds) {
  // One vertex waits; then each command projects with a translation of its own, and each vertex
  // lies behind the viewer: a context for every command, and no vertex to make room with.
  const u32 first = project(-50, 30, 500);
  gte_mtc2(0, 5u << 16 | 5u);
  gte_mtc2(1, static_cast<u32>(-400));
  for (int i = 0; i < GTE_PENDING_MAX + 100; ++i) {
    gte_ctc2(5, static_cast<u32>(i));
    gte_command(0x80001);
  }
  const u32 w = project(37, -21, 700);
  const PreciseVertexEntry* e = gte_find_precise(key_of(w));
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->x[0], exact_x(37, 700), 1e-4);
  e = gte_find_precise(key_of(first));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 1);
  EXPECT_NEAR(e->x[0], exact_x(-50, 500), 1e-4);
  EXPECT_NEAR(e->y[0], exact_y(30, 500), 1e-4);
}

TEST_F(PreciseVertex, ResolvesATriangleAndANudgedVertex) {
  u32 w[3] = {project(-50, -40, 600), project(60, -30, 650), project(0, 70, 620)};
  float x[3], y[3], z[3];
  ASSERT_EQ(gte_resolve_precise(w, 3, x, y, z), 1);
  EXPECT_NEAR(x[0], exact_x(-50, 600), 1e-3);
  EXPECT_NEAR(y[2], exact_y(70, 620), 1e-3);
  EXPECT_NEAR(z[1], 650, 1e-3);

  u32 nudged[3] = {w[0] + 1, w[1] + 0x10000, w[2]};  // one pixel right, one pixel down
  float nx[3], ny[3], nz[3];
  ASSERT_EQ(gte_resolve_precise(nudged, 3, nx, ny, nz), 1);
  // The recorded position follows the game's nudge.
  EXPECT_NEAR(nx[0], x[0] + 1, 1e-3);
  EXPECT_NEAR(ny[0], y[0], 1e-3);
  EXPECT_NEAR(ny[1], y[1] + 1, 1e-3);
  EXPECT_NEAR(nz[2], z[2], 1e-3);

  u32 far_off[3] = {w[0] + 5, w[1], w[2]};
  EXPECT_EQ(gte_resolve_precise(far_off, 3, nx, ny, nz), 0);
}

TEST_F(PreciseVertex, PicksTheCandidateNearestTheAnchorOrGivesUp) {
  // Vertex 0 has two candidates (z 100 and 300); vertices 1 and 2 lie near z 300.
  u32 shared = project(20, 0, 100);
  ASSERT_EQ(project(60, 0, 300), shared);
  u32 w1 = project(-90, 60, 310), w2 = project(-30, -90, 290);
  u32 keys[3] = {shared, w1, w2};
  float x[3], y[3], z[3];
  ASSERT_EQ(gte_resolve_precise(keys, 3, x, y, z), 1);
  EXPECT_NEAR(z[0], 300, 1e-3);

  // Every vertex with two candidates: no anchor.
  frame_number = 1001;
  u32 a = project(20, 0, 100), b = project(60, 0, 300);
  u32 c = project(-40, 40, 100), d = project(-120, 120, 300);
  u32 e = project(40, 60, 100), f = project(120, 180, 300);
  ASSERT_EQ(a, b);
  ASSERT_EQ(c, d);
  ASSERT_EQ(e, f);
  u32 all_double[3] = {a, c, e};
  EXPECT_EQ(gte_resolve_precise(all_double, 3, x, y, z), 0);
}

TEST_F(PreciseVertex, CaptureFillsUpToItsCapacity) {
  gte_set_precise(false);  // the capture runs whatever the recording switch says
  std::vector<GteCaptureRecord> records(1024);
  EXPECT_EQ(gte_capture_begin(records.data(), 1024), 1024);
  for (int i = 0; i < 1025; ++i) project(i % 100, 3, 500 + i);
  gte_mtc2(0, 0x00050003);
  gte_mtc2(1, 9);
  gte_ctc2(7, 123);  // translation reaches the captured position
  gte_command(0x80001);
  EXPECT_EQ(gte_capture_end(), 1024);
  EXPECT_FLOAT_EQ(records[0].z, 500);
  EXPECT_FLOAT_EQ(records[1023].x, 1023 % 100);
  EXPECT_FLOAT_EQ(records[1023].z, 1523);

  GteCaptureRecord one[3];
  gte_capture_begin(one, 3);
  gte_command(0x80030);  // RTPT: three records
  EXPECT_EQ(gte_capture_end(), 3);
  EXPECT_FLOAT_EQ(one[0].x, 3);
  EXPECT_FLOAT_EQ(one[0].y, 5);
  EXPECT_FLOAT_EQ(one[0].z, 132);
}

}  // namespace
