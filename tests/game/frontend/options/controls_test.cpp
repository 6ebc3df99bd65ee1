// The Controls screen: its rows and scrolling, the device row of each player, captures (refused
// without a gamepad, timed out, ended by a key with the pad ignored until released), clearing a
// slot, what each row shows, the held-button repeat, and Settings.ini written only after a change
// and read back with the new binding.
#include <SDL_scancode.h>

#include "game/play/career/career.h"
#include "tests/game/frontend/options/options_test.h"

namespace {

// Most tests drive the screen in steps: they build a ControlsState, press pad buttons or script
// keys, call controls_input, then check the state, the sounds and the texts that controls_texts
// lays out from that state. The last two run the whole Shell_ControlsScreen from pad and key
// scripts and look at the settings file afterwards. Bindings, preference words and the sound
// record live outside the state, so the order of steps within a test matters: expect_sounds covers
// what was played since the previous check. The row numbers used throughout are table rows,
// headers included.
constexpr s32 kOllieRow = 8;  // action 4
constexpr s32 kOllie = 4;

class Controls : public OptionsTest {};

// Thirteen rows fit, so going down the window starts at row - 12: row 13 gives 1 and row 26 gives
// 14. Going up, it moves once the row passes its top, and row 4 gives 3 so that the header above
// it shows too.
TEST_F(Controls, TheFirstVisibleRowFollowsTheSelectedRow) {
  struct Step {
    s32 row, first;
  };
  // Down to the last row and on to the first, then up from the last row back to the top.
  const std::vector<Step> steps = {
      {1, 0},   {2, 0},   {4, 0},   {12, 0},  {13, 1},  {17, 5},  {19, 7},  {26, 14}, {0, 0},
      {26, 14}, {14, 14}, {13, 13}, {5, 5},   {4, 3},   {2, 2},   {1, 0},
  };
  s32 first = 0;
  for (const Step& s : steps) {
    // The previous result is passed back in because the answer depends on it: row 13 gives 1 on
    // the way down but 13 on the way up.
    first = controls_first_row(s.row, first);
    EXPECT_EQ(first, s.first) << "row " << s.row;
  }
  // Wrapping down from the last row to row 0 looks at no row before the table.
  EXPECT_EQ(controls_first_row(0, 14), 0);
}

// Rows 3 and 18 are headers, so a step from 2 lands on 4 and one from 19 lands on 17. Rows 0 and
// 26 are the two ends that wrap into each other.
TEST_F(Controls, MovesSkipTheHeadersAndWrap) {
  struct Case {
    s32 row, direction, next;
  };
  for (const Case& c : {Case{2, 1, 4}, Case{4, -1, 2}, Case{17, 1, 19}, Case{19, -1, 17}, Case{26, 1, 0},
                        Case{0, -1, 26}, Case{0, 1, 1}})
    EXPECT_EQ(controls_step_row(c.row, c.direction), c.next) << c.row << " " << c.direction;
  ControlsState s = controls_start_state(0);
  press(PAD_MENU_UP);
  controls_input(s);
  EXPECT_EQ(s.row, 26);
  press(PAD_MENU_DOWN);
  controls_input(s);
  EXPECT_EQ(s.row, 0);
  expect_sounds({SOUND_MOVE, SOUND_MOVE});
}

TEST_F(Controls, PlayerTwoStaysOnTheGamepad) {
  EXPECT_EQ(controls_start_state(0).device, 0) << "player 1 without a gamepad starts on the keyboard";
  ControlsState s = controls_start_state(1);
  EXPECT_EQ(s.device, 1);
  OptionsTexts t{};
  controls_texts(s, t);
  ASSERT_NE(t.find("KEYBOARD"), nullptr);
  EXPECT_EQ(t.find("KEYBOARD")->colour, ROW_DIMMED);
  EXPECT_EQ(t.find("GAMEPAD")->colour, ROW_SELECTED);
  EXPECT_EQ(t.find("LEFT OR RIGHT TO SWITCH DEVICE"), nullptr) << "no hint for player 2";
  press(PAD_MENU_LEFT, 1);
  controls_input(s);
  expect_sounds({});
  // Accept on the device row still plays the move sound for player 2, though the device stays 1;
  // left above is silent.
  press(PAD_ACCEPT, 1);
  controls_input(s);
  EXPECT_EQ(s.device, 1);
  expect_sounds({SOUND_MOVE});
  // Player 1 switches both ways.
  ControlsState p1 = controls_start_state(0);
  press(PAD_MENU_RIGHT);
  controls_input(p1);
  EXPECT_EQ(p1.device, 1);
  press(PAD_ACCEPT);
  controls_input(p1);
  EXPECT_EQ(p1.device, 0);
  expect_sounds({SOUND_MOVE, SOUND_MOVE});
}

TEST_F(Controls, TheSwitchRowsSetThePlayersWords) {
  ControlsState s = controls_start_state(1);
  s.row = 1;
  GPrefAutoKick[1] = 1;
  press(PAD_MENU_RIGHT, 1);
  controls_input(s);
  EXPECT_EQ(GPrefAutoKick[1], 0);
  press(PAD_ACCEPT, 1);
  controls_input(s);
  EXPECT_EQ(GPrefAutoKick[1], 1);
  s.row = 2;
  GPrefVibration[1] = 1;
  press(PAD_ACCEPT, 1);
  controls_input(s);
  EXPECT_EQ(GPrefVibration[1], 0);
  OptionsTexts t{};
  controls_texts(s, t);
  // The stored words read the other way round from what one may expect: 0 puts the brackets round
  // "on" and 1 round "off". Vibration has just gone to 0 and Autokick is back at 1.
  EXPECT_NE(t.find("vibration <on> off"), nullptr);
  EXPECT_NE(t.find("Autokick on <off>"), nullptr);
  expect_sounds({SOUND_MOVE, SOUND_MOVE, SOUND_MOVE});
}

TEST_F(Controls, AGamepadCaptureWithoutAGamepadIsRefused) {
  ControlsState s = controls_start_state(0);
  s.device = 1;
  s.row = kOllieRow;
  press(PAD_ACCEPT);
  controls_input(s);
  EXPECT_EQ(s.capture, 0);
  expect_sounds({SOUND_BACK});
}

// The step that accepts sets the full count without taking one off. CONTROLS_CAPTURE_FRAMES - 1
// further steps leave 1, and the next one ends the capture with the back sound and the binding
// untouched.
TEST_F(Controls, ACaptureWithoutInputEndsAfter300Frames) {
  ControlsState s = controls_start_state(0);
  s.row = kOllieRow;
  const s32 before = input_get_binding(0, false, kOllie, 0);
  press(PAD_ACCEPT);
  controls_input(s);
  EXPECT_EQ(s.capture, CONTROLS_CAPTURE_FRAMES);
  expect_sounds({SOUND_ACCEPT});
  for (s32 i = 0; i < CONTROLS_CAPTURE_FRAMES - 1; ++i) controls_input(s);
  EXPECT_EQ(s.capture, 1);
  expect_sounds({});
  controls_input(s);
  EXPECT_EQ(s.capture, 0);
  expect_sounds({SOUND_BACK});
  EXPECT_EQ(input_get_binding(0, false, kOllie, 0), before);
  EXPECT_FALSE(s.changed);
}

TEST_F(Controls, AKeyEndsTheCaptureAndThePadWaitsForItsRelease) {
  ControlsState s = controls_start_state(0);
  s.row = kOllieRow;
  s.slot = 1;
  // The capture is set by hand instead of through accept, so no accept sound precedes the key's.
  // Slot 1 is chosen to show that the key goes to the selected slot.
  s.capture = CONTROLS_CAPTURE_FRAMES;
  keys({{0, "Q"}});
  // The scripted key reaches the input state through Pad_Update, so it has to run before
  // controls_input looks for a key.
  Pad_Update();
  controls_input(s);
  EXPECT_EQ(input_get_binding(0, false, kOllie, 1), SDL_SCANCODE_Q);
  EXPECT_TRUE(s.latch);
  EXPECT_TRUE(s.changed);
  expect_sounds({SOUND_ACCEPT});
  // Accept still held: nothing starts.
  press(PAD_ACCEPT);
  controls_input(s);
  EXPECT_EQ(s.capture, 0);
  EXPECT_TRUE(s.latch);
  release_all();
  // This step merely drops the latch; a capture can start from the next press on. The single
  // accept sound expected at the end also proves that the latched press was silent.
  controls_input(s);
  EXPECT_FALSE(s.latch);
  press(PAD_ACCEPT);
  controls_input(s);
  EXPECT_EQ(s.capture, CONTROLS_CAPTURE_FRAMES);
  expect_sounds({SOUND_ACCEPT});
}

TEST_F(Controls, DeleteClearsABoundSlotOnly) {
  ControlsState s = controls_start_state(0);
  s.row = kOllieRow;
  keys({{0, "Delete"}});
  Pad_Update();
  controls_input(s);
  EXPECT_EQ(input_get_binding(0, false, kOllie, 0), -1);
  EXPECT_TRUE(s.changed);
  expect_sounds({SOUND_BACK});
  // Cleared by hand so that the second Delete, on a slot already at -1, can be seen to leave it
  // false.
  s.changed = false;
  input_reset_for_tests();  // Delete pressed anew
  Pad_Update();
  controls_input(s);
  EXPECT_FALSE(s.changed) << "an unbound slot stays as it is";
  expect_sounds({});
  OptionsTexts t{};
  controls_texts(s, t);
  ASSERT_NE(t.find("NONE"), nullptr);
  EXPECT_EQ(t.find("NONE")->colour, ROW_SELECTED) << "the selected slot wins over dimmed";
  EXPECT_EQ(t.find("NONE")->x, 400);
}

TEST_F(Controls, WhatTheRowsShow) {
  ControlsState s = controls_start_state(0);
  s.row = kOllieRow;
  OptionsTexts t{};
  controls_texts(s, t);
  ASSERT_NE(t.find("OLLIE"), nullptr);
  // Row y is 77 + 24 * (row - first). With first at 0, row 8 lies at 269.
  EXPECT_EQ(t.find("OLLIE")->y, 77 + 24 * kOllieRow);
  EXPECT_EQ(t.find("SKATING")->colour, ROW_HEADER_COLOUR);
  EXPECT_NE(t.find("ACCEPT TO CHANGE    DELETE OR X TO CLEAR"), nullptr);
  EXPECT_EQ(t.find("MORE")->y, 387) << "rows are hidden below only";
  // The 3 * 9 stands for the action rows 4 to 12, each with a name and two slots. With the device
  // names, switch rows, header, hint and MORE the total is 34.
  EXPECT_EQ(t.count, 1 + 2 + 1 + 1 + 3 * 9 + 1 + 1);
  // The slot's PRESS blinks on bit 16 of the countdown: 32, 300 and 15 have it clear and show the
  // text, 16 has it set and hides it. The longer prompt stays throughout. Each controls_texts call
  // starts the list afresh, so t can be reused.
  for (s32 capture : {32, 16, 300, 15}) {
    s.capture = capture;
    controls_texts(s, t);
    EXPECT_EQ(t.find("PRESS") != nullptr, (capture & 16) == 0) << capture;
    EXPECT_NE(t.find("PRESS A KEY FOR OLLIE"), nullptr);
  }
  s.capture = 0;
  s.row = 26;
  s.first = controls_first_row(26, 0);
  controls_texts(s, t);
  EXPECT_EQ(t.find("MORE")->y, 56);
  EXPECT_EQ(t.find("BACK TO OPTIONS")->colour, ROW_SELECTED);
  // Row 26 with first at 14 is the thirteenth visible row, index 12, hence y 365. MORE has moved
  // to 56, above the rows, as nothing is left below.
  EXPECT_EQ(t.find("BACK TO OPTIONS")->y, 77 + 24 * 12);
}

// A fresh press counts at once and is used up, pressed going back to 0. After that a held button
// repeats on every fourth frame past 18: 16 is too early, 20, 24 and 28 fire, 21 and 22 do not. A
// button no longer held gives nothing, even at 20.
TEST_F(Controls, TheRepeatOfAHeldButton) {
  SButton b{};
  b.pressed = 1;
  EXPECT_TRUE(Shell_ButtonRepeat(&b));
  EXPECT_EQ(b.pressed, 0);
  b.held = 1;
  for (s32 frames : {1, 16, 18, 20, 21, 22, 24, 28}) {
    b.frames_held = frames;
    EXPECT_EQ(Shell_ButtonRepeat(&b), frames > 18 && frames % 4 == 0) << frames;
  }
  b.held = 0;
  b.frames_held = 20;
  EXPECT_FALSE(Shell_ButtonRepeat(&b));
}

TEST_F(Controls, LeavingWithoutAChangeWritesNothing) {
  GControlsPlayer = 0;
  // Word 1000 is the back button, down at 6 and up at 10.
  pads({{6, "1000"}, {10, "0000"}});
  EXPECT_EQ(Shell_ControlsScreen(), MENU_BACK);
  EXPECT_FALSE(settings_written());
  EXPECT_EQ(ScreenRestoreHook, nullptr);
}

TEST_F(Controls, ARebindIsWrittenToSettingsIniAndReadBack) {
  GControlsPlayer = 0;
  // Seven downs to OLLIE, accept, then Q, then back.
  Script script;
  u32 at = 6;
  // Row 3 is a header and is skipped, so seven downs go 1, 2, 4, 5, 6, 7, 8 and end on kOllieRow.
  taps(script, at, "0040", 7);
  taps(script, at, "4000");
  // Q must come after accept has opened the capture. The 32 added next puts back well after Q's
  // release at key + 4, when the capture is over and the pad is listened to again.
  const u32 key = at + 12;
  at += 32;
  taps(script, at, "1000");
  keys({{key, "Q"}, {key + 4, ""}});
  pads(script);
  EXPECT_EQ(Shell_ControlsScreen(), MENU_BACK);
  ASSERT_TRUE(settings_written());
  // The defaults wipe the new binding from memory, so Q can be found below only if settings_read
  // brought it in from the file.
  input_default_bindings();
  settings_use_path(settings_file_.c_str());
  settings_read();
  EXPECT_EQ(input_get_binding(0, false, kOllie, 0), SDL_SCANCODE_Q);
  // The rebind touches two actions, so the file has to carry both: Q on OLLIE and SPACE on action
  // 8.
  EXPECT_EQ(input_get_binding(0, false, 8, 0), SDL_SCANCODE_SPACE) << "SPIN LEFT takes OLLIE's old key";
}

}  // namespace
