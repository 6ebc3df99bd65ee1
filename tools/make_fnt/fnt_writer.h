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

// The character whose letter glyph i of a synthetic font of `count` glyphs draws, as the game's
// fonts map characters to glyphs: a font of 14 glyphs or fewer holds the digits and ':', a
// larger one the letters, digits and signs ('?' for a glyph no character maps to).
char fnt_glyph_char(std::uint32_t glyph, std::uint32_t count);

// The synthetic game's lettered font of `glyphs` glyphs, the test font's palette: every glyph
// `width` halfwords (3: 12 pixels) wide, 12 high with an ascent of 11 and an advance of 12,
// drawing the letter of fnt_glyph_char (tools/make_fnt/letter_shapes.h) in colour
// FNT_LETTER_COLOUR, each of its pixels a square of 2 x 2, from row 1 (10 rows standing on the
// baseline) and centred across, on colour 0. Its letters stay whole at any scale of one half and
// up: a glyph drawn smaller than its bitmap loses rows and columns of texels, but never both
// texels of one pixel of its letter (the credits draw at 255, a row short: the row lost lies in
// the glyph's middle).
inline constexpr std::uint32_t FNT_LETTER_WIDTH = 3, FNT_LETTER_HEIGHT = 12, FNT_LETTER_ASCENT = 11;
inline constexpr std::uint32_t FNT_LETTER_TOP = 1;
inline constexpr std::uint8_t FNT_LETTER_COLOUR = 15;
FntSpec fnt_letter_font(std::uint32_t glyphs, std::uint32_t width = FNT_LETTER_WIDTH);

// The synthetic game's in-game font ("INGAME1.FNT"): the lettered font of 49 glyphs, each glyph
// FNT_INGAME_WIDTH halfwords (16 pixels) wide with its letter centred, the advance as the
// lettered font's. The game makes a font's space 2.8 times glyph 0's width: 11 pixels here,
// near a letter's advance, as the texts that stand labels over columns with spaces want (the
// standings' "1         2         3" over columns 60 pixels apart at scale 120); the lettered
// font's 8 would pull them to the left. Its glyphs overlap by two pixels as the game draws them
// (gap 2), where both are clear: the next letter starts past the glyph's right edge.
inline constexpr std::uint32_t FNT_INGAME_WIDTH = 4;
FntSpec fnt_ingame_font();

// The synthetic game's fonts: "TIME.FNT" (14 glyphs), "SCORE.FNT" (10), "INGAME1.FNT" (49, the
// in-game font), "FRONT.FNT" (49) and "CREDITS.FNT" (60), all lettered alike. Empty for another
// name.
std::string fnt_game_font(const std::string& name);
// The glyphs of the font a font slot of the game holds, by the slot's name ("ingame1.fnt", any
// case) and glyph count: the in-game font, or the lettered font of that many glyphs (every other
// font of the disc is one).
FntSpec fnt_slot_font(const std::string& slot_name, std::uint32_t glyphs);
