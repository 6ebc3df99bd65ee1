// The texts of the competition's screens (the in-game menus' judges, standings, result and
// closing screens, and the marquee over the camera's intro): each is drawn with the text
// module and listed, so the texts of the last screen drawn can be read back.
#include <cstdio>

#include "game/engine/text/text.h"
#include "game/play/competition/competition.h"
#include "game/play/competition/screen_texts.h"

namespace {

CompetitionText shown[COMPETITION_TEXTS];
s32 shown_count = 0;
CompColour text_colour = kCompGrey;
s32 text_scale = 256;
u8 text_justify = 0;

}  // namespace

void competition_screen_begin() { shown_count = 0; }

void competition_text_colour(CompColour colour) {
  text_colour = colour;
  Mess_SetRGB(colour.r, colour.g, colour.b, 0);
}

void competition_text_scale(s32 scale) {
  text_scale = scale;
  Mess_SetScale(scale);
}

void competition_text_style(CompColour colour, s32 scale, u8 justify) {
  competition_text_colour(colour);
  competition_text_scale(scale);
  text_justify = justify;
  Mess_SetTextJustify(justify);
}

void competition_text(s32 x, s32 y, const char* text) {
  Mess_DrawText(x, y, text, 0, 0, 256, false);
  if (shown_count == COMPETITION_TEXTS) return;
  CompetitionText& t = shown[shown_count++];
  t.x = static_cast<s16>(x);
  t.y = static_cast<s16>(y);
  t.r = text_colour.r, t.g = text_colour.g, t.b = text_colour.b;
  t.justify = text_justify;
  t.scale = text_scale;
  std::snprintf(t.text, sizeof t.text, "%s", text);
}

void competition_score_text(s32 x, s32 y, s32 score) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d", score / 10, score % 10);
  competition_text(x, y, text);
}

s32 Competition_ShownTexts(const CompetitionText** texts) {
  *texts = shown;
  return shown_count;
}
