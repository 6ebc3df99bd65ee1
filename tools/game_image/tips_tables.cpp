// The trick tips' table of the synthetic executable: the tips' kinds as the game orders them
// (general tips 0, 8 and 11 to 25; situational ones of kind 1 or 2), made-up texts of one to
// three lines, and the two headers.
#include <cstdio>

#include "game/play/tips/tips.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr u32 kKinds[TRICK_TIPS] = {0, 2, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void seed_tips() {
  for (u32 tip = 0; tip < TRICK_TIPS; ++tip) {
    STrickTip& t = TrickTipTable[tip];
    t.kind = kKinds[tip];
    t.word4 = tip == 20 || tip == 23 ? 1 : 2;
    // Tips 4 and 23 have one and two lines; the others three.
    const u32 lines = tip == 4 ? 1 : tip == 23 ? 2 : 3;
    for (u32 k = 0; k < 3; ++k) {
      char text[24];
      std::snprintf(text, sizeof text, "TIP %u LINE %u", tip, k + 1);
      t.lines[k] = k < lines ? synthetic_string(text) : 0;
    }
  }
  TrickTipHeaderFirst = synthetic_string("TIP: ");
  TrickTipHeaderSecond = synthetic_string("REMEMBER: ");
}

}  // namespace

GAME_IMAGE_SEED("tips", seed_tips);
