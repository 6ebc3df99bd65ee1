// What the back end draws at scale 1, read back into `Vram` through the store command, against
// the reference rasteriser: coverage, gouraud shading, CLUT sprites, blend modes and the mask bit.
#include <cstdio>

#include "tests/gpu/gl/gl_fixture.h"
#include "tests/gpu/gl/reference_raster.h"

namespace {

constexpr int AREA_W = 128, AREA_H = 96;  // the compared area at the top left of video memory

// The comparing tests send commands to the back end and paint the same shape into `expected` with
// the reference code; compare() then reads the area back and checks pixel against pixel. Both
// sides begin all zero, so a test that restarts the back end must reset `expected` too.
class Raster : public GlTest {
 protected:
  void SetUp() override { start(1); }
  std::vector<u16> expected = std::vector<u16>(AREA_W * AREA_H, 0);
  u16& at(int x, int y) { return expected[y * AREA_W + x]; }
  void compare(int tolerance, const char* what) {
    const std::vector<u16> got = store(0, 0, AREA_W, AREA_H);
    int bad = 0;
    for (int y = 0; y < AREA_H; ++y)
      for (int x = 0; x < AREA_W; ++x) {
        const u16 g = got[y * AREA_W + x], e = expected[y * AREA_W + x];
        // The mask bit must match exactly; the tolerance applies to each 5-bit component, taken at
        // shifts 0, 5 and 10. Failures past the fifth are counted but not printed.
        bool same = (g & 0x8000) == (e & 0x8000);
        for (int s = 0; s < 15; s += 5) same &= std::abs(((g >> s) & 31) - ((e >> s) & 31)) <= tolerance;
        if (!same && ++bad <= 5) ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << g
                                               << ", expected " << e;
      }
    EXPECT_EQ(bad, 0) << what;
  }
};

struct TriangleCase {
  RefVertex a, b, c;
};

TEST_F(Raster, FlatTrianglesCoverThePixelsOfTheFillRule) {
  // Shared edges (the two halves of a quad), thin slivers, a horizontal top and bottom, both
  // windings, vertices off the compared area.
  const TriangleCase cases[] = {
      {{4, 4, 248, 0, 0}, {40, 4, 248, 0, 0}, {4, 30, 248, 0, 0}},
      {{40, 4, 0, 248, 0}, {4, 30, 0, 248, 0}, {40, 30, 0, 248, 0}},
      {{50, 2, 8, 136, 255}, {90, 20, 8, 136, 255}, {60, 40, 8, 136, 255}},
      {{100, 40, 255, 255, 255}, {95, 3, 255, 255, 255}, {127, 10, 255, 255, 255}},
      {{2, 50, 200, 100, 16}, {70, 52, 200, 100, 16}, {3, 53, 200, 100, 16}},
      {{80, 50, 64, 64, 64}, {81, 90, 64, 64, 64}, {120, 95, 64, 64, 64}},
      {{-20, 60, 24, 40, 80}, {30, 94, 24, 40, 80}, {10, 140, 24, 40, 80}},
  };
  for (const TriangleCase& t : cases) {
    // The command word holds red in its low byte, then green, then blue. xy() cuts a negative
    // coordinate to 11 bits: -20 becomes 0x7EC, which the command processor has to read as signed.
    const u32 colour = static_cast<u32>(t.a.r) | static_cast<u32>(t.a.g) << 8 | static_cast<u32>(t.a.b) << 16;
    gp0({0x20000000 | colour, xy(t.a.x, t.a.y), xy(t.b.x, t.b.y), xy(t.c.x, t.c.y)});
    ref_triangle(t.a, t.b, t.c, [&](int x, int y) {
      // The reference also visits pixels outside the compared area, as in the last case, and at()
      // has no bounds check.
      if (x >= 0 && y >= 0 && x < AREA_W && y < AREA_H) at(x, y) = ref_colour(t.a.r, t.a.g, t.a.b);
    });
  }
  compare(0, "flat triangles");
}

TEST_F(Raster, GouraudTrianglesStepTheirColoursAsTheConsoleDoes) {
  // The leftmost vertex first, last and in the middle of the three.
  const RefVertex cases[][3] = {
      {{3, 3, 255, 0, 40}, {120, 10, 0, 255, 200}, {30, 90, 90, 30, 255}},
      {{120, 10, 0, 255, 200}, {30, 90, 90, 30, 255}, {3, 3, 255, 0, 40}},
      {{100, 5, 7, 200, 13}, {2, 60, 250, 3, 90}, {90, 94, 128, 129, 1}},
  };
  for (const auto& t : cases) {
    // The cases overlap, so video memory is cleared for each one, as `expected` is below.
    start(1);
    auto word = [](const RefVertex& v) { return static_cast<u32>(v.r | v.g << 8 | v.b << 16); };
    gp0({0x30000000 | word(t[0]), xy(t[0].x, t[0].y), word(t[1]), xy(t[1].x, t[1].y), word(t[2]),
         xy(t[2].x, t[2].y)});
    const RefStep r = ref_step(t[0], t[1], t[2], t[0].r, t[1].r, t[2].r);
    const RefStep g = ref_step(t[0], t[1], t[2], t[0].g, t[1].g, t[2].g);
    const RefStep b = ref_step(t[0], t[1], t[2], t[0].b, t[1].b, t[2].b);
    std::fill(expected.begin(), expected.end(), 0);
    ref_triangle(t[0], t[1], t[2], [&](int x, int y) {
      // Masking with 255 keeps the low byte of the stepped value. There is no bounds test because
      // the vertices lie within 128 x 96; a new case beyond that would write outside `expected`.
      at(x, y) = ref_colour(r.at(x, y) & 255, g.at(x, y) & 255, b.at(x, y) & 255);
    });
    compare(0, "gouraud triangle");
  }
}

// A 4-bit, 8-bit or 15-bit texture at page (640, 0) with its palette on row 500.
struct Texture {
  // 0 for 4-bit, 1 for 8-bit and 2 for 15-bit; the value goes straight into tpage().
  int depth;
  std::vector<u16> clut;
  // Gives the halfword a sprite should show at (u, v). The palette index is 7u + 3v cut to the
  // depth: at (9, 20) it is 123, so entry 11 in a 4-bit texture. upload() packs the page by the
  // same formula, so the two must change together. A 15-bit texture ignores the palette, and its
  // mask bit is set where u + v divides by 5.
  u16 texel(int u, int v) const {
    const int index = (u * 7 + v * 3) & (depth == 0 ? 15 : 255);
    if (depth == 2) return static_cast<u16>((u * 33 + v * 1057) & 0x7FFF) | ((u + v) % 5 == 0 ? 0x8000 : 0) |
                           ((u + v) % 7 == 0 ? 1 : 0);
    return clut[index];
  }
};

Texture make_texture(int depth) {
  Texture t{depth, {}};
  const int entries = depth == 0 ? 16 : 256;
  for (int i = 0; i < entries; ++i) t.clut.push_back(static_cast<u16>((i * 2731 + 97) & 0xFFFF));
  t.clut[0] = 0x0000;  // transparent
  t.clut[1] = 0x8000;  // black, drawn, semi-transparent when the primitive is
  t.clut[2] = 0x7FFF;
  return t;
}

void upload(const Texture& t) {
  if (t.depth != 2) {
    std::vector<u16> row(t.clut);
    // A 4-bit palette has 16 entries; zeros fill the row so that one 256-pixel load serves both
    // depths.
    row.resize(256, 0);
    GlTest::load(0, 500, 256, 1, row);
  }
  // Halfwords needed for 256 texels: four 4-bit texels share one, or two 8-bit ones.
  const int words = t.depth == 0 ? 64 : t.depth == 1 ? 128 : 256;
  std::vector<u16> page(static_cast<size_t>(words) * 256);
  for (int v = 0; v < 256; ++v)
    for (int w = 0; w < words; ++w) {
      // The leftmost texel goes in the lowest bits: the first halfword of a 4-bit page holds
      // indices 0, 7, 14 and 5, which makes 0x5E70.
      u16 value = 0;
      if (t.depth == 0)
        for (int k = 0; k < 4; ++k) value |= static_cast<u16>(((w * 4 + k) * 7 + v * 3) & 15) << (4 * k);
      else if (t.depth == 1)
        for (int k = 0; k < 2; ++k) value |= static_cast<u16>(((w * 2 + k) * 7 + v * 3) & 255) << (8 * k);
      else
        value = t.texel(w, v);
      page[static_cast<size_t>(v) * words + w] = value;
    }
  GlTest::load(640, 0, words, 256, page);
}

struct SpriteCase {
  const char* name;
  int depth;
  bool raw, semi;
  int abr;
  u8 colour;  // vertex grey level
};

TEST_F(Raster, ClutSpritesShowTheirTexelsWithTransparencyModulationAndBlending) {
  const SpriteCase cases[] = {
      {"4-bit raw", 0, true, false, 0, 0},        {"8-bit raw", 1, true, false, 0, 0},
      {"15-bit raw", 2, true, false, 0, 0},       {"4-bit at 128", 0, false, false, 0, 128},
      {"8-bit at 255", 1, false, false, 0, 255},  {"4-bit semi average", 0, true, true, 0, 0},
      {"8-bit semi add", 1, true, true, 1, 0},    {"15-bit semi subtract", 2, true, true, 2, 0},
      {"4-bit semi quarter", 0, true, true, 3, 0}, {"15-bit at 100", 2, false, false, 0, 100},
      {"8-bit at 77, semi average", 1, false, true, 0, 77}, {"4-bit at 200, semi quarter", 0, false, true, 3, 200},
  };
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(1);
    const Texture t = make_texture(c.depth);
    upload(t);
    // A known background to blend over.
    std::vector<u16> bg(AREA_W * AREA_H);
    // The background has its mask bits clear, so a set bit read back comes from a texel.
    for (int i = 0; i < AREA_W * AREA_H; ++i) bg[i] = static_cast<u16>((i * 37) & 0x7FFF);
    load(0, 0, AREA_W, AREA_H, bg);
    expected = bg;
    gp0({0xE1000000 | tpage(640, 0, c.abr, c.depth)});
    const int x = 5, y = 7, w = 100, h = 80, u0 = 9, v0 = 20;
    // Bit 0 of the code turns modulation off and bit 1 turns blending on: a raw, blended sprite is
    // 0x67.
    const u32 code = 0x64u | (c.raw ? 1 : 0) | (c.semi ? 2 : 0);
    gp0({code << 24 | c.colour * 0x010101u, xy(x, y), clut(0, 500) << 16 | v0 << 8 | u0,
         static_cast<u32>(h) << 16 | w});
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const u16 texel = t.texel(u0 + i, v0 + j);
        // A zero texel leaves the background as it is. The test comes before modulation, so a
        // texel darkened to black is still drawn.
        if (texel == 0) continue;
        u16 colour = texel;
        if (!c.raw)
          colour = static_cast<u16>(ref_pixel(ref_5(ref_modulate(texel & 31, c.colour)),
                                              ref_5(ref_modulate((texel >> 5) & 31, c.colour)),
                                              ref_5(ref_modulate((texel >> 10) & 31, c.colour))) |
                                    (texel & 0x8000));
        // Blending needs both the semi-transparent command and the texel's own mask bit; other
        // texels of the same sprite are drawn opaque.
        at(x + i, y + j) = ref_blend(at(x + i, y + j), colour, c.semi && (texel & 0x8000), c.abr);
      }
    compare(0, c.name);
  }
}

TEST_F(Raster, SemiTransparentUntexturedShapesBlendEveryPixelAndSetMaskMarksThem) {
  std::vector<u16> bg(AREA_W * AREA_H);
  for (int i = 0; i < AREA_W * AREA_H; ++i) bg[i] = static_cast<u16>((i * 911) & 0x7FFF);
  load(0, 0, AREA_W, AREA_H, bg);
  expected = bg;
  const int abrs[4] = {0, 1, 2, 3};
  for (int abr : abrs) {
    // Each mode gets its own strip, starting at 4, 34, 64 and 94, so none blends over another's
    // result.
    const int x = 4 + abr * 30, y = 10, w = 24, h = 40;
    // Only the last strip is drawn with the mask bit forced on, which the 0x8000 in its expected
    // colour mirrors.
    gp0({0xE1000000 | tpage(0, 0, abr, 0), abr == 3 ? 0xE6000001u : 0xE6000000u});
    const u32 colour = 0x30A0F0;
    gp0({0x62000000 | colour, xy(x, y), static_cast<u32>(h) << 16 | w});
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        at(x + i, y + j) =
            ref_blend(at(x + i, y + j), ref_colour(0xF0, 0xA0, 0x30) | (abr == 3 ? 0x8000 : 0), true, abr);
  }
  compare(0, "blend modes");
}

TEST_F(Raster, LinesCoverBothEndsWhicheverWayTheyRun) {
  gp0({0x40FFFFFF, xy(10, 20), xy(5, 20)});    // horizontal, right to left
  gp0({0x40FFFFFF, xy(30, 5), xy(30, 12)});    // vertical
  gp0({0x400000FF, xy(40, 40), xy(60, 50)});   // x-major diagonal
  const u16 white = ref_colour(255, 255, 255);
  for (int x = 5; x <= 10; ++x) at(x, 20) = white;
  for (int y = 5; y <= 12; ++y) at(30, y) = white;
  const std::vector<u16> got = store(0, 0, AREA_W, AREA_H);
  for (int x = 0; x < 70; ++x) {
    EXPECT_EQ(got[20 * AREA_W + x], at(x, 20)) << "horizontal line at x " << x;
  }
  for (int y = 0; y < 20; ++y) EXPECT_EQ(got[y * AREA_W + 30], at(30, y)) << "vertical line at y " << y;
  // The diagonal has one pixel in each column from 40 to 60, none beyond.
  for (int x = 38; x <= 62; ++x) {
    int lit = 0;
    // Only the number of lit pixels is checked, leaving open which row the line takes in a column.
    for (int y = 35; y < 56; ++y) lit += got[y * AREA_W + x] != 0;
    EXPECT_EQ(lit, x >= 40 && x <= 60 ? 1 : 0) << "diagonal at column " << x;
  }
}

}  // namespace

namespace {

// A flat triangle handed straight to the emitter, with precise positions half a pixel and more
// to the right of its integer ones.
void emit_precise_triangle() {
  PrimState s{};
  s.win_mask_x = s.win_mask_y = 0xFF;
  s.clip = GpuClip{0, 0, 1023, 511};
  GpuVertex a{}, b{}, c{};
  a.x = 10, a.y = 10, b.x = 40, b.y = 10, c.x = 10, c.y = 40;
  for (GpuVertex* v : {&a, &b, &c}) {
    v->r = v->g = v->b = 255;
    // The left edge moves from 10 to 10.75, past the centre of pixel 10 at 10.5 but not that of
    // pixel 11, so the two kinds of position give different pictures.
    v->px = static_cast<float>(v->x) + 0.75f;
    v->py = static_cast<float>(v->y);
    v->pz = 500.0f;
  }
  gl_emit_triangle(s, a, b, c);
}

TEST_F(Raster, PreciseTexturedTrianglesTakeTheirTexelsFromTheVertices) {
  // A 15-bit page whose texel u holds u + 1, and a triangle at one depth whose texel
  // coordinates run with x: each pixel shows the texel of its column.
  std::vector<u16> row(256);
  for (int u = 0; u < 256; ++u) row[u] = static_cast<u16>(u + 1);
  for (int v = 0; v < 64; ++v) load(640, v, 256, 1, row);
  PrimState s{};
  s.textured = true;
  s.raw = true;
  s.depth = TEXEL_15BIT;
  s.tpage_x = 640;
  s.win_mask_x = s.win_mask_y = 0xFF;
  s.clip = GpuClip{0, 0, 1023, 511};
  GpuVertex a{}, b{}, c{};
  // The texture runs 64 texels across 64 pixels and 32 down 32, so column x shows texel x - 10.
  a.x = 10, a.y = 10, a.u = 0, a.v = 0;
  b.x = 74, b.y = 10, b.u = 64, b.v = 0;
  c.x = 10, c.y = 42, c.u = 0, c.v = 32;
  for (GpuVertex* p : {&a, &b, &c}) {
    p->px = static_cast<float>(p->x);
    p->py = static_cast<float>(p->y);
    p->pz = 300.0f;
  }
  gl_emit_triangle(s, a, b, c);
  const std::vector<u16> got = store(10, 12, 40, 1);
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(got[i], i + 1, 1) << "column " << i;
}

TEST_F(Raster, PrecisePositionsAreUsedUnlessSwitchedOff) {
  emit_precise_triangle();
  EXPECT_EQ(store(10, 20, 1, 1)[0], 0) << "the precise left edge lies right of x = 10";
  EXPECT_NE(store(11, 20, 1, 1)[0], 0);
  setenv("ZEPT_GL_PRECISE", "0", 1);
  start(1);
  // The switch is needed only while start() runs: the draw that follows must still use integer
  // positions with the variable gone. Clearing it also keeps it from later tests.
  unsetenv("ZEPT_GL_PRECISE");
  emit_precise_triangle();
  EXPECT_NE(store(10, 20, 1, 1)[0], 0) << "integer positions";
}

}  // namespace

namespace {

TEST_F(Raster, TheTextureWindowRepeatsAndOffsetsTexels) {
  // A 15-bit page whose texel u holds u + 1 (never transparent).
  std::vector<u16> row(256);
  for (int u = 0; u < 256; ++u) row[u] = static_cast<u16>(u + 1);
  for (int v = 0; v < 4; ++v) load(640, v, 256, 1, row);
  // Mask x 31 (u keeps its low 3 bits), offset x 2 (16 added).
  gp0({0xE1000000 | tpage(640, 0, 0, 2), 0xE2000000 | 2 << 10 | 31});
  gp0({0x65808080, xy(0, 0), 5, 4 << 16 | 40});
  const std::vector<u16> got = store(0, 0, 40, 1);
  // With the first texel at 5, i = 0 gives 5 | 16 = 21 and so the value 22; at i = 3, u is 8,
  // which wraps to 0 and gives 17.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(got[i], (((5 + i) & 7) | 16) + 1) << i;
  gp0({0xE2000000});
}

}  // namespace
