// The game's two controller records, one per player, that every game module reads its controls
// from: 20 buttons with press edges and hold and release counts, a connection word and the
// vibration state. Filled once per game frame (and in every front-end wait loop) from the host's
// input actions.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct SButton {
  u8 held;               // +0 1 while the button is down
  u8 pressed;            // +1 set when a press begins; cleared only by Pad_ClearTriggers / Pad_Clear
  u8 pad2[2];
  s32 frames_held;       // +4
  s32 frames_released;   // +8
  s32 since_press;       // +12 updates since the last press began
};
ZEPT_OFFSET(SButton, frames_held, 4);
ZEPT_OFFSET(SButton, since_press, 12);
ZEPT_SIZE(SButton, 16);

inline constexpr int PAD_BUTTONS = 20;

// Button numbers.
enum : int {
  PAD_GRIND = 0, PAD_FLIP = 1, PAD_GRAB = 2, PAD_OLLIE = 3, PAD_SPIN_LEFT = 4, PAD_TAP_SPIN_LEFT = 5,
  PAD_SPIN_RIGHT = 6, PAD_TAP_SPIN_RIGHT = 7, PAD_LEFT = 8, PAD_RIGHT = 9, PAD_UP = 10, PAD_DOWN = 11,
  PAD_MENU_UP = 12, PAD_MENU_DOWN = 13, PAD_PAUSE = 14, PAD_CAMERA = 15, PAD_MENU_LEFT = 16,
  PAD_MENU_RIGHT = 17, PAD_ACCEPT = 18, PAD_BACK = 19,
};

struct SControl {
  SButton button[PAD_BUTTONS];  // +0
  u8 unused320[8];              // +320
  u8 analog[4];                 // +328 always 0 here
  s32 connection;               // +332 0x41 with a controller, else 0
  s32 word336;                  // +336
  u8 actuator[2];               // +340 motor levels: the buffer handed to PadSetAct
  u8 byte342;
  u8 actuator_aligned;          // +343
  u16 countdown[2];             // +344 updates left per motor
  u32 face[4];                  // +348 SButton*: buttons 0-3 of this record
};
ZEPT_OFFSET(SControl, analog, 328);
ZEPT_OFFSET(SControl, connection, 332);
ZEPT_OFFSET(SControl, actuator, 340);
ZEPT_OFFSET(SControl, actuator_aligned, 343);
ZEPT_OFFSET(SControl, countdown, 344);
ZEPT_OFFSET(SControl, face, 348);
ZEPT_SIZE(SControl, 364);

inline constexpr s32 PAD_CONNECTED = 0x41;

PSX_VAR(SControl[2], Controls, 0x800c0a48);
PSX_VAR(s32[2][4], PadButtonLayouts, 0x800bf260);  // each pad's, from a loaded career
PSX_VAR(u8[34], MultitapBuffer1, 0x800c0d20);
PSX_VAR(u8[34], MultitapBuffer2, 0x800c0d42);
PSX_VAR(u8[6], MotorAlignTable, 0x800d1f6c);

void Pad_InitAtStart();
void Pad_Update();
void Pad_Button(SButton* button, int down);
void Pad_ClearAll();
void Pad_ClearAllOne(int player);
void Pad_Clear(SControl* control);
void Pad_ClearTriggers(SControl* control);
int Pad_AnyButton();
void Pad_LockAnalog();
void Pad_ActuatorOn(u8 player, u16 updates, u8 motor, u8 level);
void Pad_ActuatorOff(u8 player, u8 motor);
void Pad_Remap();
void Pad_Restore();
