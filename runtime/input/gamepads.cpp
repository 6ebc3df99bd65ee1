// The four pads in XInput's shape, their button words and the pads given to the two players.
#include "runtime/core/env.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input_state.h"
#include "runtime/log/log.h"

u32 gamepad_button_word(const HostGamepadState& s) {
  // Indices 6 and 7 are absent because the triggers are analogue values; they and the stick
  // directions are added after the loop.
  static const struct {
    u16 mask;
    u8 button;
  } masks[] = {
      {HOST_PAD_A, 0},          {HOST_PAD_B, 1},           {HOST_PAD_X, 2},
      {HOST_PAD_Y, 3},          {HOST_PAD_LEFT_SHOULDER, 4}, {HOST_PAD_RIGHT_SHOULDER, 5},
      {HOST_PAD_BACK, 8},       {HOST_PAD_START, 9},       {HOST_PAD_LEFT_THUMB, 10},
      {HOST_PAD_RIGHT_THUMB, 11}, {HOST_PAD_DPAD_UP, 12},  {HOST_PAD_DPAD_DOWN, 13},
      {HOST_PAD_DPAD_LEFT, 14}, {HOST_PAD_DPAD_RIGHT, 15},
  };
  constexpr int DEAD_ZONE = 16000, TRIGGER = 30;
  u32 word = 0;
  for (const auto& m : masks)
    if (s.buttons & m.mask) word |= 1u << m.button;
  if (s.left_trigger > TRIGGER) word |= 1u << 6;
  if (s.right_trigger > TRIGGER) word |= 1u << 7;
  // The two axes of a stick are tested separately, so a diagonal sets two bits: thumb_ly 20000
  // with thumb_lx -20000 gives bits 16 and 18, 0x50000.
  if (s.thumb_ly > DEAD_ZONE) word |= 1u << 16;
  if (s.thumb_ly < -DEAD_ZONE) word |= 1u << 17;
  if (s.thumb_lx < -DEAD_ZONE) word |= 1u << 18;
  if (s.thumb_lx > DEAD_ZONE) word |= 1u << 19;
  if (s.thumb_ry > DEAD_ZONE) word |= 1u << 20;
  if (s.thumb_ry < -DEAD_ZONE) word |= 1u << 21;
  if (s.thumb_rx < -DEAD_ZONE) word |= 1u << 22;
  if (s.thumb_rx > DEAD_ZONE) word |= 1u << 23;
  return word;
}

void input_open_gamepads() {
  input.gamepad_service = host_gamepads_open();
  if (input.gamepad_service) log_line("gamepads: %s", input.gamepad_service);
  else log_line("gamepads: XInput not available");
}

void input_poll_gamepads() {
  if (input.ignore_gamepads < 0) input.ignore_gamepads = env_number_on("ZEPT_NOGAMEPAD") ? 1 : 0;
  for (GamepadRecord& pad : input.pads) {
    // Done for all pads before the skips below, so a press lasts one poll even on a pad that is
    // not read this time.
    pad.previous = pad.held;
    pad.pressed = 0;
  }
  if (input.gamepad_service && !input.ignore_gamepads) {
    for (u32 i = 0; i < HOST_GAMEPADS; ++i) {
      GamepadRecord& pad = input.pads[i];
      // After a failed query a pad sits out 120 polls and is asked again on the 121st. A zeroed
      // record has retry 0, so it is asked at once.
      if (!pad.connected && pad.retry-- > 0) continue;
      HostGamepadState state;
      if (!host_gamepad_state(i, &state)) {
        if (pad.connected) log_line("gamepad %u disconnected", i);
        pad.connected = false;
        pad.retry = 120;
        pad.held = 0;
        continue;
      }
      if (!pad.connected) log_line("gamepad %u connected", i);
      pad.connected = true;
      pad.held = gamepad_button_word(state);
      // Held 0b011 after previous 0b001 gives 0b010. A pad that has just connected has previous 0,
      // so buttons already down count as pressed.
      pad.pressed = pad.held & ~pad.previous;
    }
  }
  // Pads are handed out afresh at each poll, lowest index first. With pads 1 and 3 connected the
  // players get 1 and 3; once pad 0 connects they get 0 and 1.
  input.player_pads[0] = input.player_pads[1] = -1;
  for (int i = 0, player = 0; i < static_cast<int>(HOST_GAMEPADS) && player < INPUT_PLAYERS; ++i)
    if (input.pads[i].connected) input.player_pads[player++] = i;
}

int input_player_pad(int player) { return player >= 0 && player < INPUT_PLAYERS ? input.player_pads[player] : -1; }
