// The boards a skater's career tapes unlock: the selects show them, and a skater starts a run
// with the attributes of the highest one.
#include "game/engine/game/career_data.h"
#include "game/engine/game/game.h"

u8 Roster_Tapes(s32 slot) {
  return slot >= 0 && slot < CAREER_SLOTS ? CareerData.records[slot].tapes : 0;
}

bool Roster_BoardLocked(s32 slot, s32 board) {
  if (board < 0 || board >= ROSTER_BOARDS) return true;
  return static_cast<u8>(roster_row(slot).boards[board].tapes_needed) > Roster_Tapes(slot);
}

s32 Roster_UnlockedBoardLevel(s32 slot) {
  s32 level = 0;
  while (level + 1 < ROSTER_BOARDS && !Roster_BoardLocked(slot, level + 1)) ++level;
  return level;
}
