// The controller records: start-up, the per-frame update from the host's actions, clearing,
// and the vibration state.
#include "game/engine/pad/pad.h"

#include <cstring>

#include "game/engine/game/game.h"
#include "runtime/input/input.h"

namespace {

// The host action (runtime/input) that drives each button.
constexpr int kButtonAction[PAD_BUTTONS] = {7, 5, 6, 4, 8, 10, 9, 11, 2, 3, 0, 1, 14, 15, 13, 12, 16, 17, 18, 19};

constexpr int port_of(int player) { return player == 0 ? 0x00 : 0x10; }

}  // namespace

void Pad_InitAtStart() {
  for (SControl& c : Controls)
    for (int k = 0; k < 4; ++k) c.face[k] = psx_addr(&c.button[k]);
  // Leaves the face addresses written above intact, since clearing touches only the buttons,
  // word336 and analog.
  Pad_ClearAll();
  PadInitMtap(MultitapBuffer1, MultitapBuffer2);
  at::PadStartCom();
}

void Pad_Update() {
  for (u8 player = 0; player < 2; ++player)
    for (u8 motor = 0; motor < 2; ++motor) {
      // A count of 3 switches the motor off on the third update. A count of 0 is skipped, so a
      // level started with 0 updates stays until something else changes it.
      u16& countdown = Controls[player].countdown[motor];
      if (countdown != 0 && --countdown == 0) Pad_ActuatorOff(player, motor);
    }
  input_poll_vblank();
  for (int player = 0; player < 2; ++player) {
    SControl& c = Controls[player];
    c.connection = input_player_present(player) ? PAD_CONNECTED : 0;
    std::memset(c.analog, 0, sizeof c.analog);
    for (int i = 0; i < PAD_BUTTONS; ++i) Pad_Button(&c.button[i], input_action_held(player, kButtonAction[i]));
  }
}

// The pressed flag is set only on the change from up to down and survives the release, so a short
// press is still seen later. since_press is raised first and reset on a new press: after three
// updates held, frames_held is 3 and since_press is 2.
void Pad_Button(SButton* b, int down) {
  ++b->since_press;
  if (down) {
    if (!b->held) {
      b->pressed = 1;
      b->since_press = 0;
    }
    b->held = 1;
    b->frames_released = 0;
    ++b->frames_held;
  } else {
    b->held = 0;
    b->frames_held = 0;
    ++b->frames_released;
  }
}

void Pad_ClearAll() {
  Pad_ClearAllOne(0);
  Pad_ClearAllOne(1);
}

// Motor levels, countdowns and the connection word are left as they are.
void Pad_ClearAllOne(int player) {
  SControl& c = Controls[player & 1];
  Pad_Clear(&c);
  c.word336 = 0;
  std::memset(c.analog, 0, sizeof c.analog);
}

// This also forgets held, so a button still down counts as a new press at the next update.
void Pad_Clear(SControl* control) { std::memset(control->button, 0, sizeof control->button); }

// Keeps held, so a button that stays down does not trigger again.
void Pad_ClearTriggers(SControl* control) {
  for (SButton& b : control->button) b.pressed = 0;
}

// Reads the latched flags, so it keeps returning 1 until they are cleared.
int Pad_AnyButton() {
  for (const SControl& c : Controls)
    for (int i = 0; i < PAD_BUTTONS; ++i)
      if (i != PAD_OLLIE && i != PAD_PAUSE && i != PAD_ACCEPT && c.button[i].pressed) return 1;
  return 0;
}

void Pad_LockAnalog() {
  at::PadSetMainMode(0x00, 1, 3);
  at::PadSetMainMode(0x10, 1, 3);
}

void Pad_ActuatorOn(u8 player, u16 updates, u8 motor, u8 level) {
  player &= 1;
  motor &= 1;
  const int port = port_of(player);
  SControl& own = Controls[player];
  // In horse mode both players share the alignment flag of record 0.
  u8& aligned = (GameMode == GAMEMODE_HORSE ? Controls[0] : own).actuator_aligned;
  const int state = at::PadGetState(port);
  // With no controller the request is dropped and no level or countdown is stored.
  if (state == 0) return;
  if (state == 1) {
    // The pad is still being identified, so alignment has to be done again once it is known.
    aligned = 0;
    at::PadSetAct(port, own.actuator, 2);
  } else if (!aligned) {
    at::PadSetAct(port, own.actuator, 2);
    if (state == 2) aligned = 1;
    else if (state == 6 && at::PadSetActAlign(port, MotorAlignTable) != 0) aligned = 1;
  }
  // The buffer was handed to PadSetAct, so writing the level here is enough to change the motor.
  own.actuator[motor] = level;
  own.countdown[motor] = updates;
}

void Pad_ActuatorOff(u8 player, u8 motor) {
  SControl& c = Controls[player & 1];
  c.actuator[motor & 1] = 0;
  c.countdown[motor & 1] = 0;
}

void Pad_Remap() {}
void Pad_Restore() {}
