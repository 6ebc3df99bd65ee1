// The twenty game actions (fourteen for skating, six for menus), their keys and gamepad
// buttons, and the six control sections of Settings.ini that hold them.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"

inline constexpr int INPUT_ACTIONS = 20;
inline constexpr int INPUT_SLOTS = 2;
inline constexpr int INPUT_PLAYERS = 2;
inline constexpr int GAMEPAD_BUTTONS = 24;
inline constexpr int KEY_SCANCODES = 512;
inline constexpr int SCANCODE_COMMA = 54;

enum InputContext : u8 { CONTEXT_SKATE = 0, CONTEXT_MENU = 1 };

struct InputAction {
  const char* name;     // Settings.ini name
  const char* display;  // the game font's spelling
  InputContext context;
  const char* keys[INPUT_SLOTS];     // default SDL key names
  const char* buttons[INPUT_SLOTS];  // default gamepad buttons (null: none)
  u8 ps1_bit;                        // the PS1 pad bit a scripted pad word sets
};
extern const InputAction input_actions[INPUT_ACTIONS];

struct GamepadButtonName {
  const char* name;
  const char* display;
};
extern const GamepadButtonName gamepad_buttons[GAMEPAD_BUTTONS];

// SDL scancodes (1-511) of player 1's keyboard and button indices (0-23) of each player's
// gamepad; -1 = unbound.
struct ControlBindings {
  s32 keys[INPUT_ACTIONS][INPUT_SLOTS];
  s32 buttons[INPUT_PLAYERS][INPUT_ACTIONS][INPUT_SLOTS];
};
ControlBindings& control_bindings();

void input_default_bindings();
// -1 for an invalid player, slot or action, and for player 2's keyboard.
int input_get_binding(int player, bool is_gamepad, int action, int slot);
// Binds one slot; a key or button already bound to another action of the same context (in the
// same binding set) gets the target slot's old value instead. Invalid calls change nothing.
void input_set_binding(int player, bool is_gamepad, int action, int slot, int value);
void input_reset_bindings(int player, bool is_gamepad);

const char* input_action_display_name(int action);
// The text of the controls screen for a key or button (one of four rotating buffers).
const char* input_binding_display_name(bool is_gamepad, int value);

int input_key_from_name(const char* name);     // -1 for empty, "None" and unknown names
int input_button_from_name(const char* name);  // -1 for empty, "None" and unknown names
// The Settings.ini name of a key ("" when it has none).
const char* input_key_name(int scancode);

// One line of a control section; false when the section is not a control section.
bool input_read_controls_entry(const char* section, const char* key, char* value);
bool input_write_controls(std::FILE* file);  // false when a write failed
