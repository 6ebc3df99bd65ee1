// Gamepads through XInput, loaded at run time from the system folder only.
#include <windows.h>

#include <cstring>

#include "runtime/host/host_gamepads.h"

namespace {

// XINPUT_STATE as XInputGetState fills it.
struct XInputState {
  DWORD packet;
  WORD buttons;
  BYTE left_trigger, right_trigger;
  SHORT thumb_lx, thumb_ly, thumb_rx, thumb_ry;
};

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XInputState*);
XInputGetStateFn get_state;

}  // namespace

// Tries the libraries in order and keeps the first that exports XInputGetState. Later calls return
// the remembered name at once. After a failure get_state is still null, so the next call searches
// again.
const char* host_gamepads_open() {
  static const char* const libraries[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
  static const char* loaded;
  if (get_state) return loaded;
  for (const char* name : libraries) {
    HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) continue;
    auto fn = reinterpret_cast<XInputGetStateFn>(reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
    if (!fn) {
      FreeLibrary(module);
      continue;
    }
    // The chosen module is not freed, because get_state points into its code.
    get_state = fn;
    loaded = name;
    return loaded;
  }
  return nullptr;
}

// Returns false before a successful host_gamepads_open, for a user number out of range and for a
// pad that is not connected. In these cases *state is left untouched.
bool host_gamepad_state(u32 user, HostGamepadState* state) {
  if (!get_state || user >= HOST_GAMEPADS) return false;
  XInputState s;
  std::memset(&s, 0, sizeof s);
  if (get_state(user, &s) != ERROR_SUCCESS) return false;
  *state = {s.buttons, s.left_trigger, s.right_trigger, s.thumb_lx, s.thumb_ly, s.thumb_rx, s.thumb_ry};
  return true;
}
