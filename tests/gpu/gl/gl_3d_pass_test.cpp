// Native-3D passes: projection of view-space vertices, depth testing between batches, and the
// pass's area reaching `Vram` through the read-back.
#include "gpu/gl/gl_3d_pass.h"
#include "gpu/gl/gl_internal.h"
#include "tests/gpu/gl/gl_fixture.h"

namespace {

// Two triangles of a view-space square of half-size h at depth z, in one colour.
std::vector<GlVertex> square(float h, float z, u8 r, u8 g, u8 b) {
  std::vector<GlVertex> out;
  const float corners[6][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, -h}, {-h, h}, {h, h}};
  for (const auto& c : corners) {
    GlVertex v{};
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

GlViewRecord view_of(s32 left, s32 top, s32 right, s32 bottom) {
  return GlViewRecord{0, 0, left, top, right, bottom, 100.0f, 160.0f, 120.0f, 1.0f, 0};
}

class Pass3d : public GlTest {
 protected:
  void SetUp() override { start(2); }
};

TEST_F(Pass3d, ViewSpaceVerticesAreProjectedAndTheNearerOpaqueBatchWins) {
  gl_prepare_area_surface(0, 0, 320, 240);
  std::vector<GlVertex> v = square(20, 100, 255, 0, 0);  // red, screen 140..180 x 100..140
  const std::vector<GlVertex> same_depth = square(20, 100, 0, 255, 0);
  const std::vector<GlVertex> behind = square(40, 300, 0, 0, 255);
  v.insert(v.end(), same_depth.begin(), same_depth.end());
  v.insert(v.end(), behind.begin(), behind.end());
  gl_begin_3d_pass(view_of(0, 0, 319, 239), v.data(), static_cast<int>(v.size()));
  ASSERT_TRUE(gl_3d_pass_open());
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  gl_draw_3d_batch(6, 6, GL_3D_OPAQUE, 0);   // same depth: drawn again
  gl_draw_3d_batch(12, 6, GL_3D_OPAQUE, 0);  // farther: hidden where the square is
  gl_end_3d_pass();
  EXPECT_FALSE(gl_3d_pass_open());
  const std::vector<u16> row = store(0, 120, 320, 1);
  EXPECT_EQ(row[160], 31 << 5) << "the second batch at the same depth";
  EXPECT_EQ(row[142], 31 << 5);
  EXPECT_EQ(row[130], 31 << 10) << "the farther, larger square around it";
  EXPECT_EQ(row[110], 0) << "outside both";
}

TEST_F(Pass3d, AViewOutsideVideoMemoryOpensNoPassAndMarksNothing) {
  const std::vector<GlVertex> v = square(20, 100, 255, 255, 255);
  gl_begin_3d_pass(view_of(1100, 0, 1300, 239), v.data(), 6);
  EXPECT_FALSE(gl_3d_pass_open());
  gl_draw_3d_batch(0, 6, GL_3D_OPAQUE, 0);
  gl_end_3d_pass();
  EXPECT_EQ(gl_cells.count[0], 0) << "no cell drawn on the GPU side";
  EXPECT_EQ(gl_counters().draw_calls, 0);
}

}  // namespace
