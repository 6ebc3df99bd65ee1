/*
 * Serialises font specs and makes the synthetic fonts to feed it. fnt_build writes a count, 16
 * bytes of measures per glyph, 16 palette colours and then the bitmaps, and fnt_bitmap_offset
 * repeats that layout arithmetic, so the two must change together. fnt_letter_font takes the test
 * font's palette and replaces its glyphs with letters chosen by fnt_glyph_char. The functions that
 * take a file or slot name pick among these fonts.
 */
#include "tools/make_fnt/fnt_writer.h"

#include "tools/make_fnt/letter_shapes.h"

namespace {

void put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& b, std::uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A unit of width is four 4-bit pixels, or two bytes; the total is rounded up to 4, so width 1 and
// height 7 take 16 bytes, not 14.
std::uint32_t bitmap_bytes(const FntGlyphSpec& g) { return (g.width * g.height * 2 + 3) & ~3u; }

}  // namespace

// A glyph index past the last one gives the end of the file.
std::uint32_t fnt_bitmap_offset(const FntSpec& font, std::uint32_t glyph) {
  std::uint32_t at = 4 + 16 * static_cast<std::uint32_t>(font.glyphs.size()) + 32;
  for (std::uint32_t i = 0; i < glyph && i < font.glyphs.size(); ++i) at += bitmap_bytes(font.glyphs[i]);
  return at;
}

// A count of zero or more is written as given, while the glyphs written stay those of the font; a
// negative one means their real number.
std::string fnt_build(const FntSpec& font, std::int64_t count) {
  std::string b;
  put32(b, count >= 0 ? static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(font.glyphs.size()));
  for (const FntGlyphSpec& g : font.glyphs) {
    put32(b, g.width);
    put32(b, g.height);
    put32(b, g.ascent);
    put32(b, g.advance);
  }
  for (std::uint16_t c : font.palette) put16(b, c);
  for (const FntGlyphSpec& g : font.glyphs) {
    const std::size_t start = b.size();
    const std::uint32_t columns = 4 * g.width;
    for (std::uint32_t y = 0; y < g.height; ++y)
      for (std::uint32_t x = 0; x < g.width; ++x) {
        std::uint32_t h = 0;
        for (std::uint32_t k = 0; k < 4; ++k) {
          const std::size_t i = static_cast<std::size_t>(y) * columns + 4 * x + k;
          // The leftmost pixel goes in the lowest four bits: 1, 2, 3, 4 becomes 0x4321. Pixels
          // absent from the spec count as 0.
          h |= (i < g.pixels.size() ? g.pixels[i] & 0xF : 0u) << (4 * k);
        }
        put16(b, h);
      }
    b.resize(start + bitmap_bytes(g), '\0');
  }
  return b;
}

char fnt_glyph_char(std::uint32_t glyph, std::uint32_t count) {
  if (count <= 14) return glyph < 10 ? static_cast<char>('0' + glyph) : glyph == 10 ? ':' : '?';
  if (glyph < 26) return static_cast<char>('A' + glyph);
  if (glyph < 36) return static_cast<char>('0' + glyph - 26);
  // Glyph 36 is the apostrophe of a font of fewer than 45 glyphs; a larger one has its apostrophe
  // at 44, and its glyph 36, which every character without a glyph of its own is drawn with, is '?'.
  if (glyph == 36) return count < 45 ? '\'' : '?';
  constexpr char kSigns[] = "'!:.,-%+'#\"&@";
  // The terminator is left out of the range: glyph 48 is '@', and from 49 on the result is '?'.
  return glyph - 36 < sizeof kSigns - 1 ? kSigns[glyph - 36] : '?';
}

FntSpec fnt_test_font(std::uint32_t glyphs) {
  FntSpec f;
  // Multiplying by 0x421 copies one 5-bit level into all three channels: entry 15 is 0xFBDE, a
  // light grey.
  for (std::uint32_t i = 0; i < 16; ++i) f.palette[i] = static_cast<std::uint16_t>(i == 0 ? 0 : 0x8000 | (i * 2) * 0x421);
  for (std::uint32_t i = 0; i < glyphs; ++i) {
    FntGlyphSpec g;
    g.width = (i % 3) * 2 + 1;
    g.height = 7 + i % 4;
    g.ascent = 6;
    g.advance = 4 * g.width + 1;
    const std::uint32_t columns = 4 * g.width;
    g.pixels.resize(static_cast<std::size_t>(columns) * g.height);
    for (std::uint32_t y = 0; y < g.height; ++y)
      for (std::uint32_t x = 0; x < columns; ++x) {
        const bool edge = x == 0 || y == 0 || x + 1 == columns || y + 1 == g.height;
        // The inside colour runs from 2 to 15, so it fits four bits and differs from the edge.
        g.pixels[static_cast<std::size_t>(y) * columns + x] = static_cast<std::uint8_t>(edge ? 1 : 2 + i % 14);
      }
    f.glyphs.push_back(g);
  }
  return f;
}

FntSpec fnt_letter_font(std::uint32_t glyphs, std::uint32_t width) {
  FntSpec f = fnt_test_font(glyphs);
  for (std::uint32_t i = 0; i < glyphs; ++i) {
    FntGlyphSpec& g = f.glyphs[i];
    g.width = width, g.height = FNT_LETTER_HEIGHT, g.ascent = FNT_LETTER_ASCENT;
    // The advance ignores width, so a wider bitmap does not spread the letters.
    g.advance = 4 * FNT_LETTER_WIDTH;
    g.pixels = letter_pixels(fnt_glyph_char(i, glyphs), 4 * g.width, g.height, FNT_LETTER_TOP, 2, 2);
    for (std::uint8_t& p : g.pixels) p = static_cast<std::uint8_t>(p ? FNT_LETTER_COLOUR : 0);
  }
  return f;
}

FntSpec fnt_ingame_font() { return fnt_letter_font(49, FNT_INGAME_WIDTH); }

// Names must match in upper case exactly, and an unknown one gives an empty string.
std::string fnt_game_font(const std::string& name) {
  if (name == "TIME.FNT") return fnt_build(fnt_letter_font(14));
  if (name == "SCORE.FNT") return fnt_build(fnt_letter_font(10));
  if (name == "INGAME1.FNT") return fnt_build(fnt_ingame_font());
  if (name == "FRONT.FNT") return fnt_build(fnt_letter_font(49));
  if (name == "CREDITS.FNT") return fnt_build(fnt_letter_font(60));
  return {};
}

// Here case does not matter, and the in-game font ignores the glyph count asked for.
FntSpec fnt_slot_font(const std::string& slot_name, std::uint32_t glyphs) {
  std::string upper = slot_name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper == "INGAME1.FNT" ? fnt_ingame_font() : fnt_letter_font(glyphs);
}
