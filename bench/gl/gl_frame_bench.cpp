// Frame cost of the OpenGL back end: a 3000-primitive ordering table (flat and textured
// triangles and quads, sprites, lines over a 320 x 240 screen) walked, drawn into the screen's
// surface and presented, timed with glFinish, at the default window of 960 x 720 and at
// 1920 x 1080, beside the 33.3 ms of one game frame and the 16.7 ms goal for the small ones.
// Draw calls and read-backs are per frame in steady state.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/support/measure.h"
#include "bench/support/primitive_frame.h"
#include "bench/support/gl_window.h"
#include "gpu/command/gpu.h"
#include "gpu/gl/gl_api.h"
#include "gpu/gl/gl_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/memory/psx_memory.h"

namespace {

constexpr u32 TABLE = 0x80100000;
constexpr int ENTRIES = 4096;
constexpr u32 PACKETS = 0x80110000;
constexpr int PRIMITIVES = 3000;
constexpr double GAME_FRAME_MS = 1000.0 / 30.0;
// The small primitives' frame at the default window must fit in a 60 Hz display's frame.
constexpr double GOAL_MS = 1000.0 / 60.0;

void gp0(u32 w) { gpu_write_gp0(w); }

}  // namespace

int main(int argc, char** argv) {
  // Optional: the one table to draw (0 over the screen, 1 small primitives, 2 empty) and the one
  // window size (0 or 1), for profiling.
  const int only_table = argc > 1 ? std::atoi(argv[1]) : -1;
  const int only_size = argc > 2 ? std::atoi(argv[2]) : -1;
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "cannot map PS1 memory\n");
    return 1;
  }
  SDL_Window* window = bench_gl_window("gl bench", 960, 720);
  if (!window) return 1;

  u32* ot = psx_ptr<u32>(TABLE);
  const u32 first = psx_addr(&ot[ENTRIES - 1]);
  auto build = [&](int primitives, bool small_ones) {
    PrimitiveFrame frame;
    frame.small = small_ones;
    frame.semi_transparent_quads = true;
    frame.build(ot, ENTRIES, PACKETS, primitives);
  };
  struct Table {
    const char* name;
    int primitives;
    bool small;
  };
  const Table tables[] = {{"3000 primitives over the screen", PRIMITIVES, false},
                          {"3000 primitives of up to 24 pixels", PRIMITIVES, true},
                          {"empty table", 0, false}};

  const int sizes[2][2] = {{960, 720}, {1920, 1080}};
  for (int si = 0; si < 2; ++si)
  for (int ti = 0; ti < 3; ++ti) {
    if ((only_table >= 0 && ti != only_table) || (only_size >= 0 && si != only_size)) continue;
    const auto& size = sizes[si];
    const Table& table = tables[ti];
    build(table.primitives, table.small);
    SDL_SetWindowSize(window, size[0], size[1]);
    SDL_PumpEvents();
    gpu_reset();
    if (gl_init(0, size[0], size[1]) != 0) return 1;
    // Textures and palettes the textured primitives sample.
    gp0(0xA0000000);
    gp0(576);
    gp0(256u << 16 | 64);
    for (int i = 0; i < 64 * 256 / 2; ++i) gp0(0x12345678u * (i + 1) | 0x00010001);
    // Their 16-colour palette (at 0, 511), none of it the transparent black, so that every
    // textured pixel is drawn.
    gp0(0xA0000000);
    gp0(511u << 16);
    gp0(1u << 16 | 16);
    for (u32 i = 0; i < 8; ++i) gp0((0x1084u * (2 * i + 2)) << 16 | (0x1084u * (2 * i + 1)));
    gp0(0xE3000000);
    gp0(0xE4000000 | 239 << 10 | 319);
    gp0(0xE5000000);
    gl_prepare_area_surface(0, 0, 320, 240);
    auto frame = [&] {
      gpu_clear_image(0, 0, 320, 240, 0x402010);
      DrawChain(first);
      gl_present(window, 0, 0, 320, 240, false, true);
      glFinish();
    };
    for (int i = 0; i < 5; ++i) frame();  // warm up: surfaces at the window's size, caches
    // The median of five runs.
    const int frames = table.small || table.primitives == 0 ? 30 : 3;
    BenchRuns runs;
    GlCounters c{};
    for (int run = 0; run < 5; ++run) {
      gl_counters() = GlCounters{};
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) frame();
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      runs.add(took.count() / frames);
      c = gl_counters();
    }
    const double ms = runs.median();
    std::printf("gl frame, %s, at %dx%d: %.2f ms a frame (%.0f%% of the %.1f ms of a game frame), "
                "%.1f draw calls, %.1f read-backs, %.1f texture uploads a frame\n",
                table.name, size[0], size[1], ms, ms / GAME_FRAME_MS * 100, GAME_FRAME_MS,
                static_cast<double>(c.draw_calls) / frames, static_cast<double>(c.readbacks) / frames,
                static_cast<double>(c.texture_uploads) / frames);
    if (table.small && si == 0)
      std::printf("goal: the small primitives' frame at 960x720 under %.1f ms: %.2fx the goal's rate (%s)\n", GOAL_MS,
                  GOAL_MS / ms, ms < GOAL_MS ? "met" : "NOT met");
    gl_shutdown();
  }
  return 0;
}
