// The screen reader of the roads on pictures built for it: known texts of the synthetic fonts
// drawn as the game draws them (the letters in the text's colour, the rest of each glyph letting
// the background through) at known places on a busy background, some partly covered.
#include "tools/game_run/screen_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A background of many colours, none of them black, changing from pixel to pixel.
ScreenPicture busy_picture(int width, int height) {
  ScreenPicture p{width, height, std::vector<u32>(static_cast<std::size_t>(width) * height)};
  u32 seed = 12345;
  for (u32& pixel : p.pixels) {
    seed = seed * 1103515245u + 12345u;
    pixel = ((seed >> 8) & 0xF8F8F8) | 0x080808;
  }
  return p;
}

// The glyph of `font` that draws `c`.
int glyph_of(const ReaderFont& font, char c) {
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    if (font.glyphs[g].c == c) return static_cast<int>(g);
  ADD_FAILURE() << "no glyph for " << c << " in " << font.name;
  return 0;
}

// `text` in `font` with its first glyph's top left corner at (x, y), as the synthetic fonts'
// advances place it; the letters' pixels in `colour`.
void draw_text(ScreenPicture& p, const ReaderFont& font, const std::string& text, int x, int y, u32 colour) {
  for (const char c : text) {
    if (c == ' ') {
      x += font.space;
      continue;
    }
    const int g = glyph_of(font, c);
    const LetterMask& m = font.glyphs[static_cast<std::size_t>(g)];
    for (int j = 0; j < m.height; ++j)
      for (int i = 0; i < m.width; ++i)
        if (m.set(i, j)) p.pixels[static_cast<std::size_t>(y + m.top + j) * p.width + x + m.left + i] = colour;
    x += font.advances[static_cast<std::size_t>(g)];
  }
}

void cover(ScreenPicture& p, int left, int top, int right, int bottom, u32 colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) p.pixels[static_cast<std::size_t>(y) * p.width + x] = colour;
}

std::string runs_text(const std::vector<TextRun>& runs, const std::vector<ReaderFont>& fonts) {
  std::string s;
  for (const TextRun& r : runs)
    s += "\"" + r.text + "\" " + fonts[static_cast<std::size_t>(r.font)].name + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y) + "\n";
  return s;
}

}  // namespace

// Each glyph of every font, between two others on the background, is read as its own character
// and nothing else: the letters are distinct shapes.
TEST(ScreenReader, EveryGlyphOfEveryFontIsReadAsItsOwnCharacter) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  for (std::size_t f = 0; f < fonts.size(); ++f)
    for (std::size_t g = 0; g < fonts[f].glyphs.size(); ++g) {
      SCOPED_TRACE(fonts[f].name + " glyph " + std::to_string(g));
      ScreenPicture p = busy_picture(96, 24);
      const LetterMask& m = fonts[f].glyphs[g];
      ASSERT_FALSE(m.on.empty());
      const char frame = fonts[f].glyphs[0].c;  // '0' or 'A'
      const std::string text = std::string(1, frame) + m.c + frame;
      draw_text(p, fonts[f], text, 17, 5, 0x808080);
      const std::vector<GlyphHit> hits = find_glyphs(p, fonts);
      const std::vector<TextRun> runs = read_runs(hits, fonts);
      ASSERT_EQ(runs.size(), 1u) << runs_text(runs, fonts);
      EXPECT_EQ(runs[0].text, text);
      EXPECT_EQ(runs[0].x, 17);
      EXPECT_EQ(runs[0].y, 5);
      EXPECT_EQ(runs[0].colour, 0x808080u);
    }
}

// Texts of each font at known places and colours, one partly covered by a box drawn over it: each
// run is read with its place, the covered letters are not, and the letters on either side of the
// box are two runs.
TEST(ScreenReader, FindsEachTextWhereItIsDrawnAndNotWhereItIsCovered) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  const ReaderFont &time = fonts[0], &text = fonts[2], &small = fonts.back();
  ScreenPicture p = busy_picture(512, 240);
  draw_text(p, text, "TOTAL SCORE", 90, 60, 0x7a7a7a);
  draw_text(p, time, "1:59", 240, 40, 0x800000);
  draw_text(p, small, "13 13 13 13", 30, 200, 0xf8f8f8);
  draw_text(p, text, "PLAYER ONE WINS", 120, 120, 0xb68424);
  cover(p, 196, 118, 240, 134, 0x303030);  // over "ONE"
  const std::vector<TextRun> runs = read_runs(find_glyphs(p, fonts), fonts);
  const std::string read = runs_text(runs, fonts);
  EXPECT_EQ(read,
            "\"1:59\" time at 240,40\n"
            "\"TOTAL SCORE\" text at 90,60\n"
            "\"PLAYER\" text at 120,120\n"
            "\"WINS\" text at 244,120\n"
            "\"13 13 13 13\" Fontsmll at 30,200\n")
      << read;
}

// A letter of the text's colour beside or inside the letter's box is not that letter: the same
// colour spilling round a glyph, or a flat patch of it, reads as nothing.
TEST(ScreenReader, ALetterInAPatchOfItsOwnColourIsNotRead) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  ScreenPicture p = busy_picture(128, 32);
  cover(p, 10, 4, 120, 28, 0x808080);
  draw_text(p, fonts[2], "HIGH", 20, 10, 0x808080);
  EXPECT_TRUE(find_glyphs(p, fonts).empty());
  ScreenPicture q = busy_picture(128, 32);
  draw_text(q, fonts[2], "E", 20, 10, 0x808080);
  q.pixels[static_cast<std::size_t>(10 + 11) * q.width + 20 + 1] = 0x808080;  // one pixel more below the E
  EXPECT_TRUE(find_glyphs(q, fonts).empty());
}

namespace {

u32 channels(int r, int g, int b) {
  const auto clamp = [](int v) { return static_cast<u32>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}
u32 minus(u32 a, int t) {
  return channels(static_cast<int>(a & 0xFF) - t, static_cast<int>(a >> 8 & 0xFF) - t, static_cast<int>(a >> 16) - t);
}
u32 plus(u32 a, u32 b) {
  return channels(static_cast<int>((a & 0xFF) + (b & 0xFF)), static_cast<int>((a >> 8 & 0xFF) + (b >> 8 & 0xFF)),
                  static_cast<int>((a >> 16) + (b >> 16)));
}

// Glyph `m` at (x, y) as the font code draws it, into a box of w x h pixels (0: its own size):
// its darkening copy `d` pixels down and right, then at its own place (each taking the texels'
// grey `t` from what lies under them), then the letter in `colour`, opaque or added. A scaled
// glyph's pixels take the nearest texel to the point `at` (0 to 1) across each pixel, its texture
// one texel short when scaled up, as the font code cuts it.
void draw_as_the_game(ScreenPicture& p, const LetterMask& m, int x, int y, int d, bool additive, u32 colour, int t,
                      int w = 0, int h = 0, double at = 0.5) {
  const int gw = m.glyph_width, gh = m.glyph_height;
  if (!w) w = gw, h = gh;
  const double su = static_cast<double>(w > gw ? gw - 1 : gw) / w, sv = static_cast<double>(h > gh ? gh - 1 : gh) / h;
  const auto texel = [&](int i, int j) {
    const int u = static_cast<int>((i + at) * su) - m.left, v = static_cast<int>((j + at) * sv) - m.top;
    return u >= 0 && v >= 0 && u < m.width && v < m.height && m.set(u, v);
  };
  const auto each = [&](int dx, int dy, auto&& f) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (texel(i, j)) {
          u32& px = p.pixels[static_cast<std::size_t>(y + j + dy) * p.width + x + i + dx];
          px = f(px);
        }
  };
  each(d, d, [&](u32 px) { return minus(px, t); });
  each(0, 0, [&](u32 px) { return minus(px, t); });
  each(0, 0, [&](u32 px) { return additive ? plus(px, colour) : colour; });
}

}  // namespace

// A glyph looked for where it was drawn is found whatever lies under it, opaque or added to the
// darkened background, even over a background of its own colour or brighter than one darkening;
// a flat patch of the letter's colour, or the background alone, is no glyph.
TEST(ScreenReader, AGlyphIsFoundWhereTheFontCodeDrewItWhateverLiesUnderIt) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  const LetterMask& m = fonts[2].glyphs[static_cast<std::size_t>(glyph_of(fonts[2], 'R'))];
  struct Case {
    const char* what;
    u32 background;  // 0: busy
    bool additive;
    u32 colour;
    bool drawn;
  };
  const Case cases[] = {
      {"opaque on a busy background", 0, false, 0xeaeaea, true},
      {"opaque on its own colour", 0xeaeaea, false, 0xeaeaea, true},
      {"added on a busy background", 0, true, 0xeaeaea, true},
      {"added on a bright sky", 0xffc5bd, true, 0xeaeaea, true},
      {"added in orange on white", 0xf8f8f8, true, 0x0080ff, true},
      {"not drawn on a busy background", 0, false, 0, false},
      {"not drawn on a flat patch", 0xeaeaea, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPicture p = busy_picture(64, 32);
    if (c.background) cover(p, 0, 0, 64, 32, c.background);
    if (c.drawn) draw_as_the_game(p, m, 20, 8, 1, c.additive, c.colour, 0xc6);
    EXPECT_EQ(glyph_drawn_at(p, m, 20, 8, {1, c.additive}, 20), c.drawn);
    EXPECT_FALSE(glyph_drawn_at(p, m, 21, 8, {1, c.additive}, 20)) << "a pixel to the right";
  }
}

// A glyph that its draw area cuts is judged by the part inside: found there whatever the GPU
// left beyond the area's edge (the background, never darkened), and not found where that part is
// not drawn; one whose letter lies mostly beyond the edge cannot be looked for.
TEST(ScreenReader, AGlyphCutByItsDrawAreaIsJudgedByThePartInside) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  const LetterMask& m = fonts[2].glyphs[static_cast<std::size_t>(glyph_of(fonts[2], 'R'))];
  const ScreenPicture background = busy_picture(64, 32);
  ScreenPicture drawn = background;
  draw_as_the_game(drawn, m, 20, 8, 1, false, 0xeaeaea, 0xc6);
  // The area ends at the letter's middle column: what lies beyond is the background's.
  const int edge = 20 + m.left + m.width / 2;
  ScreenPicture cut = drawn;
  for (int y = 0; y < cut.height; ++y)
    for (int x = edge; x < cut.width; ++x)
      cut.pixels[static_cast<std::size_t>(y) * cut.width + x] = background.at(x, y);
  GlyphDrawing inside{1, false};
  inside.shown = PixelBox{0, 0, edge, 32};
  EXPECT_TRUE(glyph_shows_its_letter(m, inside, 20, 8));
  EXPECT_TRUE(glyph_drawn_at(cut, m, 20, 8, inside, 20));
  EXPECT_FALSE(glyph_drawn_at(cut, m, 20, 8, {1, false}, 20)) << "judged whole";
  EXPECT_FALSE(glyph_drawn_at(background, m, 20, 8, inside, 20)) << "not drawn";
  GlyphDrawing opaque_inside{0, false};
  opaque_inside.shown = inside.shown;
  ScreenPicture flat = background;
  draw_text(flat, fonts[2], "R", 20, 8, 0xeaeaea);
  for (int y = 0; y < flat.height; ++y)
    for (int x = edge; x < flat.width; ++x) flat.pixels[static_cast<std::size_t>(y) * flat.width + x] = 0xeaeaea;
  EXPECT_TRUE(glyph_drawn_at(flat, m, 20, 8, opaque_inside, 0)) << "without a shadow, beyond the edge a patch of its colour";
  EXPECT_FALSE(glyph_drawn_at(flat, m, 20, 8, {0, false}, 0));
  GlyphDrawing sliver{1, false};
  sliver.shown = PixelBox{0, 0, 20 + m.left + 1, 8 + m.top + 2};
  EXPECT_FALSE(glyph_shows_its_letter(m, sliver, 20, 8)) << "its top left corner alone";
  sliver.shown = PixelBox{40, 0, 64, 32};
  EXPECT_FALSE(glyph_shows_its_letter(m, sliver, 20, 8)) << "wholly outside";
}

// A scaled glyph is found where it was drawn whichever point of each pixel a renderer samples its
// texel at, and not a few pixels beside (within a pixel its place is not known); a glyph scaled
// down to a few pixels has none that must show its letter, and is not looked for.
TEST(ScreenReader, AScaledGlyphIsFoundWhateverPointOfEachPixelIsSampled) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  for (const char c : {'R', 'D', '0', 'W'}) {
    const LetterMask& m = fonts[2].glyphs[static_cast<std::size_t>(glyph_of(fonts[2], c))];
    for (const int scale : {440, 384, 320})
      for (const double at : {0.0, 0.5, 0.99})
        for (const bool additive : {false, true}) {
          SCOPED_TRACE(std::string(1, c) + " at scale " + std::to_string(scale) + ", sampled at " + std::to_string(at) +
                       (additive ? ", added" : ", opaque"));
          const int w = m.glyph_width * scale / 256, h = m.glyph_height * scale / 256, d = scale / 256;
          // An added letter that its shadow, scaled, does not surely overlap shows one colour
          // only over a background no brighter than one darkening.
          ScreenPicture p = busy_picture(64, 40);
          if (additive)
            for (u32& px : p.pixels) px &= 0x787878;
          draw_as_the_game(p, m, 20, 8, d, additive, 0xeaeaea, 0xc6, w, h, at);
          const GlyphDrawing drawing{d, additive, w, h};
          ASSERT_TRUE(glyph_shows_its_letter(m, drawing));
          EXPECT_TRUE(glyph_drawn_at(p, m, 20, 8, drawing, 20));
          EXPECT_FALSE(glyph_drawn_at(p, m, 23, 8, drawing, 20)) << "three pixels to the right";
          EXPECT_FALSE(glyph_drawn_at(p, m, 20, 11, drawing, 20)) << "three pixels down";
          EXPECT_FALSE(glyph_drawn_at(busy_picture(64, 40), m, 20, 8, drawing, 20)) << "on the background alone";
        }
  }
  const LetterMask& r = fonts[2].glyphs[static_cast<std::size_t>(glyph_of(fonts[2], 'R'))];
  EXPECT_FALSE(glyph_shows_its_letter(r, {0, false, 3, 3}));
}

// A glyph drawn one pixel under its size (the credits' font at a scale of 255) is looked for by
// the pixels that show its letter whether a renderer samples each pixel's texel at its corner or
// at its centre: found where it was drawn, and not beside it, on the background alone, on a
// blank picture, nor where another letter was drawn.
TEST(ScreenReader, AGlyphOnePixelUnderItsSizeIsFoundWhereItWasDrawn) {
  const std::vector<ReaderFont> fonts = reader_disc_fonts();
  const ReaderFont& font = fonts[2];
  const struct {
    char letter, other;  // `other` is drawn in its place for the wrong-letter case
  } cases[] = {{'I', 'T'}, {'T', 'L'}, {'A', 'R'}, {'M', 'N'}, {'E', 'F'}, {'0', 'O'}, {'-', '.'}};
  for (const auto& c : cases)
    for (const double at : {0.0, 0.5})
      for (const bool additive : {false, true}) {
        SCOPED_TRACE(std::string(1, c.letter) + ", sampled at " + std::to_string(at) + (additive ? ", added" : ", opaque"));
        const LetterMask& m = font.glyphs[static_cast<std::size_t>(glyph_of(font, c.letter))];
        const LetterMask& other = font.glyphs[static_cast<std::size_t>(glyph_of(font, c.other))];
        const int w = m.glyph_width - 1, h = m.glyph_height - 1;
        const GlyphDrawing drawing{1, additive, w, h};
        ASSERT_TRUE(glyph_shows_its_letter(m, drawing)) << "a thin letter has pixels that surely show it";
        ScreenPicture background = busy_picture(64, 40);
        if (additive)
          for (u32& px : background.pixels) px &= 0x787878;
        ScreenPicture p = background, wrong = background;
        draw_as_the_game(p, m, 20, 8, 1, additive, 0x1964ea, 0xc6, w, h, at);
        draw_as_the_game(wrong, other, 20, 8, 1, additive, 0x1964ea, 0xc6, w, h, at);
        EXPECT_TRUE(glyph_drawn_at(p, m, 20, 8, drawing, 20));
        EXPECT_FALSE(glyph_drawn_at(p, m, 22, 8, drawing, 20)) << "two pixels to the right";
        EXPECT_FALSE(glyph_drawn_at(p, m, 20, 10, drawing, 20)) << "two pixels down";
        EXPECT_FALSE(glyph_drawn_at(background, m, 20, 8, drawing, 20)) << "on the background alone";
        ScreenPicture blank = background;
        std::fill(blank.pixels.begin(), blank.pixels.end(), 0u);
        EXPECT_FALSE(glyph_drawn_at(blank, m, 20, 8, drawing, 20)) << "on a blank picture";
        EXPECT_FALSE(glyph_drawn_at(wrong, m, 20, 8, drawing, 20)) << c.other << " drawn in its place";
      }
}
