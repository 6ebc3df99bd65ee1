// The console's own rules, each shown by a few primitives and the exact video memory words they
// must leave (read back through the store command): the 8-to-5-bit colour reduction and
// modulation, the line walk, dithering, flipped sprites, the palette cache, texel depth 3 and
// the fixed-point texel steps. The colour rules hold at every scale.
#include <vector>

#include "tests/gpu/gl/gl_fixture.h"
#include "tests/gpu/gl/reference_raster.h"

namespace {

class ConsoleRules : public GlTest, public testing::WithParamInterface<int> {
 protected:
  // At scales above 1 the screen area gets its upscaled surface.
  void SetUp() override { begin(); }
  void begin() {
    start(GetParam());
    if (GetParam() != 1) gl_prepare_area_surface(0, 0, 320, 240);
  }
  static u32 rgb(int r, int g, int b) { return static_cast<u32>(r | g << 8 | b << 16); }
  // A row of 15-bit texels at (640, row): texel u is `value(u)`.
  template <class F>
  static void texel_row(int row, F value) {
    std::vector<u16> t(256);
    for (int u = 0; u < 256; ++u) t[u] = value(u);
    load(640, row, 256, 1, t);
  }
};

TEST_P(ConsoleRules, ColoursKeepTheirTopFiveBits) {
  // Flat and gouraud quads of one colour each, every 8-bit value once.
  for (int v = 0; v < 256; ++v) {
    const int x = (v % 64) * 4, y = (v / 64) * 4;
    const u32 c = rgb(v, 255 - v, v ^ 0x55);
    if (v & 1)
      gp0({0x28000000 | c, xy(x, y), xy(x + 2, y), xy(x, y + 2), xy(x + 2, y + 2)});
    else
      gp0({0x38000000 | c, xy(x, y), c, xy(x + 2, y), c, xy(x, y + 2), c, xy(x + 2, y + 2)});
  }
  const std::vector<u16> got = store(0, 0, 256, 16);
  for (int v = 0; v < 256; ++v) {
    const int x = (v % 64) * 4, y = (v / 64) * 4;
    EXPECT_EQ(got[(y + 1) * 256 + x + 1], ref_colour(v, 255 - v, v ^ 0x55)) << v;
  }
  EXPECT_EQ(got[9 * 256 + 1], 16 | 15 << 5 | (128 ^ 0x55) >> 3 << 10) << "128 gives 16";
}

TEST_P(ConsoleRules, TexelsAreModulatedInIntegersAndClampedAtThirtyOne) {
  texel_row(0, [](int u) { return static_cast<u16>((u & 31) | (u & 31) << 5 | (u & 31) << 10 | 0x8000); });
  const int colours[] = {1, 64, 100, 127, 128, 129, 200, 255};
  gp0({0xE1000000 | tpage(640, 0, 0, 2)});
  for (int i = 0; i < 8; ++i) gp0({0x64000000 | colours[i] * 0x010101u, xy(0, i), 0, 1 << 16 | 32});
  const std::vector<u16> got = store(0, 0, 32, 8);
  for (int i = 0; i < 8; ++i)
    for (int t = 1; t < 32; ++t) {
      const int c5 = ref_5(ref_modulate(t, colours[i]));
      ASSERT_EQ(got[i * 32 + t], ref_pixel(c5, c5, c5, true)) << "texel " << t << " at colour " << colours[i];
    }
  EXPECT_EQ(got[4 * 32 + 17], ref_pixel(17, 17, 17, true)) << "128 leaves the texel as it is";
  EXPECT_EQ(got[7 * 32 + 20], ref_pixel(31, 31, 31, true)) << "twice 20 is clamped";
}

TEST_P(ConsoleRules, LinesWalkTheConsolesPixels) {
  gp0({0x40FFFFFF, xy(16, 24), xy(96, 25)});
  gp0({0x40FFFFFF, xy(96, 35), xy(16, 34)});  // the same line, the other way round
  gp0({0x50000000, xy(10, 40), 0x0000FF, xy(11, 40)});  // one step from black to red
  const std::vector<u16> got = store(0, 0, 128, 48);
  const u16 white = ref_colour(255, 255, 255);
  for (int x = 16; x <= 96; ++x) {
    const int y = x <= 55 ? 24 : 25;
    EXPECT_EQ(got[y * 128 + x], white) << x;
    EXPECT_EQ(got[(49 - y) * 128 + x], 0) << x;
    EXPECT_EQ(got[(y + 10) * 128 + x], white) << x;
  }
  EXPECT_EQ(got[24 * 128 + 15], 0);
  EXPECT_EQ(got[25 * 128 + 97], 0);
  EXPECT_EQ(got[40 * 128 + 10], 0);
  EXPECT_EQ(got[40 * 128 + 11], 31) << "the end colour on the last pixel";
}

TEST_P(ConsoleRules, ShadedLinesOfEveryDirectionFollowTheWalk) {
  struct Case {
    RefVertex a, b;
  };
  const Case cases[] = {
      {{10, 10, 255, 0, 30}, {100, 40, 0, 255, 200}}, {{100, 50, 0, 255, 200}, {10, 80, 255, 0, 30}},
      {{20, 100, 7, 77, 177}, {33, 20, 250, 1, 128}}, {{40, 20, 250, 1, 128}, {30, 110, 7, 77, 177}},
      {{60, 60, 9, 9, 9}, {90, 90, 200, 100, 50}},    {{120, 5, 3, 200, 100}, {110, 100, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    begin();
    gp0({0x50000000 | rgb(c.a.r, c.a.g, c.a.b), xy(c.a.x, c.a.y), rgb(c.b.r, c.b.g, c.b.b), xy(c.b.x, c.b.y)});
    std::vector<u16> want(128 * 128, 0);
    for (const RefLinePixel& p : ref_line(c.a, c.b, true)) want[p.y * 128 + p.x] = ref_colour(p.r, p.g, p.b);
    const std::vector<u16> got = store(0, 0, 128, 128);
    int bad = 0;
    for (int i = 0; i < 128 * 128; ++i)
      if (got[i] != want[i] && ++bad <= 3)
        ADD_FAILURE() << "line to " << c.b.x << "," << c.b.y << ": pixel " << i % 128 << "," << i / 128 << " is "
                      << std::hex << got[i] << ", expected " << want[i];
    EXPECT_EQ(bad, 0);
  }
}

TEST_P(ConsoleRules, DitheringTakesShadedAndModulatedPolygonsAndEveryLine) {
  // 102 and a texel of 11 modulated by it (70) lie where the offsets cross a step of five bits.
  const u32 grey = 102 * 0x010101u;
  for (bool on : {true, false}) {
    begin();
    for (int row = 0; row < 8; ++row) texel_row(row, [](int) { return static_cast<u16>(11 | 11 << 5 | 11 << 10); });
    gp0({0xE1000000 | (on ? 0x200u : 0) | tpage(640, 0, 0, 2)});
    gp0({0x38000000 | grey, xy(0, 0), grey, xy(8, 0), grey, xy(0, 8), grey, xy(8, 8)});  // shaded
    gp0({0x28000000 | grey, xy(8, 0), xy(16, 0), xy(8, 8), xy(16, 8)});                    // flat
    gp0({0x60000000 | grey, xy(16, 0), 8 << 16 | 8});                                        // rectangle
    gp0({0x40000000 | grey, xy(24, 0), xy(31, 0)});                                           // flat line
    gp0({0x2C000000 | grey, xy(0, 8), 0, xy(8, 8), 0x0007 | tpage(640, 0, 0, 2) << 16, xy(0, 16), 0x0700,
         xy(8, 16), 0x0707});  // modulated
    gp0({0x2D000000 | grey, xy(8, 8), 0, xy(16, 8), 0x0007 | tpage(640, 0, 0, 2) << 16, xy(8, 16), 0x0700,
         xy(16, 16), 0x0707});  // raw
    const std::vector<u16> got = store(0, 0, 32, 16);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int d = on ? ref_dither(x, y) : 0, dl = on ? ref_dither(24 + x, 0) : 0;
        const u16 dithered = ref_colour(102, 102, 102, d);
        EXPECT_EQ(got[y * 32 + x], dithered) << "shaded " << x << "," << y;
        EXPECT_EQ(got[y * 32 + 8 + x], ref_colour(102, 102, 102)) << "flat " << x << "," << y;
        EXPECT_EQ(got[y * 32 + 16 + x], ref_colour(102, 102, 102)) << "rectangle " << x << "," << y;
        if (on && x == 0 && y == 1) {
          EXPECT_EQ(got[32], ref_pixel(13, 13, 13)) << "102 + 2 reaches 13";
        }
        if (y == 0) {
          EXPECT_EQ(got[24 + x], ref_colour(102, 102, 102, dl)) << "line " << x;
        }
        const int m = ref_5(ref_modulate(11, 102), on ? ref_dither(x, 8 + y) : 0);
        EXPECT_EQ(got[(8 + y) * 32 + x], ref_pixel(m, m, m)) << "modulated " << x << "," << y;
        EXPECT_EQ(got[(8 + y) * 32 + 8 + x], ref_pixel(11, 11, 11)) << "raw " << x << "," << y;
      }
  }
}

TEST_P(ConsoleRules, AnXFlippedSpriteStartsOneTexelOn) {
  for (int row = 0; row < 16; ++row) texel_row(row, [row](int u) { return static_cast<u16>(u + 1 + (row << 9)); });
  gp0({0xE1000000 | 0x1000 | tpage(640, 0, 0, 2), 0x65808080, xy(0, 0), 0, 1 << 16 | 8});
  gp0({0xE1000000 | 0x2000 | tpage(640, 0, 0, 2), 0x65808080, xy(0, 2), 5 << 8 | 3, 4 << 16 | 1});
  gp0({0xE1000000 | 0x3000 | tpage(640, 0, 0, 2), 0x65808080, xy(4, 2), 5 << 8 | 3, 4 << 16 | 4});
  const std::vector<u16> got = store(0, 0, 8, 6);
  const int flipped[8] = {1, 0, 255, 254, 253, 252, 251, 250};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], flipped[i] + 1) << "x flip, pixel " << i;
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(got[(2 + j) * 8], 3 + 1 + ((5 - j) << 9)) << "y flip, row " << j;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(got[(2 + j) * 8 + 4 + i], ((3 + 1 - i) & 255) + 1 + ((5 - j) << 9)) << "both, " << i << "," << j;
  }
}

TEST_P(ConsoleRules, TexelDepthThreeDrawsFifteenBitTexels) {
  texel_row(0, [](int u) { return static_cast<u16>(0x4000 | u); });
  gp0({0xE1000000 | tpage(640, 0, 0, 3), 0x65808080, xy(0, 0), 10, 1 << 16 | 16});
  gp0({0x25808080, xy(0, 1), 10, xy(16, 1), 26 | tpage(640, 0, 0, 3) << 16, xy(0, 2), 10});
  const std::vector<u16> got = store(0, 0, 16, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], 0x4000 | (10 + i)) << i;
  EXPECT_EQ(got[16], 0x4000 | 10) << "a polygon too";
}

// 4-bit texels at (640, 0) and 8-bit ones at (704, 0), both showing palette entry u for u
// below 16, drawn as 16 x 1 sprites with the palette at (0, 500) or (0, 501).
class PaletteCache : public ConsoleRules {
 protected:
  void SetUp() override {
    begin();
    std::vector<u16> four(4), eight(8);
    for (int w = 0; w < 4; ++w) four[w] = static_cast<u16>((w * 4) | (w * 4 + 1) << 4 | (w * 4 + 2) << 8 | (w * 4 + 3) << 12);
    for (int w = 0; w < 8; ++w) eight[w] = static_cast<u16>((w * 2) | (w * 2 + 1) << 8);
    load(640, 0, 4, 1, four);
    load(704, 0, 8, 1, eight);
  }
  // Palette `n`: entry i is a colour that names both.
  static std::vector<u16> palette(int n) {
    std::vector<u16> p(256);
    for (int i = 0; i < 256; ++i) p[i] = static_cast<u16>(0x4000 | n << 8 | i);
    return p;
  }
  static void put_palette(int n, int row) { load(0, row, 256, 1, palette(n)); }
  static void sprite(bool eight_bit, int clut_row, int y) {
    gp0({0xE1000000 | (eight_bit ? tpage(704, 0, 0, 1) : tpage(640, 0, 0, 0)), 0x65808080, xy(0, y),
         clut(0, clut_row) << 16, 1 << 16 | 16});
  }
  static void expect_row(const std::vector<u16>& got, int y, int n, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[y * 16 + i], 0x4000 | n << 8 | i) << what << ", entry " << i;
  }
};

TEST_P(PaletteCache, TheLastPaletteStaysCachedUntilItMustBeLoadedAgain) {
  put_palette(1, 500);
  sprite(false, 500, 0);
  put_palette(2, 500);
  sprite(false, 500, 1);  // the cache still holds palette 1
  gp0({0x01000000});
  sprite(false, 500, 2);  // cleared: palette 2
  put_palette(3, 500);
  sprite(true, 500, 3);  // 8-bit texels need more entries than were loaded: palette 3
  put_palette(4, 500);
  sprite(false, 500, 4);  // a 4-bit draw after an 8-bit one: still palette 3
  put_palette(5, 501);
  sprite(false, 501, 5);  // another position: palette 5
  sprite(false, 500, 6);  // and back: what video memory holds, palette 4
  gp0({0x02000000 | 0x0000F8, xy(0, 496), 16 << 16 | 16});  // a fill over the palette
  sprite(false, 500, 7);  // still palette 4
  const std::vector<u16> got = store(0, 0, 16, 8);
  expect_row(got, 0, 1, "first load");
  expect_row(got, 1, 1, "cached over a load");
  expect_row(got, 2, 2, "after clearing the cache");
  expect_row(got, 3, 3, "8-bit after 4-bit");
  expect_row(got, 4, 3, "4-bit after 8-bit");
  expect_row(got, 5, 5, "another position");
  expect_row(got, 6, 4, "back again");
  expect_row(got, 7, 4, "cached over a fill");
  gp0({0x01000000});
  sprite(false, 500, 8);
  EXPECT_EQ(store(0, 8, 1, 1)[0], 31) << "the filled palette once the cache is cleared";
}

// The console's texel coordinates step in 12-bit fixed point: across 100 pixels from u 0 to 1
// the step is 40/4096, not 1/100.
class TexelSteps : public GlTest {
 protected:
  void SetUp() override { start(1); }
};

TEST_F(TexelSteps, UAndVStepInFixedPointFromTheLeftmostVertex) {
  std::vector<u16> row(256);
  for (int u = 0; u < 256; ++u) row[u] = static_cast<u16>(0x100 | u);
  load(640, 0, 256, 1, row);
  for (int width : {100, 200}) {
    const int y = width == 100 ? 0 : 2;
    gp0({0x2D808080, xy(0, y), 0, xy(width, y), 1 | tpage(640, 0, 0, 2) << 16, xy(0, y + 1), 0, xy(width, y + 1), 1});
  }
  const std::vector<u16> got = store(0, 0, 256, 3);
  for (int x = 0; x < 100; ++x) EXPECT_EQ(got[x] & 0xFF, x >= 52 ? 1 : 0) << "width 100, x " << x;
  for (int x = 0; x < 200; ++x) EXPECT_EQ(got[2 * 256 + x] & 0xFF, x >= 103 ? 1 : 0) << "width 200, x " << x;
}

INSTANTIATE_TEST_SUITE_P(Scales, ConsoleRules, testing::Values(1, 2, 3));
INSTANTIATE_TEST_SUITE_P(Scales, PaletteCache, testing::Values(1, 2));

}  // namespace
