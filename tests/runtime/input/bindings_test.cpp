#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "runtime/input/control_bindings.h"

namespace {

struct Bindings : testing::Test {
  void SetUp() override { input_default_bindings(); }
};

int key(const char* name) { return SDL_GetScancodeFromName(name); }

TEST_F(Bindings, BindingAKeyTakenInTheSameContextSwapsIt) {
  const int ollie = 4, grab = 6, menu_accept = 18;
  ASSERT_EQ(input_get_binding(0, false, ollie, 0), key("Space"));
  ASSERT_EQ(input_get_binding(0, false, menu_accept, 1), key("Space"));
  input_set_binding(0, false, grab, 0, key("Space"));
  EXPECT_EQ(input_get_binding(0, false, grab, 0), key("Space"));
  EXPECT_EQ(input_get_binding(0, false, ollie, 0), key("L")) << "Grab's old key moves to Ollie";
  EXPECT_EQ(input_get_binding(0, false, menu_accept, 1), key("Space")) << "the Menu context keeps its own";
  // A gamepad swap stays within that player's pad.
  input_set_binding(1, true, grab, 0, 0);  // A, which is Ollie's
  EXPECT_EQ(input_get_binding(1, true, ollie, 0), 1);
  EXPECT_EQ(input_get_binding(0, true, ollie, 0), 0);
  // Unbinding swaps nothing.
  input_set_binding(0, false, grab, 0, -1);
  EXPECT_EQ(input_get_binding(0, false, grab, 0), -1);
  EXPECT_EQ(input_get_binding(0, false, ollie, 0), key("L"));
  input_reset_bindings(0, false);
  EXPECT_EQ(input_get_binding(0, false, ollie, 0), key("Space"));
  EXPECT_EQ(input_get_binding(1, true, ollie, 0), 1) << "the keyboard's reset leaves the pads";
}

TEST_F(Bindings, InvalidCallsChangeNothing) {
  struct Call {
    int player;
    bool pad;
    int action, slot, value;
  } calls[] = {
      {1, false, 4, 0, 30}, {2, true, 4, 0, 1},  {0, false, 20, 0, 30}, {0, false, 4, 2, 30},
      {0, false, 4, 0, 512}, {0, false, 4, 0, 0}, {0, true, 4, 0, 24},   {0, true, 4, 0, -2},
  };
  ControlBindings before = control_bindings();
  for (const Call& c : calls) input_set_binding(c.player, c.pad, c.action, c.slot, c.value);
  EXPECT_EQ(input_get_binding(1, false, 4, 0), -1);
  EXPECT_EQ(input_get_binding(0, false, 4, 2), -1);
  EXPECT_EQ(input_get_binding(0, false, 20, 0), -1);
  EXPECT_EQ(std::memcmp(&before, &control_bindings(), sizeof before), 0);
}

TEST_F(Bindings, NamesAndDisplayNames) {
  EXPECT_EQ(input_key_from_name("comma"), 54);
  EXPECT_EQ(input_key_from_name("NONE"), -1);
  EXPECT_EQ(input_key_from_name(""), -1);
  EXPECT_EQ(input_key_from_name("keypad 2"), key("Keypad 2"));
  EXPECT_EQ(input_button_from_name("dpadleft"), 14);
  EXPECT_EQ(input_button_from_name("None"), -1);
  EXPECT_EQ(input_button_from_name("Z"), -1);
  EXPECT_STREQ(input_key_name(54), "Comma");
  EXPECT_STREQ(input_key_name(0), "");
  struct Shown {
    bool pad;
    int value;
    const char* text;
  } shown[] = {
      {false, key("Keypad 2"), "NUM 2"}, {false, key("Left Shift"), "L SHIFT"}, {false, key("/"), "SLASH"},
      {false, key("Right Ctrl"), "R CTRL"}, {false, key("Keypad *"), "NUM STAR"}, {false, key("Left"), "LEFT"},
      {false, 54, "COMMA"},  {false, 0, "KEY 0"}, {false, 600, "KEY 600"}, {false, -1, ""},
      {true, 10, "LS PRESS"}, {true, 24, ""}, {true, -1, ""},
  };
  for (const Shown& s : shown) EXPECT_STREQ(input_binding_display_name(s.pad, s.value), s.text) << s.value;
  // Four buffers in turn: the first text is still intact after three more.
  const char* first = input_binding_display_name(true, 0);
  input_binding_display_name(true, 1);
  input_binding_display_name(true, 2);
  input_binding_display_name(true, 3);
  EXPECT_STREQ(first, "A");
  EXPECT_STREQ(input_action_display_name(10), "TAP SPIN LEFT");
}

}  // namespace
