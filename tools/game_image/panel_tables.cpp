// The heads-up display's data: the five letter texts and the letter column's resting x.
#include <cstring>

#include "game/play/panel/panel.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_panel() {
  const char* const letters[PANEL_LETTERS] = {"S", "K", "A", "T", "E"};
  for (s32 i = 0; i < PANEL_LETTERS; ++i) {
    std::memset(PanelLetterText[i], 0, sizeof PanelLetterText[i]);
    std::strcpy(PanelLetterText[i], letters[i]);
  }
  PanelLetterX = 522;
}

}  // namespace

GAME_IMAGE_SEED("panel", seed_panel);
