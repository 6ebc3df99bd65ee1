// Gamepads in XInput's shape: up to four pads by user index, each read as one state record.
// Windows reads them through XInput itself; elsewhere SDL's game controllers stand behind the
// same call.
#pragma once

#include "runtime/core/types.h"

inline constexpr u32 HOST_GAMEPADS = 4;

// XINPUT_GAMEPAD button masks.
enum : u16 {
  HOST_PAD_DPAD_UP = 0x0001, HOST_PAD_DPAD_DOWN = 0x0002, HOST_PAD_DPAD_LEFT = 0x0004,
  HOST_PAD_DPAD_RIGHT = 0x0008, HOST_PAD_START = 0x0010, HOST_PAD_BACK = 0x0020,
  HOST_PAD_LEFT_THUMB = 0x0040, HOST_PAD_RIGHT_THUMB = 0x0080, HOST_PAD_LEFT_SHOULDER = 0x0100,
  HOST_PAD_RIGHT_SHOULDER = 0x0200, HOST_PAD_A = 0x1000, HOST_PAD_B = 0x2000, HOST_PAD_X = 0x4000,
  HOST_PAD_Y = 0x8000,
};

// XINPUT_GAMEPAD: triggers 0-255, sticks -32768..32767 with up as positive Y.
struct HostGamepadState {
  u16 buttons;
  u8 left_trigger, right_trigger;
  s16 thumb_lx, thumb_ly, thumb_rx, thumb_ry;
};

// Starts the gamepad service; the name it is known by in the log, or null when there is none.
const char* host_gamepads_open();
// XInputGetState for one user index: false when no pad is connected there.
bool host_gamepad_state(u32 user, HostGamepadState* state);
