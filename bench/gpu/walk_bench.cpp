// Ordering-table walks: a 4096-entry table holding 3000 mixed primitives (flat and textured
// triangles and quads, sprites, lines) decoded and handed to a back end, as the game's frame
// is, and the same table empty. Each figure is the share of one 60 Hz tick that a frame takes,
// in this thread's processor time, the median of several batches.

#include <cstdio>
#include <vector>

#include "bench/support/measure.h"
#include "bench/support/primitive_frame.h"
#include "bench/support/thread_time.h"
#include "gpu/command/gpu.h"
#include "gpu/command/gpu_backend.h"
#include "gpu/command/recording_backend.h"
#include "gpu/gte/gte.h"
#include "gpu/gte/precise_vertex.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/core/frame_state.h"
#include "runtime/memory/psx_memory.h"

namespace {

constexpr u32 TABLE = 0x80100000;
constexpr int ENTRIES = 4096;
constexpr u32 PACKETS = 0x80110000;
constexpr int PRIMITIVES = 3000;
constexpr double TICK_MS = 1000.0 / 60.0;

// The median of seven batches.
template <class F>
double seconds_per_run(int runs, F run) {
  BenchRuns batches;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = bench_thread_seconds();
    for (int i = 0; i < runs; ++i) run();
    batches.add((bench_thread_seconds() - start) / runs);
  }
  return batches.median();
}

// A back end that takes every call and only counts it: the walk's and the decoder's own cost,
// with the hand-off to a back end that any real one pays too.
class CountingBackend : public GpuBackend {
 public:
  u32 calls = 0;
  void emit_triangle(const PrimState&, const GpuVertex&, const GpuVertex&, const GpuVertex&) override { ++calls; }
  void emit_rect(const PrimState&, s32, s32, s32, s32, u8, u8, u8, s32, s32, bool, bool) override { ++calls; }
  void emit_line(const PrimState&, const GpuVertex&, const GpuVertex&) override { ++calls; }
};

double percent_of_tick(double seconds) { return seconds * 1e3 / TICK_MS * 100; }

}  // namespace

int main() {
  const PsxMapResult map = psx_memory_map();
  if (!map.kseg0) {
    std::fprintf(stderr, "cannot map PS1 memory\n");
    return 1;
  }
  gpu_reset();
  CountingBackend counting;
  GpuBackend* old = gpu_set_backend(&counting);
  gpu_write_gp0(0xE3000000);
  gpu_write_gp0(0xE4000000 | 239 << 10 | 319);

  u32* ot = psx_ptr<u32>(TABLE);
  const u32 first = psx_addr(&ot[ENTRIES - 1]);

  PrimitiveFrame frame;
  frame.build(ot, ENTRIES, PACKETS, 0);
  const double empty = seconds_per_run(2000, [&] { DrawChain(first); });

  frame.build(ot, ENTRIES, PACKETS, PRIMITIVES);
  // As the game runs it: the precise-vertex lookups on, the table holding nothing of these
  // positions (the GTE recorded nothing).
  const double full = seconds_per_run(300, [&] { DrawChain(first); });
  const u32 calls = counting.calls / (7 * 300);
  const gpu_hook_resolve_precise_fn precise = gpu_hook_resolve_precise;
  gpu_hook_resolve_precise = nullptr;
  const double decode = seconds_per_run(300, [&] { DrawChain(first); });
  gpu_hook_resolve_precise = precise;

  // The same with every vertex recorded by the GTE in this frame: the lookups find them, and the
  // first one takes the frame's recorded vertices into the table.
  gte_reset();
  gte_set_precise(true);
  auto record_frame = [&] {
    frame_number = frame_number + 1;
    for (int i = 0; i < PRIMITIVES * 4; ++i) {
      // Screen positions over the frame's area: OFX, OFY and the vertices chosen so that the
      // integer results are the packets' own positions often enough.
      gte_ctc2(24, static_cast<u32>((i * 7919) % 320) << 16);
      gte_ctc2(25, static_cast<u32>((i * 104729) % 240) << 16);
      gte_ctc2(7, 1000);
      gte_ctc2(26, 1000);
      gte_mtc2(0, 0);
      gte_mtc2(1, 0);
      gte_command(gte_op::rtps | gte_op::sf);
    }
  };
  double recorded = 1e9;
  for (int batch = 0; batch < 7; ++batch) {
    record_frame();
    const double start = bench_thread_seconds();
    DrawChain(first);
    const double s = bench_thread_seconds() - start;
    if (s < recorded) recorded = s;
  }
  gte_set_precise(false);

  // The recording back end of the tests, which copies every call.
  gpu_set_backend(old);
  ScopedRecordingBackend recorder;
  recorder.recorder.calls.reserve(8192);
  const double recording = seconds_per_run(300, [&] {
    recorder.recorder.calls.clear();
    DrawChain(first);
  });

  const double packets = ENTRIES + PRIMITIVES;
  std::printf("gpu walk: %d primitives in a %d-entry table, precise lookups on, handed to a back end: %.1f us a "
              "frame, %.1f M packets/s, %.3f%% of a tick (goal: under 1%%: %s)\n",
              PRIMITIVES, ENTRIES, full * 1e6, packets / full / 1e6, percent_of_tick(full),
              percent_of_tick(full) < 1.0 ? "met" : "NOT met");
  std::printf("gpu walk: the same without the precise lookups: %.1f us a frame, %.3f%% of a tick\n", decode * 1e6,
              percent_of_tick(decode));
  std::printf("gpu walk: the same after a frame of %d recorded vertices, which the first lookup takes in: %.1f us a "
              "frame, %.3f%% of a tick\n",
              PRIMITIVES * 4, recorded * 1e6, percent_of_tick(recorded));
  std::printf("gpu walk: the same into the tests' recording back end (a copy of every call): %.1f us a frame, "
              "%.3f%% of a tick\n",
              recording * 1e6, percent_of_tick(recording));
  std::printf("gpu walk: empty %d-entry table: %.1f us a frame, %.1f M tags/s, %.3f%% of a tick\n", ENTRIES,
              empty * 1e6, ENTRIES / empty / 1e6, percent_of_tick(empty));
  std::printf("gpu walk: %u back-end calls a frame\n", calls);
  return 0;
}
