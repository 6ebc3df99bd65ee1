// game_run [--trace FILE] [--no-window]: the whole program, run on the synthetic game disc by the
// end-to-end test and the game benchmark. It writes the game's state at every tick into FILE
// (state_trace.h) and, when the game's main returns or the front end's QUIT ends it, one line of
// figures:
//   "game_run: T ticks (L in levels) in S s, heap peak P of H bytes"
// --no-window leaves the window and OpenGL out: the game's logic and the ordering-table walk
// run, nothing is drawn. The environment is the program's (ZEPT_DISC, ZEPT_INPUT, ...).
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/clock/tick_steps.h"
#include "runtime/host/host.h"
#include "runtime/input/input.h"
#include "runtime/startup/startup.h"
#include "runtime/startup/host_startup.h"
#include "tools/game_run/screen_check.h"
#include "tools/game_run/sprite_check.h"
#include "tools/game_run/state_trace.h"

namespace {

tick_debug_aids_fn program_debug_aids = nullptr;
s64 first_tick = 0;

// In place of the window (start-up refuses an empty hook).
void no_window(int) {}

void print_figures() {
  const RunFigures& f = run_figures();
  const double seconds = first_tick ? static_cast<double>(host_counter() - first_tick) / host_counter_frequency() : 0;
  std::printf("game_run: %u ticks (%u in levels) in %.3f s, heap peak %u of %u bytes\n", f.ticks, f.level_ticks,
              seconds, f.heap_peak, f.heap_size);
  const std::string check = screen_check_summary();
  if (!check.empty()) std::printf("%s\n", check.c_str());
  const std::string sprites = sprite_check_summary();
  if (!sprites.empty()) std::printf("%s\n", sprites.c_str());
  std::fflush(stdout);
}

void run_tick() {
  if (!first_tick) first_tick = host_counter();
  state_trace_tick();
  zept_call(program_debug_aids);
  // The front end's QUIT ends the process after this tick.
  if (input_quit_requested()) {
    state_trace_close();
    print_figures();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--trace") && i + 1 < argc) {
      if (!state_trace_open(argv[++i])) {
        std::fprintf(stderr, "game_run: cannot write %s\n", argv[i]);
        return 1;
      }
    } else if (!std::strcmp(argv[i], "--no-window")) {
      startup_open_window = &no_window;
    } else {
      std::fprintf(stderr, "usage: game_run [--trace FILE] [--no-window]\n");
      return 2;
    }
  }
  // The trace is taken before the tick's debug aids, so a ZEPT_FRAMES end still writes its tick.
  screen_check_open();
  program_debug_aids = tick_debug_aids;
  tick_debug_aids = &run_tick;
  int code = zept_main(argc, argv);
  state_trace_close();
  print_figures();
  return code;
}
