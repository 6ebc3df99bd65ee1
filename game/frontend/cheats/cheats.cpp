// Cheat recognition: the first of the eight buttons pressed on pad 1 goes into the hash, and a
// hash that completes a sequence changes that sequence's switch.
#include "game/frontend/cheats/cheats.h"

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"

namespace {

void apply(CheatAction action) {
  switch (action) {
    case CheatAction::slow_motion: SlowMotion = SlowMotion ? 0 : 1; break;
    case CheatAction::max_stats: GCheatMaxStats = GCheatMaxStats ? 0 : 1; break;
    case CheatAction::big_head: GCheatBigHead = GCheatBigHead ? 0 : 1; break;
    case CheatAction::levels: GLevelsUnlocked = GLevelsUnlocked ? 0 : 1; break;
    case CheatAction::skip_to_restart: GCheatSkipToRestart = GCheatSkipToRestart ? 0 : 1; break;
    case CheatAction::all_tapes: GCheatAllTapes = 1; break;
    // The two overrides share one variable: entering the 13 sequence while 10 is set switches to
    // 13, and only repeating the active one returns to 0.
    case CheatAction::skater_10: GCheatSkaterOverride = GCheatSkaterOverride == 10 ? 0 : 10; break;
    case CheatAction::skater_13: GCheatSkaterOverride = GCheatSkaterOverride == 13 ? 0 : 13; break;
  }
}

}  // namespace

void frug(u32 value) {
  const u32 h = cheat_mix(GCheatHash, value);
  GCheatHash = h;
  // cheat_sequence_hash leaves this addition out, so the sequences match as stored only while it
  // is 0.
  GCheatHash = GCheatHash + u32(arccos(h));
}

s32 Shell_DoCheatProcessing() {
  const SButton* b = Controls[0].button;
  u32 i = 0;
  while (i < CHEAT_BUTTONS && !b[kCheatButtons[i]].pressed) ++i;
  // Returning before the comparison keeps a completed hash from flipping its switch again on every
  // later frame without a press.
  if (i == CHEAT_BUTTONS) return 0;
  frug(kCheatButtonValues[i]);
  // The stored hashes start from 0, so GCheatHash must be 0 before a sequence's first press;
  // neither this function nor frug clears it.
  for (const CheatSequence& s : kCheatSequences)
    if (GCheatHash == cheat_sequence_hash(s)) {
      apply(s.action);
      return 1;
    }
  return 0;
}
