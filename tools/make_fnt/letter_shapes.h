// The synthetic game's letter shapes: every character its texts use, drawn 5 x 5, so that a
// glyph of the synthetic fonts shows a letter a person (and tools/game_run's screen reader) can
// read. Small letters have the capitals' shapes, as the game's fonts map them; a character
// without a shape of its own has the shape of '?'.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t LETTER_COLUMNS = 5, LETTER_ROWS = 5;

// The characters of the small sprite font's frames ("Fontsmll", 6 x 8 pixels each, the letter
// from the second row), frame by frame as the game's character table maps them.
inline constexpr char SMALL_FONT_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,?!-0123456789";
inline constexpr std::uint32_t SMALL_FONT_WIDTH = 6, SMALL_FONT_HEIGHT = 8, SMALL_FONT_TOP = 1;

// The characters of the built-in sprite font's frames ("Font", 12 x 12 pixels each, the letter's
// pixels 2 x 2 from the second row), frame by frame as the game's character table maps them: the
// accented capitals have their letter's shape, the unknown character and the two frames no
// character maps to the shape of '?' (the string is split where "??=" would read as a trigraph).
inline constexpr char SPRITE_FONT_CHARS[] = "_+%AOUABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?A!EEO'.-?" "?=";
inline constexpr std::uint32_t SPRITE_FONT_WIDTH = 12, SPRITE_FONT_HEIGHT = 12, SPRITE_FONT_TOP = 1;

// Whether the pixel at column x, row y of the shape of `c` is set.
bool letter_set(char c, std::uint32_t x, std::uint32_t y);

// The shape of `c` drawn into a box of `width` x `height` pixels (row by row, 1 where set), each
// of its pixels `block_x` x `block_y` pixels, from row `top` and centred across the box.
std::vector<std::uint8_t> letter_pixels(char c, std::uint32_t width, std::uint32_t height, std::uint32_t top,
                                        std::uint32_t block_x = 1, std::uint32_t block_y = 1);
