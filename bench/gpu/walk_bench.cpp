// Ordering-table walks per second: a 4096-entry table holding 3000 mixed primitives (flat and
// textured triangles and quads, sprites, lines) decoded into the recording back end, and the
// same table empty. Each figure is given as the share of one 60 Hz tick that a frame takes.
#include <chrono>
#include <cstdio>

#include "bench/support/primitive_frame.h"
#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/memory/psx_memory.h"

namespace {

constexpr u32 TABLE = 0x80100000;
constexpr int ENTRIES = 4096;
constexpr u32 PACKETS = 0x80110000;
constexpr int PRIMITIVES = 3000;
constexpr double TICK_MS = 1000.0 / 60.0;

// The best of five batches, so that other work on the machine counts as little as possible.
template <class F>
double seconds_per_run(int runs, F run) {
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  const PsxMapResult map = psx_memory_map();
  if (!map.kseg0) {
    std::fprintf(stderr, "cannot map PS1 memory\n");
    return 1;
  }
  gpu_reset();
  ScopedRecordingBackend backend;
  backend.recorder.calls.reserve(8192);
  gpu_write_gp0(0xE3000000);
  gpu_write_gp0(0xE4000000 | 239 << 10 | 319);

  u32* ot = psx_ptr<u32>(TABLE);
  const u32* first = &ot[ENTRIES - 1];

  PrimitiveFrame frame;
  frame.build(ot, ENTRIES, PACKETS, 0);
  const double empty = seconds_per_run(2000, [&] { DrawChain(psx_addr(first)); });

  frame.build(ot, ENTRIES, PACKETS, PRIMITIVES);
  const double full = seconds_per_run(500, [&] {
    backend.recorder.calls.clear();
    DrawChain(psx_addr(first));
  });
  const size_t calls = backend.recorder.calls.size();
  GpuBackend* recorder = gpu_set_backend(nullptr);
  const double with_precise = seconds_per_run(500, [&] { DrawChain(psx_addr(first)); });
  const gpu_hook_resolve_precise_fn precise = gpu_hook_resolve_precise;
  gpu_hook_resolve_precise = nullptr;
  const double decode = seconds_per_run(500, [&] { DrawChain(psx_addr(first)); });
  gpu_hook_resolve_precise = precise;
  gpu_set_backend(recorder);

  const double packets = ENTRIES + PRIMITIVES;
  std::printf("gpu walk: %d primitives in a %d-entry table: %.2f us a frame, %.1f M packets/s, %.3f%% of a tick\n",
              PRIMITIVES, ENTRIES, full * 1e6, packets / full / 1e6, full * 1e3 / TICK_MS * 100);
  std::printf("gpu walk: the same, walk and decode alone (no back end, no precise positions): %.2f us a frame, "
              "%.1f M packets/s, %.3f%% of a tick\n",
              decode * 1e6, packets / decode / 1e6, decode * 1e3 / TICK_MS * 100);
  std::printf("gpu walk: the same with the precise-position lookups (empty table): %.2f us a frame, %.3f%% of a tick\n",
              with_precise * 1e6, with_precise * 1e3 / TICK_MS * 100);
  std::printf("gpu walk: empty %d-entry table: %.2f us a frame, %.1f M tags/s, %.3f%% of a tick\n", ENTRIES,
              empty * 1e6, ENTRIES / empty / 1e6, empty * 1e3 / TICK_MS * 100);
  std::printf("gpu walk: %zu back-end calls a frame\n", calls);
  return 0;
}
