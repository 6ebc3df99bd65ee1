// The career goals that award a level's tapes: the letters S-K-A-T-E, the five goal items and the
// tape itself (its bit in the career block, its message and its sound).
#include <cstdio>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/pickups/pickups.h"
#include "game/play/script/script.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kLetterSlide = 40;
constexpr s32 kGoalItemsDone = 99;  // the count once the goal-item tape is given: no more messages

// The message texts stay in the queue by pointer: one buffer per kind, rewritten by the next one.
char goal_item_text[48];
char goal_tape_text[48];

const char* goal_item_name() { return image_string(current_level().goal_items); }

struct TapeNotice {
  const char* text;  // a format with the goal-item name for bit 1
  s32 sound;         // -1: none
};
constexpr TapeNotice kTapeNotices[CAREER_TAPES] = {
    {"HI SCORE TAPE!", 19}, {"5 %s TAPE!", 19}, {"S-K-A-T-E TAPE!", -1}, {"HIDDEN TAPE!", 159}, {"PRO SCORE TAPE!", 19},
};

}  // namespace

s32 Panel_Letter(s32 letter) {
  PanelLetterTimer = kLetterSlide;
  if (letter < 0 || letter >= PANEL_LETTERS || !Skater1) return 0;
  CPanelData& panel = Skater1->panel;
  panel.letters[letter] = 1;
  for (s32 l : panel.letters)
    if (!l) return 0;
  Panel_Tape(TAPE_LETTERS);
  return 1;
}

void Panel_GoalItem(s32) {
  if (GameMode != GAMEMODE_CAREER || !Skater1) return;
  CPanelData& panel = Skater1->panel;
  if (panel.goal_items >= kGoalItemsDone) return;
  const s32 count = ++panel.goal_items;
  if (count == 5) {
    panel.goal_items = kGoalItemsDone;
    Panel_Tape(TAPE_GOAL_ITEMS);
  } else if (count < 5) {
    std::snprintf(goal_item_text, sizeof goal_item_text, "%d OF 5 %s", count, goal_item_name());
    Mess_Message(goal_item_text, &MessageProgAnnounce[0], true, 0, 0);
  }
}

void Panel_Tape(s32 bit) {
  if (bit < 0 || bit >= CAREER_TAPES) {
    log_line("goals: tape %d is not one of the five; nothing given", bit);
    return;
  }
  Career_GiveTape(LevelIndex, bit);
  const TapeNotice& notice = kTapeNotices[bit];
  const char* text = notice.text;
  if (bit == TAPE_GOAL_ITEMS) {
    std::snprintf(goal_tape_text, sizeof goal_tape_text, notice.text, goal_item_name());
    text = goal_tape_text;
  }
  Mess_Message(text, &MessageProgPop[0], true, 0, 0);
  if (notice.sound >= 0) at::SFX_PlayX(notice.sound, 0x2000, 0);
}
