// The road's check of its texts on the screen: with ZEPT_SCREEN_CHECK=FOLDER (and a window), at
// each tick where the texts drawn change (the trace's `text=`), or the first of the two ticks
// after at which the screen shows where in video memory they were drawn (and so where the
// sprites drawn change, for the sprite check alone: sprite_check.h), every glyph the font code
// drew into that frame (or, where a loop shows a frame only once it has drawn the next, as the
// credits' does, into the frame finished before) is looked for on the displayed picture
// (video memory's display area, or the OpenGL picture scaled down to it where the native 3D
// renderer draws) with the screen reader, at the place it was drawn. A string not seen there is
// reported with its tick and place ("screen check: ..."), its picture left in FOLDER; the run's
// last line says how many strings were checked and how many were not seen.
#pragma once

#include <string>
#include <vector>

#include "runtime/debug/drawn_text.h"
#include "tools/game_run/screen_reader.h"

// Reads ZEPT_SCREEN_CHECK, ZEPT_HIDE_TEXT: a string the font code then notes as drawn but
// leaves off the screen, and ZEPT_CLIP_TEXT: one it draws inside a draw area that hides it (the
// check's own tests); false when ZEPT_SCREEN_CHECK is not set.
bool screen_check_open();
// At every tick, after the trace: `texts_changed` when the trace's texts changed at this tick,
// `frame` the texts of the last finished frame.
void screen_check_tick(u32 tick, bool texts_changed, const std::vector<DrawnText>& frame);
// "game_run: screen check: N strings at T ticks, F not seen", or "" when the check is off.
std::string screen_check_summary();

// Why a drawn string is not looked for, by rule, or null when it is: a falling text moves as it
// is drawn, a text drawn with a switch for tests turned off, ...
const char* screen_check_exempt(const DrawnText& text);
// The glyphs of string `which` of `frame` that are not on `picture` where they were drawn, their
// indices in its glyphs, each judged as the font code draws it (glyph_drawn_at). Glyphs clipped
// to nothing, outside the picture, under or over a glyph of another string of the frame (which
// of them lies on top is the ordering table's), or scaled down so far that too few pixels show
// their letter whatever renderer draws them, are not looked for. The count of glyphs looked for
// in *looked_for. A string is seen when one of the glyphs looked for is. Of a glyph that its
// draw area cuts, the part inside is judged; one of which too little of its letter lies inside
// (under a quarter) is not looked for, and goes into *clipped.
std::vector<std::size_t> glyphs_not_seen(const ScreenPicture& picture, const std::vector<DrawnText>& frame,
                                         std::size_t which, std::size_t* looked_for = nullptr,
                                         std::vector<std::size_t>* clipped = nullptr);
