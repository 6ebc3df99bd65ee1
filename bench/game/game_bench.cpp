// bench_game_run WORK_FOLDER
// The end-to-end run (tools/game_run) on the synthetic game disc without waits (ZEPT_FAST,
// ZEPT_DETERMINISTIC), through the title and the main menu: a minute of free skate, then a minute
// of single session, then QUIT (the run has no second pad for the two-player modes). Measured twice: the game's logic and the ordering-table walk alone (no window),
// and with drawing through OpenGL. Prints ticks per second against real time (60 ticks a second;
// goal for the logic and the walk: 20 times) and the peak use of the game heap against its size.
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/host.h"

namespace {

// Cross on the title, down twice to FREE SKATE, cross, cross on its loading screen; start then
// cross leaves a level (the run's stand-in for the in-game menu); down to SINGLE SESSION, the
// same; up to QUIT, cross.
constexpr const char* kPad =
    "60:4000,64:0000,80:0040,84:0000,92:0040,96:0000,110:4000,114:0000,220:4000,224:0000,"
    "260:0010,3800:0008,3804:0000,3820:4000,3824:0000,"
    "3860:0040,3864:0000,3880:4000,3884:0000,3990:4000,3994:0000,"
    "4030:0010,7600:0008,7604:0000,7620:4000,7624:0000,7680:0010,7684:0000,7700:4000,7704:0000";

std::string tool(const char* name) { return std::string(ZEPT_TOOLS_DIR) + "/" + name; }

bool run(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* output,
         u32 timeout_ms = 120000) {
  const int code = host_run_program(args, env, "", output, timeout_ms);
  if (code != 0) std::fprintf(stderr, "%s failed (%d):\n%s\n", args[0].c_str(), code, output->c_str());
  return code == 0;
}

struct Figures {
  unsigned ticks = 0, level_ticks = 0, heap_peak = 0, heap_size = 0;
  double seconds = 0;
};

bool road(const std::string& dir, const std::string& disc, bool window, Figures* f) {
  host_remove_tree((dir + "/Data").c_str());
  std::vector<std::string> args = {tool("game_run")};
  if (!window) args.push_back("--no-window");
  const std::vector<std::string> env = {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1",
                                        "ZEPT_FAST=1", "ZEPT_INPUT=" + std::string(kPad), "SDL_AUDIODRIVER=dummy",
                                        "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                                        "ZEPT_SAVE_DIR=" + dir + "/Saves"};
  std::string output;
  if (!run(args, env, &output, 600000)) return false;
  const std::size_t at = output.rfind("game_run: ");
  if (at == std::string::npos ||
      std::sscanf(output.c_str() + at, "game_run: %u ticks (%u in levels) in %lf s, heap peak %u of %u bytes", &f->ticks,
                  &f->level_ticks, &f->seconds, &f->heap_peak, &f->heap_size) != 5) {
    std::fprintf(stderr, "game_run printed no figures:\n%s\n", output.c_str());
    return false;
  }
  return true;
}

void report(const char* what, const Figures& f) {
  const double per_second = f.seconds > 0 ? f.ticks / f.seconds : 0;
  std::printf("%s: %u ticks (%u in levels) in %.3f s: %.0f ticks/s, %.1f times real time\n", what, f.ticks,
              f.level_ticks, f.seconds, per_second, per_second / 60);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_game_run WORK_FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  host_remove_tree(dir.c_str());
  std::string output;
  const std::string disc = dir + "/zept1.bin";
  if (!run({tool("make_game_disc"), dir + "/root"}, {}, &output) ||
      !run({tool("make_ps1_disc"), dir + "/root", disc}, {}, &output))
    return 1;
  Figures logic, drawn;
  if (!road(dir, disc, false, &logic)) return 1;
  report("logic and ordering-table walk (goal 20 times real time)", logic);
  if (road(dir, disc, true, &drawn)) report("with drawing (OpenGL)", drawn);
  else std::printf("with drawing: no window could be opened here\n");
  std::printf("game heap: peak %u of %u bytes (%.1f%%)\n", logic.heap_peak, logic.heap_size,
              logic.heap_size ? 100.0 * logic.heap_peak / logic.heap_size : 0.0);
  return 0;
}
