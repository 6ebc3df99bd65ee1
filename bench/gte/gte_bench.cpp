// GTE commands per second on one core, as the game runs them (the precise-vertex recording on),
// beside the console's own rate (33.8688 MHz over the command's cycle count), and what the
// recording costs the projections. Times are this thread's processor time, the median of several
// short batches with the recording off and on taken in turn, so that both figures see the same
// machine.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/measure.h"
#include "bench/support/thread_time.h"
#include "gpu/gte/gte.h"
#include "gpu/gte/precise_vertex.h"
#include "runtime/core/frame_state.h"

namespace {

struct Bench {
  const char* name;
  u32 command;
  int cycles;  // on the console
  int loads;   // vertices loaded before each command, as the game does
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
  gte_ctc2(29, 0x155);
  gte_ctc2(30, 0x100);
  gte_mtc2(6, 0x30808080);
}

// Commands per second over one batch of the vertex list. Every 1000 commands a frame ends and
// the ordering-table walk looks up the precise-vertex table, which takes in what the frame
// recorded: that is the walk's time (the GPU walk bench counts it), not the projections'.
double walk_seconds = 0;
double batch(const Bench& b, const std::vector<u32>& xy, const std::vector<u32>& z) {
  const u32 n = static_cast<u32>(xy.size());
  const u32 per_frame = 3000;
  double walk = 0;
  const double start = bench_thread_seconds();
  for (int pass = 0; pass < 4; ++pass)
    for (u32 i = 0; i < n; i += 3) {
      // Constant register numbers, as in the game's code.
      if (b.loads >= 1) gte_mtc2(0, xy[i]), gte_mtc2(1, z[i]);
      if (b.loads >= 2) gte_mtc2(2, xy[i + 1]), gte_mtc2(3, z[i + 1]);
      if (b.loads >= 3) gte_mtc2(4, xy[i + 2]), gte_mtc2(5, z[i + 2]);
      gte_command(b.command);
      if (i % per_frame == 0) {
        frame_number = frame_number + 1;
        const double walk_start = bench_thread_seconds();
        sink = gte_find_precise(gte_mfc2(14) & 0x07FF07FFu) != nullptr;
        walk += bench_thread_seconds() - walk_start;
      }
    }
  const double seconds = bench_thread_seconds() - start - walk;
  walk_seconds = walk;
  sink = gte_mfc2(14) + gte_mfc2(24) + gte_mfc2(7);
  return 4.0 * (n / 3) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int batches = argc > 1 ? std::atoi(argv[1]) : 15;  // batches of each kind per figure
  const char* only = argc > 2 ? argv[2] : nullptr;         // one command by name
  const char* kind = argc > 3 ? argv[3] : "";              // "off" or "on" alone, for profiling
  const Bench benches[] = {
      {"RTPS", 0x00080001, 15, 1},  {"RTPT", 0x00080030, 23, 3},  {"NCLIP", 0x00000006, 8, 0},
      {"AVSZ3", 0x0008002D, 5, 0},  {"AVSZ4", 0x0008002E, 6, 0},  {"MVMVA", 0x00486012, 8, 1},
      {"NCDS", 0x00080413, 19, 1},  {"NCDT", 0x00080416, 44, 3},  {"NCCS", 0x0008041B, 17, 1},
      {"NCT", 0x00080420, 30, 3},   {"DPCS", 0x00080010, 8, 0},   {"SQR", 0x00080428, 5, 0},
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
  std::printf("%-6s %12s %12s %12s %9s %10s\n", "gte", "console/s", "off/s", "recording/s", "x console",
              "recording");
  bool all_fast = true, recording_cheap = true;
  for (const Bench& b : benches) {
    if (only && std::strcmp(only, b.name) != 0) continue;
    BenchRuns off_runs, on_runs, walk_runs;
    for (int i = 0; i < batches; ++i) {
      if (std::strcmp(kind, "on") != 0) {
        setup();
        gte_set_precise(false);
        off_runs.add(batch(b, xy, z));
      }
      if (std::strcmp(kind, "off") != 0) {
        setup();
        gte_set_precise(true);
        on_runs.add(batch(b, xy, z));
      }
      walk_runs.add(walk_seconds / (4.0 * (xy.size() / 3) * std::max(1, b.loads)));
    }
    const double off = off_runs.median(), on = on_runs.median(), walk_per_vertex = walk_runs.median();
    gte_set_precise(false);
    const double console = 33868800.0 / b.cycles;
    const double cost = off > on ? 1.0 - on / off : 0.0;
    const bool projects = b.command == 0x00080001 || b.command == 0x00080030;
    std::printf("%-6s %12.0f %12.0f %12.0f %9.1f %9.0f%%", b.name, console, off, on, on / console,
                projects ? cost * 100 : 0.0);
    if (projects) std::printf("   (the walk takes each in: %.1f ns a vertex)", walk_per_vertex * 1e9);
    std::printf("\n");
    all_fast &= on >= 5 * console;
    if (projects) recording_cheap &= cost < 0.15;
  }
  std::printf("goal: every command at least 5x the console with the recording on: %s\n", all_fast ? "met" : "NOT met");
  std::printf("goal: the recording costs the projections less than 15%%: %s\n", recording_cheap ? "met" : "NOT met");
  return 0;
}
