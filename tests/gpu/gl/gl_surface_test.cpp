// Upscaled surfaces and the coherence of `Vram` with them: what is read back, when, and what
// survives partial overwrites, evictions and wrapping rectangles.
#include <array>

#include "gpu/gl/gl_internal.h"
#include "tests/gpu/gl/gl_fixture.h"
#include "tests/gpu/gl/reference_raster.h"

namespace {

class Surfaces : public GlTest {};

// A picture made of shapes whose edges lie on whole pixels: fills, flat and semi-transparent
// rectangles, raw and modulated 15-bit and 4-bit sprites and a textured quad, so that any scale
// must read back the same pixels.
void draw_axis_aligned_scene() {
  std::vector<u16> page(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) page[i] = static_cast<u16>((i * 4099 + 7) & 0xFFFF) | 1;
  GlTest::load(640, 0, 64, 64, page);
  std::vector<u16> palette(16);
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<u16>(i * 2047 + 5);
  palette[3] = 0;
  GlTest::load(0, 480, 16, 1, palette);

  GlTest::gp0({0x02203040, GlTest::xy(16, 16), 160 << 16 | 224});        // fill
  GlTest::gp0({0x6000F080, GlTest::xy(3, 5), 40 << 16 | 57});            // flat rectangle
  GlTest::gp0({0xE1000000 | GlTest::tpage(640, 0, 1, 2)});
  GlTest::gp0({0x65808080, GlTest::xy(70, 20), 0 << 16 | 3 << 8 | 5, 50 << 16 | 60});  // 15-bit raw
  GlTest::gp0({0x64FF40C0, GlTest::xy(150, 30), 0 << 16 | 9 << 8 | 1, 45 << 16 | 33});  // modulated
  GlTest::gp0({0xE1000000 | GlTest::tpage(640, 0, 0, 0)});
  GlTest::gp0({0x67808080, GlTest::xy(20, 120), GlTest::clut(0, 480) << 16 | 2 << 8 | 4, 70 << 16 | 90});
  GlTest::gp0({0x62204060, GlTest::xy(100, 100), 90 << 16 | 150});  // semi, average
  // A textured quad (two triangles) with one texel per pixel, its texel range clamped.
  GlTest::gp0({0x2D808080, GlTest::xy(200, 150), GlTest::clut(0, 480) << 16 | 0, GlTest::xy(260, 150),
               GlTest::tpage(640, 0, 0, 0) << 16 | 60, GlTest::xy(200, 230), 80 << 8, GlTest::xy(260, 230),
               80 << 8 | 60});
}

TEST_F(Surfaces, UpscaledShapesReadBackLikeScaleOneAndCpuReadsSeeTheDrawnPixels) {
  start(1);
  draw_axis_aligned_scene();
  const std::vector<u16> at_one = store(0, 0, 320, 240);
  EXPECT_EQ(gl_surface_count(), 0);
  EXPECT_NE(at_one[160 * 320 + 210], 0) << "the textured quad is drawn";
  EXPECT_EQ(at_one[175 * 320 + 18], 0x40 >> 3 | (0x30 >> 3) << 5 | (0x20 >> 3) << 10) << "fills cut to 5 bits";
  for (int scale : {2, 3}) {
    SCOPED_TRACE(scale);
    start(scale);
    gl_prepare_area_surface(0, 0, 320, 240);
    ASSERT_EQ(gl_surface_count(), 1);
    s32 sx, sy, sw, sh, gw, gh;
    ASSERT_TRUE(gl_surface_info(0, &sx, &sy, &sw, &sh, &gw, &gh));
    EXPECT_EQ(gw, 320 * scale);
    EXPECT_EQ(gh, 240 * scale);
    draw_axis_aligned_scene();
    const std::vector<u16> got = store(0, 0, 320, 240);
    int bad = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != at_one[i] && ++bad <= 5)
        ADD_FAILURE() << "pixel " << i % 320 << "," << i / 320 << ": " << std::hex << got[i] << " at scale " << scale
                      << ", " << at_one[i] << " at scale 1";
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(Surfaces, CpuWriteInsideASurfaceIsSeenByTheNextDraw) {
  start(2);
  gl_prepare_area_surface(0, 0, 320, 240);
  gp0({0x02000000, xy(0, 0), 240 << 16 | 320});  // the whole screen drawn on the GPU side
  std::vector<u16> pattern(32 * 32);
  for (int i = 0; i < 32 * 32; ++i) pattern[i] = static_cast<u16>((i * 613) & 0x7FFF);
  load(16, 16, 32, 32, pattern);
  gp0({0xE1000000 | tpage(0, 0, 1, 0)});
  gp0({0x62102030, xy(16, 16), 32 << 16 | 32});  // adds to what is there
  const std::vector<u16> got = store(16, 16, 32, 32);
  for (int i = 0; i < 32 * 32; ++i)
    ASSERT_EQ(got[i], ref_blend(pattern[i], ref_colour(0x30, 0x20, 0x10), true, 1)) << i;
}

TEST_F(Surfaces, LoadsReadBackOnlyTheCellsTheyCoverPartly) {
  start(2);
  gl_prepare_area_surface(0, 0, 320, 240);
  gp0({0x020000F8, xy(0, 0), 16 << 16 | 64});  // red over four cells
  const u16 red = 31;
  load_fill(16, 0, 16, 16, 0x03E0);  // a whole cell: its drawn pixels are not needed
  EXPECT_EQ(gl_counters().readbacks, 0);
  load_fill(32, 0, 8, 16, 0x7C00);  // half a cell: read back first, so its other half survives
  EXPECT_EQ(gl_counters().readbacks, 1);
  const std::vector<u16> row = store(0, 0, 64, 1);
  for (int x = 0; x < 64; ++x) {
    const u16 want = x < 16 ? red : x < 32 ? 0x03E0 : x < 40 ? 0x7C00 : red;
    EXPECT_EQ(row[x], want) << x;
  }

  // A load off the cell edges on all four sides: its border cells are read back, in at most
  // four strips, and what lies around it survives.
  gp0({0x020000F8, xy(0, 64), 64 << 16 | 64});
  gl_counters().readbacks = 0;
  load_fill(8, 72, 44, 44, 0x03E0);
  EXPECT_GE(gl_counters().readbacks, 1);
  EXPECT_LE(gl_counters().readbacks, 4);
  const std::vector<u16> block = store(0, 64, 64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool loaded = x >= 8 && x < 52 && y >= 8 && y < 52;
      ASSERT_EQ(block[y * 64 + x], loaded ? 0x03E0 : red) << x << "," << y;
    }
}

TEST_F(Surfaces, StoresOfADrawnAreaCarryTheMaskBitOfPixelsDrawnWithIt) {
  start(3);
  gl_prepare_area_surface(0, 0, 320, 240);
  gp0({0xE6000001, 0x60FFFFFF, xy(10, 10), 4 << 16 | 4, 0xE6000000, 0x60FFFFFF, xy(14, 10), 4 << 16 | 4});
  const std::vector<u16> row = store(10, 10, 8, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], x < 4 ? 0xFFFF : 0x7FFF) << x;
}

TEST_F(Surfaces, AFifthScreenAreaEvictsTheOldestAfterReadingItBack) {
  start(2);
  const int areas[5][2] = {{0, 0}, {320, 0}, {640, 0}, {0, 256}, {320, 256}};
  for (int i = 0; i < 4; ++i) gl_prepare_area_surface(areas[i][0], areas[i][1], 320, 240);
  ASSERT_EQ(gl_surface_count(), 4);
  gp0({0x6000FF00, xy(100, 100), 10 << 16 | 10});  // green into the oldest
  gl_prepare_area_surface(areas[4][0], areas[4][1], 320, 240);
  ASSERT_EQ(gl_surface_count(), 4);
  s32 sx, sy, sw, sh, gw, gh;
  ASSERT_TRUE(gl_surface_info(0, &sx, &sy, &sw, &sh, &gw, &gh));
  EXPECT_EQ(sx, 320);
  ASSERT_TRUE(gl_surface_info(3, &sx, &sy, &sw, &sh, &gw, &gh));
  EXPECT_EQ(sx, 320);
  EXPECT_EQ(sy, 256);
  EXPECT_EQ(gpu_vram()[105 * 1024 + 105], 0x03E0) << "the evicted surface's pixels are in Vram";
  EXPECT_EQ(store(105, 105, 1, 1)[0], 0x03E0);
  // The same area again is a no-op; an overlapping one replaces what it overlaps.
  gl_prepare_area_surface(320, 256, 320, 240);
  EXPECT_EQ(gl_surface_count(), 4);
  gl_prepare_area_surface(300, 0, 320, 240);
  ASSERT_EQ(gl_surface_count(), 4);
  ASSERT_TRUE(gl_surface_info(0, &sx, &sy, &sw, &sh, &gw, &gh));
  EXPECT_EQ(sx, 640) << "the overlapped surface at 320,0 is gone";
  ASSERT_TRUE(gl_surface_info(3, &sx, &sy, &sw, &sh, &gw, &gh));
  EXPECT_EQ(sx, 300);
}

TEST_F(Surfaces, RectanglesThatWrapAreHandledInFourPieces) {
  std::vector<std::array<s32, 4>> pieces;
  gl_split_vram_rect(1000, 500, 40, 20, [&](s32 x0, s32 y0, s32 x1, s32 y1) { pieces.push_back({x0, y0, x1, y1}); });
  const std::vector<std::array<s32, 4>> want = {
      {1000, 500, 1023, 511}, {0, 500, 15, 511}, {1000, 0, 1023, 7}, {0, 0, 15, 7}};
  EXPECT_EQ(pieces, want);

  start(1);
  gp0({0x02F80000, xy(1008, 504), 16 << 16 | 32});  // a fill that wraps both ways: blue
  const std::vector<u16> got = store(1008, 504, 32, 16);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], 0x7C00) << i;
  EXPECT_EQ(gpu_vram()[0], 0x7C00);
  EXPECT_EQ(gpu_vram()[511 * 1024 + 1023], 0x7C00);
}

TEST_F(Surfaces, ReadBackTableInvertsTheShadersOutput) {
  // A 5-bit component c is held as 8c + 4, read back as its top five bits and shown as
  // c x 255 / 31.
  EXPECT_EQ(gl_table_8_to_5(8), 1);
  EXPECT_EQ(gl_table_8_to_5(247), 30);
  EXPECT_EQ(gl_table_8_to_5(255), 31);
  for (int c = 0; c < 32; ++c) {
    const int held = static_cast<int>(gl_surface_component(c) * 255.0f + 0.5f);
    EXPECT_EQ(held, 8 * c + 4);
    EXPECT_EQ(gl_table_8_to_5(held), c);
    EXPECT_EQ(gl_surface_to_display(held), static_cast<int>(c * 255.0 / 31.0 + 0.5)) << c;
  }
}

}  // namespace
