// Native-3D passes: projection of view-space vertices, depth testing between batches, and the
// pass's area reaching `Vram` through the read-back.
#include "gpu/gl/gl_3d_pass.h"
#include "gpu/gl/gl_internal.h"
#include "tests/gpu/gl/gl_fixture.h"

namespace {

// Two triangles of a view-space square of half-size h at depth z, in one colour.
std::vector<GlVertex> square(float h, float z, u8 r, u8 g, u8 b) {
  std::vector<GlVertex> out;
  // The two triangles share the diagonal from (h, -h) to (-h, h), so together they cover the
  // square without a gap.
  const float corners[6][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, -h}, {-h, h}, {h, h}};
  for (const auto& c : corners) {
    GlVertex v{};
    // For h = 20 and z = 300 x is 60, and projection brings it back to 60 * 100 / 300 = 20 pixels
    // from the centre.
    v.x = c[0] * z / 100;  // the same screen size at every depth (focal length 100)
    v.y = c[1] * z / 100;
    v.z = z;
    v.r = r, v.g = g, v.b = b;
    v.info = GL_INFO_NATIVE_3D;
    v.hi_u = v.hi_v = 255;
    out.push_back(v);
  }
  return out;
}

// The same square centred on screen position (sx, sy), with these info bits.
std::vector<GlVertex> square_at(float sx, float sy, float h, float z, u8 r, u8 g, u8 b, u16 info = GL_INFO_NATIVE_3D) {
  std::vector<GlVertex> out = square(h, z, r, g, b);
  for (GlVertex& v : out) {
    // The offset is scaled by depth like the corners, to cancel the division in the projection:
    // for sx = 80 at z = 100 it is -80, which lands 80 pixels left of 160.
    v.x += (sx - 160) * z / 100;
    v.y += (sy - 120) * z / 100;
    // This replaces the bits set by square(), so a caller passing its own info has to include
    // GL_INFO_NATIVE_3D.
    v.info = info;
  }
  return out;
}

void append(std::vector<GlVertex>& to, const std::vector<GlVertex>& more) { to.insert(to.end(), more.begin(), more.end()); }

GlViewRecord view_of(s32 left, s32 top, s32 right, s32 bottom) {
  // The focal length 100 and centre (160, 120) must agree with the numbers in square() and
  // square_at(), or the expected columns below shift.
  return GlViewRecord{0, 0, left, top, right, bottom, 100.0f, 160.0f, 120.0f, 1.0f, 0};
}

class Pass3d : public GlTest {
 protected:
  // The passes run at scale 2, while the checks read single console pixels through store().
  void SetUp() override { start(2); }
};

TEST_F(Pass3d, ViewSpaceVerticesAreProjectedAndTheNearerOpaqueBatchWins) {
  gl_prepare_area_surface(0, 0, 320, 240);
  std::vector<GlVertex> v = square(20, 100, 255, 0, 0);  // red, screen 140..180 x 100..140
  const std::vector<GlVertex> same_depth = square(20, 100, 0, 255, 0);
  // Half-size 40 puts this one at columns 120 to 200, so it shows on both sides of the smaller
  // square.
  const std::vector<GlVertex> behind = square(40, 300, 0, 0, 255);
  v.insert(v.end(), same_depth.begin(), same_depth.end());
  v.insert(v.end(), behind.begin(), behind.end());
  // All vertices are handed over when the pass opens; each batch then names its first vertex and
  // its count, six per square.
  gl_begin_3d_pass(view_of(0, 0, 319, 239), v.data(), static_cast<int>(v.size()));
  ASSERT_TRUE(gl_3d_pass_open());
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  gl_draw_3d_batch(6, 6, GL_3D_OPAQUE, 0);   // same depth: drawn again
  gl_draw_3d_batch(12, 6, GL_3D_OPAQUE, 0);  // farther: hidden where the square is
  gl_end_3d_pass();
  EXPECT_FALSE(gl_3d_pass_open());
  // The row is read after the pass has ended. Its words hold red in the low five bits, green from
  // bit 5 and blue from bit 10.
  const std::vector<u16> row = store(0, 120, 320, 1);
  EXPECT_EQ(row[160], 31 << 5) << "the second batch at the same depth";
  EXPECT_EQ(row[142], 31 << 5);
  EXPECT_EQ(row[130], 31 << 10) << "the farther, larger square around it";
  EXPECT_EQ(row[110], 0) << "outside both";
}

TEST_F(Pass3d, ASemiTransparentBatchWritesNoDepth) {
  gl_prepare_area_surface(0, 0, 320, 240);
  // On screen the blue covers columns 100 to 220, the red 130 to 190 and the green 140 to 180.
  std::vector<GlVertex> v = square(60, 500, 0, 0, 255);                                  // opaque blue, far
  append(v, square_at(160, 120, 30, 100, 128, 0, 0, GL_INFO_NATIVE_3D | GL_INFO_SEMI | 1 << 5));  // additive red, near
  append(v, square(20, 300, 0, 255, 0));                                                 // opaque green, between
  gl_begin_3d_pass(view_of(0, 0, 319, 239), v.data(), static_cast<int>(v.size()));
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  gl_draw_3d_batch(6, 6, GL_3D_SEMI, 0);
  gl_draw_3d_batch(12, 6, GL_3D_OPAQUE, 0);
  gl_end_3d_pass();
  const std::vector<u16> row = store(0, 120, 320, 1);
  // Had the red at depth 100 written depth, the green at 300 would be rejected here and the blue
  // with red added would remain.
  EXPECT_EQ(row[160], 31 << 5) << "the farther green still passes where the near red was";
  EXPECT_EQ(row[145], 31 << 5);
  // Red 128 is 16 in five bits, added to a blue of 31.
  EXPECT_EQ(row[135], 31 << 10 | 16) << "red added to the blue outside the green";
  EXPECT_EQ(row[120], 31 << 10);
}

TEST_F(Pass3d, ASubtractiveBatchDrawsItsTwoBlendPasses) {
  gl_prepare_area_surface(0, 0, 320, 240);
  std::vector<GlVertex> v = square(40, 300, 128, 128, 128);  // opaque grey 16
  // In five bits the colour (64, 16, 200) is (8, 2, 25); blue exceeds the grey's 16, which brings
  // in the clamp.
  append(v, square_at(160, 120, 20, 100, 64, 16, 200, GL_INFO_NATIVE_3D | GL_INFO_SEMI | 2 << 5));
  gl_begin_3d_pass(view_of(0, 0, 319, 239), v.data(), static_cast<int>(v.size()));
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  // The counter already includes the grey batch, so only the difference is checked.
  const int before = gl_counters().draw_calls;
  gl_draw_3d_batch(6, 6, GL_3D_SUBTRACTIVE, 0);
  EXPECT_EQ(gl_counters().draw_calls - before, 1) << "one draw call counted for the target";
  gl_end_3d_pass();
  const std::vector<u16> row = store(0, 120, 320, 1);
  EXPECT_EQ(row[160], (16 - 8) | (16 - 2) << 5 | 0 << 10) << "grey minus (8, 2, 25), clamped at 0";
  EXPECT_EQ(row[130], 16 | 16 << 5 | 16 << 10) << "outside the subtracted square";
}

TEST_F(Pass3d, AreasSetDuringThePassGrowTheMarkedBox) {
  gl_prepare_area_surface(0, 0, 320, 240);
  // The squares cover columns 70 to 90 and 230 to 250, one in each half of the screen.
  std::vector<GlVertex> v = square_at(80, 120, 10, 100, 255, 0, 0);
  append(v, square_at(240, 120, 10, 100, 0, 255, 0));
  gl_begin_3d_pass(view_of(0, 0, 159, 239), v.data(), static_cast<int>(v.size()));
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  // The pass opened with an area ending at column 159. Without this call the second square would
  // lie wholly outside it.
  gl_set_3d_area(0, 0, GpuClip{160, 0, 319, 239}, 0);
  gl_draw_3d_batch(6, 6, GL_3D_OPAQUE, 0);
  gl_end_3d_pass();
  const std::vector<u16> row = store(0, 120, 320, 1);
  EXPECT_EQ(row[80], 31) << "the first area";
  EXPECT_EQ(row[240], 31 << 5) << "the second area was marked drawn too, so the read-back brings it";
  // Column 200 is inside the second area but under neither square, so it must stay black.
  EXPECT_EQ(row[200], 0);
}

TEST_F(Pass3d, AViewOutsideVideoMemoryOpensNoPassAndMarksNothing) {
  const std::vector<GlVertex> v = square(20, 100, 255, 255, 255);
  // Video memory is 1024 pixels wide, so a view starting at column 1100 has no part in it.
  gl_begin_3d_pass(view_of(1100, 0, 1300, 239), v.data(), 6);
  EXPECT_FALSE(gl_3d_pass_open());
  // Drawing and ending are still called with no pass open, as a caller that does not check would
  // do; both must leave the counters at 0.
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  gl_end_3d_pass();
  EXPECT_EQ(gl_cells.count[0], 0) << "no cell drawn on the GPU side";
  EXPECT_EQ(gl_counters().draw_calls, 0);
}

}  // namespace
