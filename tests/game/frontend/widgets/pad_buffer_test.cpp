// The pad buffer: one press per hold, at most eight waiting, one pad or both, and the one-player
// switch.
#include <gtest/gtest.h>

#include "game/engine/pad/pad.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/frontend/frontend_test.h"

namespace {

// Tests write the pads' held flags, call the buffer's update once per simulated frame and take
// presses out with getPress, which gives 0 when none wait. A press is stored only when the buffer
// is armed, and an update that sees no direction held arms it again. The flags live in the global
// Controls, so SetUp clears them and tests release them between presses.
class PadBuffers : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    std::memset(Controls, 0, sizeof(SControl) * 2);
  }
  static PadBuffer* make(s32 player) {
    return PadBuffer_PadBuffer(static_cast<PadBuffer*>(CClass_New(sizeof(PadBuffer))), player);
  }
  static void hold(int pad, int button, bool down) { Controls[pad].button[button].held = down ? 1 : 0; }
  static void release_all() {
    for (int pad = 0; pad < 2; ++pad)
      for (int b : {PAD_MENU_LEFT, PAD_MENU_RIGHT, PAD_MENU_UP, PAD_MENU_DOWN}) hold(pad, b, false);
  }
};

TEST_F(PadBuffers, AHeldDirectionIsOnePressUntilEveryDirectionIsReleased) {
  PadBuffer* p = make(0);
  hold(0, PAD_MENU_DOWN, true);
  for (int frame = 0; frame < 30; ++frame) PadBuffer_update(p);
  EXPECT_EQ(PadBuffer_getPress(p), PRESS_DOWN);
  EXPECT_EQ(PadBuffer_getPress(p), 0u);
  // Another direction while the first is held is not a new press.
  hold(0, PAD_MENU_UP, true);
  PadBuffer_update(p);
  EXPECT_EQ(PadBuffer_getPress(p), 0u);
  release_all();
  PadBuffer_update(p);  // re-arms
  hold(0, PAD_MENU_LEFT, true);
  hold(0, PAD_MENU_RIGHT, true);
  PadBuffer_update(p);
  EXPECT_EQ(PadBuffer_getPress(p), PRESS_RIGHT);  // the later test wins
  vdelete<VTABLE_AT_FRONT_END>(p);
}

TEST_F(PadBuffers, EightPressesWaitAtMostAndComeOutInOrder) {
  PadBuffer* p = make(0);
  const int buttons[4] = {PAD_MENU_LEFT, PAD_MENU_RIGHT, PAD_MENU_UP, PAD_MENU_DOWN};
  // The update after each release is what lets the next press count. Of the 11 presses the last
  // three find the buffer full and are dropped, leaving the first eight.
  for (int i = 0; i < 11; ++i) {
    hold(0, buttons[i % 4], true);
    PadBuffer_update(p);
    release_all();
    PadBuffer_update(p);
  }
  EXPECT_EQ(p->count, 8);
  // Press codes run from 1 to 4 in the order of the buttons array, so the eight read 1, 2, 3, 4,
  // 1, 2, 3, 4.
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(PadBuffer_getPress(p), i % 4 + 1) << i;
  EXPECT_EQ(PadBuffer_getPress(p), 0u);
  PadBuffer_reset(p);
  EXPECT_EQ(p->read, 0);
  EXPECT_EQ(p->write, 0);
  vdelete<VTABLE_AT_FRONT_END>(p);
}

TEST_F(PadBuffers, PlayerMinusOneReadsBothPadsAndTheOnePlayerSwitchReadsPadOne) {
  struct Case {
    s32 players_set, player;
    int pad;
    u32 press;
  };
  // With two players set, player 0 ignores pad 1 and player 1 reads it; with one set, player 1
  // reads pad 0 instead.
  const Case cases[] = {{2, -1, 1, PRESS_UP}, {2, 2, 0, PRESS_UP}, {2, 0, 1, 0},
                        {2, 1, 1, PRESS_UP}, {1, 1, 1, 0},        {1, 1, 0, PRESS_UP}};
  for (const Case& c : cases) {
    Shell_SetPlayers(c.players_set);
    PadBuffer* p = make(c.player);
    hold(c.pad, PAD_MENU_UP, true);
    PadBuffer_update(p);
    EXPECT_EQ(PadBuffer_getPress(p), c.press) << c.players_set << " " << c.player << " " << c.pad;
    release_all();
    vdelete<VTABLE_AT_FRONT_END>(p);
  }
  Shell_SetPlayers(2);
  // Making a buffer lets go of its pads' directions.
  hold(1, PAD_MENU_DOWN, true);
  PadBuffer* both = make(-1);
  EXPECT_EQ(Controls[1].button[PAD_MENU_DOWN].held, 0);
  vdelete<VTABLE_AT_FRONT_END>(both);
}

}  // namespace
