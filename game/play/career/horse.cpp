// The HORSE game's state and letters, and two small routines of the end-of-run screens: the
// statistics lines' start and whether the run is a career competition.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"

namespace {

// Resets the HORSE game's state, draws both players' partly revealed words, places the statistics
// lines and tests for a career competition. The shown word is built from the career block's copy,
// not the live preference, so a changed preference shows only after Options_SetPreferences.
constexpr s32 kStatStart = -220, kStatStep = 30, kScreenWidth = 512;

struct HorsePlayerText {
  const char* title;
  s32 x;
  u8 r, g, b;
};
constexpr HorsePlayerText kHorsePlayers[2] = {{"PLAYER 1", 86, 80, 80, 128}, {"PLAYER 2", 426, 128, 80, 80}};
constexpr s32 kTitleY = 32, kWordY = 48;

}  // namespace

void Horse_Reset() {
  GHorseSoundDone = 0;
  HorseTurn = 0;
  GHorsePhase = 0;
  GHorseTarget = 0;
  HorseStartMenu = 0;
  GHorseStartIndex = 0;
  GHorseLetters[0] = GHorseLetters[1] = 0;
  GHorseEditCursor = 0;
  HorseGameStarted = 0;
  HorseTurnLock = 1;
}
PSX_C(0x800162bc, "Horse_Reset", Horse_Reset);

void Horse_ShownWord(s32 letters, char* out) {
  // The clamp keeps the text and its ending zero within a buffer of HORSE_WORD_MAX + 1 characters.
  const s32 length = std::clamp(CareerData.horse_length, 0, HORSE_WORD_MAX);
  const s32 got = std::clamp(letters, 0, length);
  s32 i = 0;
  // With the word HORSE, length 5 and two letters, this gives HO and the next loop completes
  // HO---.
  for (; i < got && CareerData.horse_word[i]; ++i) out[i] = CareerData.horse_word[i];
  for (; i < length; ++i) out[i] = '-';
  out[i] = 0;
}

void Horse_DisplayWords(const s32* letters) {
  Mess_SetScale(256);
  Mess_SetTextJustify(TEXT_CENTRE);
  for (s32 p = 0; p < 2; ++p) {
    char shown[HORSE_WORD_MAX + 1];
    Horse_ShownWord(letters[p], shown);
    const HorsePlayerText& t = kHorsePlayers[p];
    Mess_SetRGB(t.r, t.g, t.b, 0);
    Mess_DrawPanelText(t.x, kTitleY, t.title, 0, 0, 256);
    Mess_DrawPanelText(t.x, kWordY, shown, 0, 0, 256);
  }
}

void InitStatsSwisch() {
  for (s32 i = 0; i < STAT_LINES; ++i) {
    // Left positions run from -220 to -10 and right ones from 732 to 522, so each starts beyond
    // its screen edge.
    GStatLeftX[i] = kStatStart + kStatStep * i;
    GStatRightX[i] = kScreenWidth - (kStatStart + kStatStep * i);
  }
}

s32 InCompetition() { return current_level().competition != 0 && GameMode == GAMEMODE_CAREER ? 1 : 0; }
