// The controller records driven by scripted input: presses, holds and releases, clearing,
// the buttons Pad_AnyButton ignores, vibration countdowns and a missing second pad.
#include "game/engine/pad/pad.h"

#include <cstdlib>

#include "runtime/core/frame_state.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/engine/engine_test.h"

namespace {

// Scripted pad words hold PS1 pad bits (runtime/input): 0x4000 X (Ollie and Accept), 0x0008
// START (Pause), 0x8000 square (Flip).

class Pad : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("ZEPT_NOGAMEPAD", "1", 1);
    input_default_bindings();
    Pad_InitAtStart();
  }
  void TearDown() override {
    // Environment variables belong to the process, so a script left set here would carry over into
    // later tests of the same run.
    unsetenv("ZEPT_INPUT");
    unsetenv("ZEPT_NOGAMEPAD");
    input_reset_for_tests();
    EngineTest::TearDown();
  }
  // The script holds from the given blanks on; each update reads the word of its blank.
  static void script(const char* text) {
    // Overwriting is on, so a second script in one test replaces the first. The reset comes after
    // the variable is set, so that input starts afresh with the new text in place.
    setenv("ZEPT_INPUT", text, 1);
    input_reset_for_tests();
  }
  static void update_at(u32 vblank) {
    // The counter is set first because the update reads the script at the current blank; a test
    // can therefore jump over blanks.
    vblank_counter = vblank;
    Pad_Update();
  }
  // Gives a reference into the live record, so a test that keeps it sees the values change with
  // later updates.
  static const SButton& p1(int button) { return Controls[0].button[button]; }
};

TEST_F(Pad, AHeldButtonCountsItsUpdates) {
  script("10:4000,13:0");
  for (u32 v : {10u, 11u, 12u}) update_at(v);
  const SButton& b = p1(PAD_OLLIE);
  EXPECT_EQ(b.held, 1);
  EXPECT_EQ(b.pressed, 1);
  EXPECT_EQ(b.frames_held, 3);
  EXPECT_EQ(b.frames_released, 0);
  // since_press is 0 on the update that sees the press, so blanks 10, 11 and 12 give 0, 1 and 2,
  // one less than frames_held.
  EXPECT_EQ(b.since_press, 2);
  update_at(13);
  EXPECT_EQ(b.held, 0);
  EXPECT_EQ(b.pressed, 1) << "only clearing takes the press away";
  EXPECT_EQ(b.frames_held, 0);
  EXPECT_EQ(b.frames_released, 1);
  EXPECT_EQ(b.since_press, 3);
  Pad_ClearTriggers(&Controls[0]);
  EXPECT_EQ(b.pressed, 0);
  EXPECT_EQ(b.frames_released, 1);
}

TEST_F(Pad, APressBetweenTwoUpdatesIsNotSeen) {
  script("11:4000,12:0");
  // X is down at blank 11 alone, so both updates read 0 and count as two released ones.
  update_at(10);
  update_at(12);
  EXPECT_EQ(p1(PAD_OLLIE).pressed, 0);
  EXPECT_EQ(p1(PAD_OLLIE).frames_released, 2);
}

TEST_F(Pad, PressingAgainAtOnceStartsANewPress) {
  script("10:4000,11:0,12:4000");
  update_at(10);
  update_at(11);
  // Without this the press from blank 10 would still be set, and the check after blank 12 would
  // pass without a new press.
  Pad_ClearTriggers(&Controls[0]);
  update_at(12);
  EXPECT_EQ(p1(PAD_OLLIE).pressed, 1);
  EXPECT_EQ(p1(PAD_OLLIE).since_press, 0);
  EXPECT_EQ(p1(PAD_OLLIE).frames_held, 1);
}

TEST_F(Pad, AnyButtonLeavesOutOllieStartAndAccept) {
  // X drives both Ollie and Accept; START is Pause.
  script("10:4008,11:0,12:8000");
  update_at(10);
  EXPECT_EQ(p1(PAD_OLLIE).pressed, 1);
  EXPECT_EQ(p1(PAD_ACCEPT).pressed, 1);
  EXPECT_EQ(p1(PAD_PAUSE).pressed, 1);
  EXPECT_EQ(Pad_AnyButton(), 0);
  // The presses of blank 10 are still set, as nothing cleared them, so the answer turns to 1
  // because of square alone.
  update_at(12);
  EXPECT_EQ(p1(PAD_FLIP).pressed, 1);  // square
  EXPECT_EQ(Pad_AnyButton(), 1);
}

TEST_F(Pad, ClearingOnePlayerKeepsItsConnection) {
  script("10:4000");
  update_at(10);
  EXPECT_EQ(Controls[0].connection, PAD_CONNECTED);
  Controls[0].word336 = 7;
  Pad_ClearAllOne(0);
  EXPECT_EQ(p1(PAD_OLLIE).held, 0);
  EXPECT_EQ(p1(PAD_OLLIE).frames_held, 0);
  EXPECT_EQ(Controls[0].word336, 0);
  EXPECT_EQ(Controls[0].connection, PAD_CONNECTED);
}

TEST_F(Pad, TheSecondPlayerWithoutAControllerHasNothingPressed) {
  script("10:4000");
  update_at(10);
  EXPECT_EQ(Controls[1].connection, 0);
  for (const SButton& b : Controls[1].button) EXPECT_EQ(b.held, 0);
}

TEST_F(Pad, VibrationCountsDownByUpdates) {
  // The arguments are pad, countdown, motor and strength: motor 0 runs at 200 for one update,
  // motor 1 at 90 with no end.
  Pad_ActuatorOn(0, 1, 0, 200);
  Pad_ActuatorOn(0, 0, 1, 90);
  EXPECT_EQ(Controls[0].actuator[0], 200);
  EXPECT_EQ(Controls[0].actuator_aligned, 1) << "the host's pads report state 6 and align";
  update_at(1);
  EXPECT_EQ(Controls[0].actuator[0], 0) << "a countdown of 1 ends on the next update";
  EXPECT_EQ(Controls[0].actuator[1], 90) << "a countdown of 0 leaves the motor on";
  update_at(2);
  EXPECT_EQ(Controls[0].actuator[1], 90);
  Pad_ActuatorOff(0, 1);
  EXPECT_EQ(Controls[0].actuator[1], 0);
}

TEST_F(Pad, FacePointersPointIntoTheirOwnRecord) {
  for (const SControl& c : Controls)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.face[k], psx_addr(&c.button[k]));
}

}  // namespace
