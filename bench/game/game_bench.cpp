// bench_game_run WORK_FOLDER
// The end-to-end run (tools/game_run) on the synthetic game disc without waits (ZEPT_FAST,
// ZEPT_DETERMINISTIC), on the end-to-end test's road (tests/data/game_run/pad.txt): the menus and
// selects, free skate, the career run with its replay, save and load, and two players in split
// screen, then QUIT. Measured twice: the game's logic and the ordering-table walk alone (no
// window), and with drawing through OpenGL. Prints ticks per second against real time (60 ticks
// a second; goal for the logic and the walk: 20 times) and the peak use of the game heap against
// its size.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host/host.h"

namespace {

constexpr double kGoal = 20;  // times real time, for the logic and the walk

// The road's pad script, comments left out, as ZEPT_INPUT takes it.
std::string road_pad() {
  std::ifstream file(ZEPT_ROAD_PAD);
  std::string script, line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    script += (script.empty() ? "" : ",") + line;
  }
  return script;
}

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
  host_remove_tree((dir + "/Saves").c_str());
  std::vector<std::string> args = {tool("game_run")};
  if (!window) args.push_back("--no-window");
  const std::vector<std::string> env = {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1",
                                        "ZEPT_FAST=1", "ZEPT_INPUT=" + road_pad(), "SDL_AUDIODRIVER=dummy",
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

double report(const char* what, const Figures& f) {
  const double per_second = f.seconds > 0 ? f.ticks / f.seconds : 0;
  std::printf("%s: %u ticks (%u in levels) in %.3f s: %.0f ticks/s, %.1f times real time\n", what, f.ticks,
              f.level_ticks, f.seconds, per_second, per_second / 60);
  return per_second / 60;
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
  const double times = report("logic and ordering-table walk (goal 20 times real time)", logic);
  std::printf("  goal %s\n", times >= kGoal ? "met" : "NOT met");
  if (road(dir, disc, true, &drawn)) report("with drawing (OpenGL)", drawn);
  else std::printf("with drawing: no window could be opened here\n");
  std::printf("game heap: peak %u of %u bytes (%.1f%%)\n", logic.heap_peak, logic.heap_size,
              logic.heap_size ? 100.0 * logic.heap_peak / logic.heap_size : 0.0);
  return 0;
}
