// Cheat sequences: each one's effect on its switch, the first of two buttons pressed together,
// the hash the hidden-skater unlock sees after every press, and L1 in the pause menu.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/skater/skater.h"
#include "tests/game/engine/engine_test.h"

namespace {

class Cheats : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memset(Controls, 0, sizeof(SControl) * 2);
    GCheatHash = 0;
    SlowMotion = GCheatMaxStats = GCheatBigHead = GLevelsUnlocked = GCheatSkipToRestart = 0;
    GCheatAllTapes = GCheatSkaterOverride = 0;
  }
  // The sequence's presses, one a frame; the result of the last.
  static s32 enter(const CheatSequence& s) {
    GCheatHash = 0;
    s32 changed = 0;
    for (u8 p : s.presses) {
      Controls[0].button[kCheatButtons[p]].pressed = 1;
      changed = Shell_DoCheatProcessing();
      Controls[0].button[kCheatButtons[p]].pressed = 0;
    }
    return changed;
  }
};

TEST_F(Cheats, EachSequenceChangesItsSwitch) {
  // Each sequence's hash worked out by hand from the buttons' values: per press h = h ^ value,
  // turned left by one bit, times 0x9e3779b1 (modulo 2^32).
  struct Row {
    CheatAction action;
    s32* flag;
    s32 first, second;  // after entering it once and twice
    u32 hash;
  };
  const Row rows[] = {
      {CheatAction::slow_motion, &SlowMotion, 1, 0, 0xe0d1d74au},
      {CheatAction::max_stats, &GCheatMaxStats, 1, 0, 0xe83d09c6u},
      {CheatAction::big_head, &GCheatBigHead, 1, 0, 0xc9f61bfau},
      {CheatAction::levels, &GLevelsUnlocked, 1, 0, 0x325a2759u},
      {CheatAction::skip_to_restart, &GCheatSkipToRestart, 1, 0, 0xd8dca020u},
      {CheatAction::all_tapes, &GCheatAllTapes, 1, 1, 0xcbd53b18u},
      {CheatAction::skater_10, &GCheatSkaterOverride, 10, 0, 0xca3b1533u},
      {CheatAction::skater_13, &GCheatSkaterOverride, 13, 0, 0x40b399dfu},
  };
  for (const Row& r : rows) {
    const CheatSequence& s = kCheatSequences[u32(r.action)];
    ASSERT_EQ(s.action, r.action);
    EXPECT_EQ(cheat_sequence_hash(s), r.hash) << int(r.action);
    GCheatHash = 0;
    for (u8 p : s.presses) frug(kCheatButtonValues[p]);
    EXPECT_EQ(GCheatHash, r.hash) << int(r.action);
    EXPECT_EQ(enter(s), 1);
    EXPECT_EQ(*r.flag, r.first) << int(r.action);
    EXPECT_EQ(enter(s), 1);
    EXPECT_EQ(*r.flag, r.second) << int(r.action);
  }
  // The two skater values replace each other.
  enter(kCheatSequences[u32(CheatAction::skater_10)]);
  enter(kCheatSequences[u32(CheatAction::skater_13)]);
  EXPECT_EQ(GCheatSkaterOverride, 13);
  enter(kCheatSequences[u32(CheatAction::skater_10)]);
  EXPECT_EQ(GCheatSkaterOverride, 10);
  // The stored values are all different.
  for (u32 a = 0; a < CHEATS; ++a)
    for (u32 b = a + 1; b < CHEATS; ++b)
      EXPECT_NE(cheat_sequence_hash(kCheatSequences[a]), cheat_sequence_hash(kCheatSequences[b]));
}

// Two buttons of one frame count as the earlier; the hidden skater's sequence, and only it,
// copies the hidden profile into the skater's roster row at its last press.
TEST_F(Cheats, TwoButtonsInOneFrameCountAsTheEarlierAndTheHiddenSkatersSequenceUnlocksIt) {
  Controls[0].button[PAD_OLLIE].pressed = 1;
  Controls[0].button[PAD_RIGHT].pressed = 1;
  EXPECT_EQ(Shell_DoCheatProcessing(), 0);
  EXPECT_EQ(GCheatHash, 0xc38567e5u) << "right: 0xa54ff53a turned left is 0x4a9fea75, times 0x9e3779b1";
  std::memset(Controls, 0, sizeof(SControl));
  EXPECT_EQ(Shell_DoCheatProcessing(), 0) << "nothing pressed";
  EXPECT_EQ(GCheatHash, cheat_mix(0, kCheatButtonValues[CHEAT_RIGHT]));

  std::memset(&HiddenSkaterProfile, 0x5A, sizeof HiddenSkaterProfile);
  SRosterRecord& row = Roster[HIDDEN_SKATER_ROW];
  std::memset(&row, 0, sizeof row);
  enter(kCheatSequences[0]);
  EXPECT_NE(std::memcmp(&row, &HiddenSkaterProfile, sizeof row), 0) << "another cheat's sequence";
  // The hash after each press of the hidden skater's sequence, worked out by hand.
  GCheatHash = 0;
  std::vector<u32> seen;
  for (u8 p : kHiddenSkaterSequence.presses) {
    Controls[0].button[kCheatButtons[p]].pressed = 1;
    Shell_DoCheatProcessing();
    Controls[0].button[kCheatButtons[p]].pressed = 0;
    seen.push_back(GCheatHash);
  }
  ASSERT_EQ(seen.size(), size_t(CHEAT_PRESSES));
  EXPECT_EQ(seen, (std::vector<u32>{0xd4ae6349u, 0x4e30b147u, 0x12d3d0bau, 0xf28c9b82u, 0xcdf90a70u, 0xd29db275u,
                                     0x709dc509u, 0x4cd505d9u}));
  EXPECT_EQ(kHiddenSkaterCode, 0x4cd505d9u);
  EXPECT_EQ(std::memcmp(&row, &HiddenSkaterProfile, sizeof row), 0);
}

TEST_F(Cheats, InThePauseMenuL1EntersCheatsAndReleasingItStartsAnew) {
  NumPlayers = 1;
  Controls[0].connection = PAD_CONNECTED;
  Front_CreateMenus();
  Front_BuildPauseMenu();
  PausedStatus = PAUSED_MENU;
  GamePaused = 1;
  const CheatSequence& s = kCheatSequences[u32(CheatAction::skip_to_restart)];
  Controls[0].button[PAD_SPIN_LEFT].held = 1;
  for (u32 i = 0; i < CHEAT_PRESSES; ++i) {
    if (i == 4) {  // L1 let go half way: the hash starts again
      Controls[0].button[PAD_SPIN_LEFT].held = 0;
      Front_Update();
      EXPECT_EQ(GCheatHash, 0u);
      Controls[0].button[PAD_SPIN_LEFT].held = 1;
    }
    Controls[0].button[kCheatButtons[s.presses[i]]].pressed = 1;
    Front_Update();
  }
  EXPECT_EQ(GCheatSkipToRestart, 0);
  EXPECT_EQ(GCheatWobble, 0);
  Controls[0].button[PAD_SPIN_LEFT].held = 0;
  Front_Update();
  Controls[0].button[PAD_SPIN_LEFT].held = 1;
  for (u8 p : s.presses) {
    Controls[0].button[kCheatButtons[p]].pressed = 1;
    Front_Update();
  }
  EXPECT_EQ(GCheatSkipToRestart, 1);
  EXPECT_EQ(GCheatWobble, 32);
  EXPECT_EQ(PausedStatus, PAUSED_MENU);
  // The pause menu shows "skip to restart" once L1 is let go.
  Controls[0].button[PAD_SPIN_LEFT].held = 0;
  Front_Update();
  EXPECT_TRUE(CMenu_IsEntryOn(Front_Menu(GPauseMenu), Front_Text(TEXT_SKIP_TO_RESTART)));
}

}  // namespace
