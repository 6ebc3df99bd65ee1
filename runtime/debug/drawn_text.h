// The texts the game's font code drew, frame by frame, for a run's trace of what the player
// sees and its check of the screen (tools/game_run). The text module notes each string it draws,
// with the display buffer it draws into, where its primitives start, the font and colour, and
// then each glyph's quadrilateral; a frame is finished once drawing moves to the other buffer,
// or starts again at the front of the same one. Nothing is kept unless a program asks for it,
// and nothing of it feeds back into the game.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"

// Set by the program that wants the texts; off, a note costs one test.
extern bool drawn_text_recording;

// How a string is drawn.
struct DrawnTextStyle {
  char font[16];   // the .fnt font's slot name, or "Fontsmll" for the small sprite font
  s32 glyphs;      // the .fnt font's glyph count (0 for the sprite font)
  u32 colour;      // r | g << 8 | b << 16 of the text colour at its start
  u16 scale;       // 256 = 1.0
  bool falling;    // a falling-text effect moves its characters
  bool panel;      // handed to the panel's list rather than the ordering table
  s16 shadow = 0;  // how far down and right the darkening copy lies (0: none)
  bool additive = false;  // the letters added to what lies under their darkening copies
};

// One glyph's quadrilateral on the screen and its index in the font (a frame of the sprite font).
struct DrawnGlyph {
  s16 left, top, right, bottom;
  s32 index;
};

struct DrawnText {
  u32 buffer;  // the display buffer drawn into
  std::string text;
  DrawnTextStyle style;
  std::vector<DrawnGlyph> glyphs;
};

// A string drawn into the frame being built in `buffer` (the PS1 address of the display
// buffer), its primitives starting at `primitives`: at most DRAWN_TEXT_MAX characters of it
// are kept.
inline constexpr u32 DRAWN_TEXT_MAX = 128;
void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style);
inline void drawn_text_note(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style) {
  if (drawn_text_recording) drawn_text_note_slow(buffer, primitives, text, style);
}
// A glyph of the string noted last.
void drawn_text_glyph_slow(const DrawnGlyph& glyph);
inline void drawn_text_glyph(const DrawnGlyph& glyph) {
  if (drawn_text_recording) drawn_text_glyph_slow(glyph);
}

// For the test of a screen check: a string the font code notes as drawn but leaves off the
// screen (null: none).
extern const char* drawn_text_hidden;
bool drawn_text_hides(const char* text);

// The strings of the last finished frame, in the order they were drawn. `building` is the
// buffer the game builds into now: the frame of any other buffer is finished.
const std::vector<DrawnText>& drawn_text_last_frame(u32 building);

// For tests: forget every note.
void drawn_text_forget();
