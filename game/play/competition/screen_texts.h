// The texts of the competition's screens, drawn with the text module and listed for
// Competition_ShownTexts: the marquee here, the in-game menus' judges, standings, result and
// closing screens in the front end (game/frontend/ingame/competition_screens.cpp).
#pragma once

#include "game/play/competition/competition.h"

struct CompColour {
  u8 r, g, b;
};
inline constexpr CompColour kCompTitle{182, 132, 36}, kCompGrey{122, 122, 122};
inline CompColour comp_grey(s32 level) {
  const u8 v = static_cast<u8>(level);
  return {v, v, v};
}

// A screen's frame starts: its list of shown texts is emptied.
void competition_screen_begin();
// Colour, scale and justification (0 centred, 1 left) of the texts that follow.
void competition_text_style(CompColour colour, s32 scale, u8 justify);
void competition_text_colour(CompColour colour);
void competition_text_scale(s32 scale);
// Draws a text (and lists it among the screen's shown texts).
void competition_text(s32 x, s32 y, const char* text);
// A score as the screens show it: "91.6".
void competition_score_text(s32 x, s32 y, s32 score);
