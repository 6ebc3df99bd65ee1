#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/frame_state.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "runtime/log/log.h"
#include "tests/support/psx_test_memory.h"

namespace {

const int OLLIE = 4, PAUSE = 13, MENU_ACCEPT = 18;

// Scripted inputs are read once per run; each test starts them anew.
struct Input : testing::Test {
  void SetUp() override {
    unsetenv("ZEPT_KEYS");
    unsetenv("ZEPT_INPUT");
    unsetenv("ZEPT_NOGAMEPAD");
    input_default_bindings();
    input_reset_for_tests();
  }
  void TearDown() override {
    unsetenv("ZEPT_KEYS");
    unsetenv("ZEPT_INPUT");
  }
  static void poll_at(u32 vblank) {
    vblank_counter = vblank;
    input_poll_vblank();
  }
};

std::string held_keys(const char* script, u32 vblank) {
  u8 held[KEY_SCANCODES] = {};
  scripted_keys_at(script, vblank, held);
  std::string names;
  for (int k = 0; k < KEY_SCANCODES; ++k)
    if (held[k]) names += std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(k))) + " ";
  return names;
}

TEST_F(Input, ScriptedKeysFollowTheVerticalBlankCount) {
  const char* script = "60:Space,90:,120:Left+Space";
  struct At {
    u32 vblank;
    const char* keys;
  } table[] = {{0, ""}, {59, ""}, {60, "Space "}, {89, "Space "}, {90, ""}, {119, ""}, {120, "Space Left "}, {5000, "Space Left "}};
  for (const At& at : table) EXPECT_EQ(held_keys(script, at.vblank), at.keys) << at.vblank;
  EXPECT_EQ(held_keys("10:Comma+NoSuchKey+Keypad 2", 10), ", Keypad 2 ");
  EXPECT_EQ(held_keys("10:A,Space,30:B", 40), "A ") << "the walk stops at an item without a colon";
  EXPECT_EQ(held_keys("50:A,20:B", 40), "") << "the walk stops at a larger count";
  EXPECT_EQ(held_keys("50:A,20:B", 60), "B ");

  // Through the poll, the scripted keys play player 1's bindings.
  setenv("ZEPT_KEYS", script, 1);
  poll_at(59);
  EXPECT_EQ(input_action_held(0, OLLIE), 0);
  poll_at(60);
  EXPECT_EQ(input_action_held(0, OLLIE), 1);
  EXPECT_EQ(input_action_held(0, MENU_ACCEPT), 1);
  EXPECT_EQ(input_first_new_press(0, false), SDL_SCANCODE_SPACE);
  poll_at(61);
  EXPECT_EQ(input_first_new_press(0, false), -1) << "held, not newly pressed";
  EXPECT_EQ(input_action_held(1, OLLIE), 0) << "the keyboard plays player 1 only";
  poll_at(90);
  EXPECT_EQ(input_action_held(0, OLLIE), 0);
}

TEST_F(Input, KeyboardReachesEveryAction) {
  std::string script;
  for (int a = 0; a < INPUT_ACTIONS; ++a) {
    // Action a's first default key alone, at vertical blank 10 a.
    script += std::to_string(10 * (a + 1)) + ":" + input_key_name(input_get_binding(0, false, a, 0)) + ",";
  }
  script += "1000:Return";
  setenv("ZEPT_KEYS", script.c_str(), 1);
  for (int a = 0; a < INPUT_ACTIONS; ++a) {
    poll_at(10 * (a + 1));
    EXPECT_EQ(input_action_held(0, a), 1) << input_actions[a].name;
  }
  poll_at(1000);
  EXPECT_EQ(input_action_held(0, MENU_ACCEPT), 1);
  EXPECT_EQ(input_action_held(0, 20), 0);
  EXPECT_EQ(input_action_held(2, OLLIE), 0);
}

// A held Alt hides the real keyboard's Return; the script's keys come after that.
TEST_F(Input, AltHidesTheKeyboardsReturnBeforeTheScriptedKeys) {
  struct Case {
    std::vector<SDL_Scancode> real;
    const char* script;
    bool return_seen;
  } cases[] = {
      {{SDL_SCANCODE_RETURN}, nullptr, true},
      {{SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN}, nullptr, false},
      {{SDL_SCANCODE_RETURN, SDL_SCANCODE_RALT}, "0:Space", false},
      {{SDL_SCANCODE_RETURN}, "0:Left Alt", true},   // a scripted Alt hides no real Return
      {{SDL_SCANCODE_LALT}, "0:Return", true},       // nor a scripted one
      {{}, "0:Left Alt+Return", true},
  };
  for (const Case& c : cases) {
    u8 held[KEY_SCANCODES] = {};
    for (SDL_Scancode k : c.real) held[k] = 1;
    keys_seen_by_game(held, c.script, 10);
    EXPECT_EQ(held[SDL_SCANCODE_RETURN] != 0, c.return_seen) << (c.script ? c.script : "(no script)");
  }
}

TEST_F(Input, TraceNamesPlayerOnesActionsWhenTheyChange) {
  setenv("ZEPT_KEYS", "1:Space,3:Space+Return,5:", 1);
  trace_enabled = 1;
  testing::internal::CaptureStderr();
  for (u32 vblank = 1; vblank <= 6; ++vblank) poll_at(vblank);
  std::string log = testing::internal::GetCapturedStderr();
  trace_enabled = 0;
  EXPECT_EQ(log,
            "player 1 at vblank 1: Ollie MenuAccept\n"
            "player 1 at vblank 5: -\n")
      << "Space is Ollie and Menu Accept; Return adds nothing new";
}

TEST_F(Input, ScriptedPadWordHoldsPs1Buttons) {
  ScriptedPadEntry entries[4];
  EXPECT_EQ(scripted_pad_parse("100:4000,130:0,x:1,200:8", entries, 4), 2);
  EXPECT_EQ(scripted_pad_parse("1:1,2:2,3:4,4:8,5:10", entries, 4), 4);
  setenv("ZEPT_INPUT", "100:4000,130:0", 1);
  struct At {
    u32 vblank;
    int held;
  } table[] = {{99, 0}, {100, 1}, {129, 1}, {130, 0}};
  for (const At& at : table) {
    poll_at(at.vblank);
    EXPECT_EQ(input_action_held(0, OLLIE), at.held) << at.vblank;
    EXPECT_EQ(input_action_held(0, MENU_ACCEPT), at.held) << at.vblank;
    EXPECT_EQ(input_action_held(0, PAUSE), 0);
  }
  EXPECT_EQ(input_action_held(1, OLLIE), 0);
  EXPECT_FALSE(input_player_present(1)) << "a script without player 2's words plugs in no second pad";
}

// "count:word:word2" scripts player 2 too: its word holds over entries that give only player 1's,
// and its pad is plugged in from the first entry that gives one; "count:word:-" pulls it out
// until an entry gives its word again.
TEST_F(Input, ScriptedPadWordsOfBothPlayers) {
  ScriptedPadEntry entries[8];
  ASSERT_EQ(scripted_pad_parse("10:4000:0008,20:0,30:0:4000,40:1:,50:2", entries, 8), 3)
      << "an entry with an empty second word ends the script";
  EXPECT_EQ(entries[0].buttons2, 0x0008);
  EXPECT_TRUE(entries[0].sets_pad2);
  EXPECT_FALSE(entries[1].sets_pad2);
  ASSERT_EQ(scripted_pad_parse("10:0:4000,20:8:-,30:0", entries, 8), 3);
  EXPECT_TRUE(entries[1].unplugs_pad2);
  EXPECT_FALSE(entries[1].sets_pad2);
  EXPECT_EQ(entries[1].buttons, 0x0008);
  EXPECT_EQ(entries[2].vblank, 30u) << "the entry after an unplugging one is read";
  setenv("ZEPT_INPUT", "10:0,20:0:4000,30:0008,40:0:0,50:4000:-,55:0,60:0:4000", 1);
  struct At {
    u32 vblank;
    bool present;
    int ollie1, ollie2, pause1;
  } table[] = {{15, false, 0, 0, 0}, {20, true, 0, 1, 0}, {35, true, 0, 1, 1}, {40, true, 0, 0, 0},
               {50, false, 1, 0, 0}, {55, false, 0, 0, 0}, {60, true, 0, 1, 0}};
  for (const At& at : table) {
    poll_at(at.vblank);
    EXPECT_EQ(input_player_present(1), at.present) << at.vblank;
    EXPECT_EQ(input_action_held(0, OLLIE), at.ollie1) << at.vblank;
    EXPECT_EQ(input_action_held(1, OLLIE), at.ollie2) << at.vblank;
    EXPECT_EQ(input_action_held(0, PAUSE), at.pause1) << at.vblank;
    EXPECT_EQ(input_action_held(1, PAUSE), 0) << at.vblank;
  }
}

// Gamepads: SDL virtual game controllers, read through the XInput-shaped host call.
struct VirtualPad {
  int instance = -1;
  SDL_Joystick* joystick = nullptr;
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
    if (joystick) instance = SDL_JoystickInstanceID(joystick);
    // A virtual controller's triggers span the whole axis: at rest they are at its bottom.
    for (int axis : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      if (joystick) SDL_JoystickSetVirtualAxis(joystick, axis, -32768);
  }
  void detach() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  ~VirtualPad() {
    if (joystick) detach();
  }
  // Presses (or releases) button index 0-23 of the game's table.
  void set(int button, bool down) {
    static const int buttons[16] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, -1,
        SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    static const struct {
      int axis, value;
    } sticks[8] = {{SDL_CONTROLLER_AXIS_LEFTY, -32768},  {SDL_CONTROLLER_AXIS_LEFTY, 32767},
                   {SDL_CONTROLLER_AXIS_LEFTX, -32768},  {SDL_CONTROLLER_AXIS_LEFTX, 32767},
                   {SDL_CONTROLLER_AXIS_RIGHTY, -32768}, {SDL_CONTROLLER_AXIS_RIGHTY, 32767},
                   {SDL_CONTROLLER_AXIS_RIGHTX, -32768}, {SDL_CONTROLLER_AXIS_RIGHTX, 32767}};
    if (button == 6 || button == 7)
      SDL_JoystickSetVirtualAxis(joystick, button == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                 static_cast<Sint16>(down ? 32767 : -32768));
    else if (button < 16)
      SDL_JoystickSetVirtualButton(joystick, buttons[button], down ? 1 : 0);
    else
      SDL_JoystickSetVirtualAxis(joystick, sticks[button - 16].axis, static_cast<Sint16>(down ? sticks[button - 16].value : 0));
  }
};

// SDL's virtual pads stand for real ones only where SDL reads the pads: the Windows program reads
// them through XInput, which nothing in a test process can feed.
#if defined(_WIN32)
constexpr bool kVirtualPadsReachTheGame = false;
#else
constexpr bool kVirtualPadsReachTheGame = true;
#endif
constexpr const char* kNoVirtualPads = "the Windows program reads pads through XInput, not SDL's virtual pads";

TEST_F(Input, TwoGamepadsPlayTheirOwnPlayers) {
  if (!kVirtualPadsReachTheGame) GTEST_SKIP() << kNoVirtualPads;
  VirtualPad one, two;  // input has started (and with it the game controllers)
  ASSERT_TRUE(one.joystick && two.joystick) << SDL_GetError();
  poll_at(2);
  ASSERT_TRUE(input_gamepad_present(0));
  ASSERT_TRUE(input_player_present(1));
  // Every button of the table arrives as its own index, on its own player's pad.
  for (int b = 0; b < GAMEPAD_BUTTONS; ++b) {
    one.set(b, true);
    poll_at(3);
    EXPECT_EQ(input_first_new_press(0, true), b) << gamepad_buttons[b].name;
    EXPECT_EQ(input_first_new_press(1, true), -1);
    one.set(b, false);
    poll_at(4);
  }
  // Both players reach all twenty actions through their default first buttons.
  for (int player = 0; player < 2; ++player) {
    VirtualPad& pad = player ? two : one;
    for (int a = 0; a < INPUT_ACTIONS; ++a) {
      int button = input_get_binding(player, true, a, 0);
      pad.set(button, true);
      poll_at(5);
      EXPECT_EQ(input_action_held(player, a), 1) << "player " << player + 1 << " " << input_actions[a].name;
      EXPECT_EQ(input_action_held(1 - player, a), 0) << "player " << player + 1 << " " << input_actions[a].name;
      pad.set(button, false);
      poll_at(6);
      EXPECT_EQ(input_action_held(player, a), 0) << "player " << player + 1 << " " << input_actions[a].name;
    }
  }
  two.set(2, true);  // X clears on player 2's pad
  poll_at(7);
  EXPECT_TRUE(input_clear_requested(1));
  EXPECT_FALSE(input_clear_requested(0));
  two.set(2, false);

  // The first pad goes: the second one becomes player 1, and player 2 has none.
  testing::internal::CaptureStderr();
  one.detach();
  poll_at(8);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("gamepad 0 disconnected"), std::string::npos) << log;
  EXPECT_EQ(input_player_pad(0), 1);
  EXPECT_FALSE(input_player_present(1));
  two.set(0, true);
  poll_at(9);
  EXPECT_EQ(input_action_held(0, OLLIE), 1);
  two.set(0, false);

  // A pad plugged in later is found when a free index asks again (every 120th poll).
  VirtualPad three;
  int polls = 0;
  while (!input_player_present(1) && polls < 200) {
    poll_at(10);
    ++polls;
  }
  EXPECT_TRUE(input_player_present(1));
  EXPECT_LE(polls, 121);
}

TEST(GamepadWord, TriggersAndSticksHaveTheirThresholds) {
  struct Case {
    HostGamepadState state;
    u32 word;
  } cases[] = {
      {{HOST_PAD_A | HOST_PAD_DPAD_RIGHT | HOST_PAD_BACK, 0, 0, 0, 0, 0, 0}, 1u << 0 | 1u << 15 | 1u << 8},
      {{0, 30, 31, 0, 0, 0, 0}, 1u << 7},
      {{0, 255, 0, 0, 0, 0, 0}, 1u << 6},
      {{0, 0, 0, 16000, -16000, 0, 0}, 0},
      {{0, 0, 0, 16001, -16001, 0, 0}, 1u << 19 | 1u << 17},
      {{0, 0, 0, -32768, 32767, -20000, 20000}, 1u << 18 | 1u << 16 | 1u << 22 | 1u << 20},
      {{0, 0, 0, 0, 0, 20000, -20000}, 1u << 23 | 1u << 21},
  };
  for (const Case& c : cases) EXPECT_EQ(gamepad_button_word(c.state), c.word);
}

TEST_F(Input, PadRecordsShowDigitalPads) {
  const u32 one = 0x80100000, two = 0x80100040;
  psx_test_clear(one, 0x80);
  pad_library_reset();
  pad_tick();
  PadInitMtap(psx_ptr<u8>(one), psx_ptr<u8>(two));
  for (u32 i = 0; i < 34; ++i) ASSERT_EQ(psx_ref<u8>(one + i), 0xFF);
  EXPECT_EQ(psx_ref<u8>(one + 34), 0) << "34 bytes";
  pad_tick();
  EXPECT_EQ(psx_ref<u8>(one + 1), 0xFF) << "nothing before polling starts";
  EXPECT_EQ(PadStartCom(), 1);
  const u8 present[8] = {0x00, 0x41, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(std::memcmp(psx_ptr<u8>(one), present, 8), 0);
  EXPECT_EQ(psx_ref<u8>(two), 0xFF);
  EXPECT_EQ(psx_ref<u8>(two + 1), 0x00) << "no second pad";
  if (!kVirtualPadsReachTheGame) {
    pad_library_reset();
    GTEST_SKIP() << kNoVirtualPads;
  }
  VirtualPad a, b;
  poll_at(1);
  pad_tick();
  EXPECT_EQ(std::memcmp(psx_ptr<u8>(two), present, 8), 0);
  pad_library_reset();
}

TEST_F(Input, NoGamepadSwitchLeavesPadsOut) {
  setenv("ZEPT_NOGAMEPAD", "1", 1);
  input_reset_for_tests();
  VirtualPad pad;
  pad.set(0, true);
  poll_at(1);
  EXPECT_FALSE(input_gamepad_present(0));
  EXPECT_EQ(input_action_held(0, OLLIE), 0);
  unsetenv("ZEPT_NOGAMEPAD");
}

}  // namespace
