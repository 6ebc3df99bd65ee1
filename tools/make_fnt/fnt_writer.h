// Writer of the game's .fnt bitmap fonts (little-endian): u32 N; N glyph headers of 16 bytes
// {u32 width in video-memory halfwords (4 pixels each), u32 height, u32 ascent, u32 advance};
// 16 u16 palette colours; then the N bitmaps in glyph order, width x height halfwords each
// (rows top to bottom, four 4-bit palette indices per halfword, the leftmost in the low bits),
// each padded to a multiple of 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FntGlyphSpec {
  std::uint32_t width = 1;    // halfwords
  std::uint32_t height = 8;
  std::uint32_t ascent = 6;
  std::uint32_t advance = 5;
  std::vector<std::uint8_t> pixels;  // 4 x width x height palette indices, row by row
};

struct FntSpec {
  std::vector<FntGlyphSpec> glyphs;
  std::array<std::uint16_t, 16> palette{};
};

// The file's bytes; `count` replaces the glyph count when it is not -1 (a damaged font).
std::string fnt_build(const FntSpec& font, std::int64_t count = -1);
// The file offset of glyph i's bitmap.
std::uint32_t fnt_bitmap_offset(const FntSpec& font, std::uint32_t glyph);

// A synthetic font of `glyphs` glyphs: glyph i is (i % 3) x 2 + 1 halfwords wide (odd widths),
// 7 + i % 4 pixels high with an ascent of 6 and an advance of 4 x width + 1; its pixels outline
// the glyph in colour 1 and fill it with colour 2 + i % 14. The palette is a grey ramp with
// colour 0 transparent black.
FntSpec fnt_test_font(std::uint32_t glyphs);

// The synthetic game's fonts: "TIME.FNT" (14 glyphs), "SCORE.FNT" (10), "INGAME1.FNT" (49) and
// "FRONT.FNT" (40). Empty for another name.
std::string fnt_game_font(const std::string& name);
