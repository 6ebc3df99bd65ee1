// window_driver [QUIT_AT]: the window and input steps of the program's start-up, then the
// game's part played by a loop of VSync(0) calls through its PS1 address, so the ticks run as
// they do under the game. With QUIT_AT, a quit event is queued before that VSync call.
#include <SDL.h>

#include <cstdlib>

#include "runtime/bind/psx_bind.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/host_startup.h"

int main(int argc, char** argv) {
  int quit_at = argc > 1 ? std::atoi(argv[1]) : 0;
  trace_enabled = env_number_on("ZEPT_TRACE") ? 1 : 0;
  if (!psx_memory_map().kseg0) return 2;
  bindings_install();
  int scale = env_int("ZEPT_SCALE") > 0 ? env_int("ZEPT_SCALE") : 3;
  SDL_SetMainReady();
  zept_call(startup_open_window, scale);
  zept_call(startup_init_input);
  auto vsync = psx_fn<s32(s32)>(0x8008eebc);
  for (int call = 1; call < 100000; ++call) {
    if (call == quit_at) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    vsync(0);
  }
  return 2;  // only ZEPT_FRAMES or a quit ends a run
}
