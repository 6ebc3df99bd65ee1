// The screen reader of the roads on pictures built for it: known texts of the synthetic fonts
// drawn as the game draws them (the letters in the text's colour, the rest of each glyph letting
// the background through) at known places on a busy background, some partly covered.
#include "tools/game_run/screen_reader.h"

#include <gtest/gtest.h>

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
