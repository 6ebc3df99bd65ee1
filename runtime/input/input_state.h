// The state the input sources share inside this module.
#pragma once

#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"

struct GamepadRecord {
  bool connected;
  s32 retry;     // polls until a missing pad is asked again
  u32 held;      // bits 0-23
  u32 previous;  // held at the poll before
  u32 pressed;   // newly pressed in the last poll
};

inline constexpr int SCRIPTED_PAD_MAX = 256;

struct InputState {
  bool initialised;
  const char* gamepad_service;  // null: no gamepads
  int ignore_gamepads;          // ZEPT_NOGAMEPAD; -1 until read
  GamepadRecord pads[HOST_GAMEPADS];
  s32 player_pads[INPUT_PLAYERS];
  u8 keys_held[KEY_SCANCODES];
  u8 keys_pressed[KEY_SCANCODES];
  bool scripts_read;
  const char* scripted_keys;  // ZEPT_KEYS as read, or null
  ScriptedPadEntry scripted_pad[SCRIPTED_PAD_MAX];
  int scripted_pad_count;
  u16 scripted_word[INPUT_PLAYERS];
  bool scripted_pad2;  // player 2's scripted pad is plugged in
  u32 traced_mask;  // player 1's actions in the last trace line
  bool traced_any;
};
extern InputState input;

void input_open_gamepads();
