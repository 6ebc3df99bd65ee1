// GTE commands per second on one core, with the precise-vertex recording off and on, beside
// the console's own rate (33.8688 MHz over the command's cycle count).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu/gte/gte.h"
#include "gpu/gte/precise_vertex.h"
#include "runtime/core/frame_state.h"

namespace {

struct Bench {
  const char* name;
  u32 command;
  int cycles;
  int loads;      // vertices loaded before each command, as the game does
};

volatile u32 sink;

void setup() {
  gte_reset();
  const s16 rot[9] = {4000, -300, 200, 310, 3990, -150, -190, 160, 4020};
  for (u32 i = 0; i < 4; ++i)
    gte_ctc2(i, static_cast<u16>(rot[2 * i]) | static_cast<u32>(static_cast<u16>(rot[2 * i + 1])) << 16);
  gte_ctc2(4, static_cast<u16>(rot[8]));
  gte_ctc2(5, 30);
  gte_ctc2(6, -40);
  gte_ctc2(7, 3000);
  for (u32 r = 8; r < 13; ++r) gte_ctc2(r, 0x08000800);
  for (u32 r = 16; r < 21; ++r) gte_ctc2(r, 0x0C000C00);
  gte_ctc2(21, 0x800);
  gte_ctc2(24, 160 << 16);
  gte_ctc2(25, 120 << 16);
  gte_ctc2(26, 500);
  gte_ctc2(27, static_cast<u32>(-4194));
  gte_ctc2(28, 0x1400000);
  gte_mtc2(6, 0x30808080);
}

double run(const Bench& b, const std::vector<u32>& xy, const std::vector<u32>& z, double span) {
  const u32 n = static_cast<u32>(xy.size());
  const u32 per_frame = 3000;
  u64 count = 0;
  auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  do {
    for (u32 i = 0; i < n; i += 3) {
      for (int k = 0; k < b.loads; ++k) {
        gte_mtc2(2 * k, xy[i + k]);
        gte_mtc2(2 * k + 1, z[i + k]);
      }
      gte_command(b.command);
      if (i % per_frame == 0) frame_number = frame_number + 1;
    }
    sink = gte_mfc2(14) + gte_mfc2(24);
    count += n / 3;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < span);
  return count / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  double span = argc > 1 ? std::atof(argv[1]) : 0.5;  // seconds per figure
  const char* only = argc > 2 ? argv[2] : nullptr;     // one command by name
  const Bench benches[] = {
      {"RTPS", 0x00080001, 15, 1},  {"RTPT", 0x00080030, 23, 3}, {"NCLIP", 0x00000006, 8, 0},
      {"MVMVA", 0x00486012, 8, 1},  {"NCDT", 0x00080416, 44, 3},
  };
  std::vector<u32> xy, z;
  u32 seed = 1;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 3 * 4096; ++i) {
    s16 x = static_cast<s16>(static_cast<s32>(next() >> 20) - 2048);
    s16 y = static_cast<s16>(static_cast<s32>(next() >> 20) - 2048);
    xy.push_back(static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16);
    z.push_back(static_cast<u32>(static_cast<s32>(next() >> 21) - 1024));
  }
  std::printf("%-6s %14s %14s %14s %9s\n", "gte", "console/s", "off/s", "recording/s", "x console");
  bool all_fast = true;
  for (const Bench& b : benches) {
    if (only && std::strcmp(only, b.name) != 0) continue;
    setup();
    gte_set_precise(false);
    double off = run(b, xy, z, span);
    setup();
    gte_set_precise(true);
    double on = run(b, xy, z, span);
    gte_set_precise(false);
    double console = 33868800.0 / b.cycles;
    std::printf("%-6s %14.0f %14.0f %14.0f %9.1f\n", b.name, console, off, on, on / console);
    all_fast &= on >= 20 * console;
  }
  std::printf("goal (20x the console with recording on): %s\n", all_fast ? "met" : "NOT met");
  return 0;
}
