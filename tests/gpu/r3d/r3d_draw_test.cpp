// The renderer drawing through the OpenGL back end: the same scene drawn natively and by the
// game's path (its emitter's packets decoded by the command processor) at scale 1 covers the
// same pixels in the same flat colours.
#include <cmath>

#include "tests/gpu/gl/gl_fixture.h"
#include "tests/gpu/r3d/r3d_fixture.h"

using namespace r3d_test;

namespace {

// A cube of half-size h at (cx, cy, cz), turned by a about y and b about x: 8 vertices from
// `first`, and its six faces (corners in the order top-left, top-right, bottom-left,
// bottom-right as seen from outside) from `face_at`, one colour each.
struct Scene {
  std::vector<ModelVertex> vertices;
  u32 face_end = faces;
  s32 face_count = 0;

  void cube(double cx, double cy, double cz, double h, double a, double b, u32 colour) {
    const u8 base = static_cast<u8>(vertices.size());
    for (int i = 0; i < 8; ++i) {
      double x = (i & 1) ? h : -h, y = (i & 2) ? h : -h, z = (i & 4) ? h : -h;
      const double x1 = x * std::cos(a) + z * std::sin(a), z1 = -x * std::sin(a) + z * std::cos(a);
      const double y2 = y * std::cos(b) - z1 * std::sin(b), z2 = y * std::sin(b) + z1 * std::cos(b);
      vertices.push_back({static_cast<s16>(std::lround(cx + x1)), static_cast<s16>(std::lround(cy + y2)),
                          static_cast<s16>(std::lround(cz + z2)), 0});
    }
    // Each face: its corners chosen so that (b - a) x (c - a) points inwards, as the renderer's
    // front test expects of a face seen from outside.
    const int quads[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {0, 4, 2, 6}, {5, 1, 7, 3}, {0, 1, 4, 5}, {6, 7, 2, 3}};
    for (int f = 0; f < 6; ++f) {
      const u8 k[4] = {static_cast<u8>(base + quads[f][0]), static_cast<u8>(base + quads[f][1]),
                       static_cast<u8>(base + quads[f][2]), static_cast<u8>(base + quads[f][3])};
      face_end = put_face(face_end, 0x80, k[0], k[1], k[2], k[3], (colour + 0x1F0B05u * static_cast<u32>(f)) & 0xF8F8F8);
      ++face_count;
    }
  }
};

class R3dDraw : public GlTest {
 protected:
  void SetUp() override { start(1, 1024, 512); }
  void TearDown() override {
    GlTest::TearDown();
    r3d_reset();
    gte_set_precise(false);
  }
  // The scene drawn into a cleared 320 x 240 area of video memory and read back.
  std::vector<u16> draw(const Scene& scene, const char* mode) {
    stage(mode);
    load_fill(0, 0, screen_w, screen_h, 0);
    open_clip();
    setup_view();
    transform(&fake_item, R3D_ITEM, scene.vertices);
    emit(faces, scene.face_count);
    DrawChain(ot + 4095 * 4);
    return store(0, 0, screen_w, screen_h);
  }
};

TEST_F(R3dDraw, NativeDrawingCoversThePixelsOfTheGamesPathInItsColours) {
  Scene scene;
  scene.cube(-120, 0, 1200, 250, 0.5, 0.35, 0x2040C0);
  scene.cube(160, 60, 900, 180, -0.7, 0.2, 0xC08020);
  scene.cube(40, -40, 2400, 700, 0.2, -0.3, 0x208040);  // behind both, partly hidden
  const std::vector<u16> game = draw(scene, "psx");
  EXPECT_EQ(fake_emitter_calls, 1) << "the psx run went through the game's emitter";
  const std::vector<u16> native = draw(scene, nullptr);
  EXPECT_EQ(fake_emitter_calls, 0);
  EXPECT_EQ(r3d_stats().faces + r3d_stats().back, 18u);
  EXPECT_GE(r3d_stats().back, 6u) << "the hidden half of each cube faces away";
  EXPECT_LE(r3d_stats().back, 9u);
  int covered = 0, agree = 0, both = 0, same_colour = 0;
  for (size_t i = 0; i < game.size(); ++i) {
    const bool g = game[i] != 0, n = native[i] != 0;
    if (!g && !n) continue;
    ++covered;
    if (g == n) ++agree;
    if (g && n) {
      ++both;
      if (game[i] == native[i]) ++same_colour;
    }
  }
  ASSERT_GT(covered, 15000) << "the scene fills much of the view";
  EXPECT_GE(agree * 100, covered * 98) << agree << " of " << covered << " covered pixels agree";
  EXPECT_GE(same_colour * 100, both * 98) << same_colour << " of " << both << " pixels in the same colour";
}

}  // namespace
