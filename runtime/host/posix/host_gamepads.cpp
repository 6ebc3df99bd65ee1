// Gamepads through SDL's game-controller API, handed out by user index the way XInput does:
// a free index takes the first attached controller that no other index holds.
#include <SDL.h>

#include "runtime/host/host_gamepads.h"

// Holds one open SDL controller for each user index and reads its state on request. The
// game-controller subsystem has to be running, which host_gamepads_open sees to, before
// host_gamepad_state reports anything. Each state request goes through attach, which closes a
// controller that has gone and looks for a free one, and the reading is then converted to XInput's
// ranges and directions.
static SDL_GameController* pads[HOST_GAMEPADS];

const char* host_gamepads_open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  return "SDL game controllers";
}

// Compares instance ids, since a device index can come to mean another controller when devices
// come and go.
static bool held_elsewhere(SDL_JoystickID id) {
  for (SDL_GameController* c : pads)
    if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return true;
  return false;
}

static SDL_GameController* attach(u32 user) {
  // A reference, so that closing and opening below change the slot itself.
  SDL_GameController*& pad = pads[user];
  if (pad && !SDL_GameControllerGetAttached(pad)) {
    SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  // A slot that is still filled skips the scan, and the first controller opened ends it. An open
  // that fails leaves null, and the scan moves on.
  for (int i = 0, n = SDL_NumJoysticks(); !pad && i < n; ++i)
    if (SDL_IsGameController(i) && !held_elsewhere(SDL_JoystickGetDeviceInstanceID(i)))
      pad = SDL_GameControllerOpen(i);
  return pad;
}

// -32768 has no positive counterpart in 16 bits, so it becomes 32767; 32767 becomes -32767.
static s16 flip_axis(s16 v) { return v == -32768 ? 32767 : static_cast<s16>(-v); }

bool host_gamepad_state(u32 user, HostGamepadState* state) {
  if (user >= HOST_GAMEPADS || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return false;
  SDL_GameController* c = attach(user);
  if (!c) return false;
  static const struct {
    SDL_GameControllerButton button;
    u16 mask;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, HOST_PAD_A},
      {SDL_CONTROLLER_BUTTON_B, HOST_PAD_B},
      {SDL_CONTROLLER_BUTTON_X, HOST_PAD_X},
      {SDL_CONTROLLER_BUTTON_Y, HOST_PAD_Y},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, HOST_PAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, HOST_PAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_BACK, HOST_PAD_BACK},
      {SDL_CONTROLLER_BUTTON_START, HOST_PAD_START},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, HOST_PAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, HOST_PAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, HOST_PAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, HOST_PAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, HOST_PAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, HOST_PAD_DPAD_RIGHT},
  };
  HostGamepadState s{};
  for (const auto& b : buttons)
    if (SDL_GameControllerGetButton(c, b.button)) s.buttons |= b.mask;
  // SDL's triggers run 0-32767, XInput's 0-255; SDL's Y axes grow downwards.
  s.left_trigger = static_cast<u8>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) * 255 / 32767);
  // The product is formed in int, where 32767 * 255 fits; a half-pulled 16384 gives 127.
  s.right_trigger = static_cast<u8>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) * 255 / 32767);
  s.thumb_lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  s.thumb_ly = flip_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
  s.thumb_rx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
  s.thumb_ry = flip_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  *state = s;
  return true;
}
