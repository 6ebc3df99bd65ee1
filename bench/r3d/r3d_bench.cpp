// Cost of the native 3D renderer in one frame: 6,000 textured quads in 300 models, each model
// transformed and emitted through the game's routines at their PS1 addresses (so through the
// renderer's overrides), then the ordering table walked and drawn at 960 x 720, timed with
// glFinish. The same frame through the game's own emitter and the command processor
// (ZEPT_RENDER3D=psx) is measured in the same run; figures are shares of a 1/60 s tick.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/support/measure.h"
#include "bench/support/gl_window.h"
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/world/render/render.h"
#include "gpu/command/gpu.h"
#include "gpu/gl/gl_api.h"
#include "gpu/gl/gl_backend.h"
#include "gpu/gte/gte.h"
#include "gpu/r3d/r3d.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"

namespace {

// The ordering table is 4096 words, 0x4000 bytes, so it ends exactly where the viewport begins.
// The models have 0x70000 bytes before the primitive area, which is 0x200000 bytes long. A larger
// table, model or model count means checking these bases again.
constexpr u32 TABLE = 0x80100000, VIEWPORT = 0x80104000, MODELS = 0x80110000, PRIMS = 0x80180000, PRIMS_END = 0x80380000;
constexpr int MODEL_COUNT = 300, GRID_W = 6, GRID_H = 5;  // 5 x 4 quads a model
constexpr int QUADS = (GRID_W - 1) * (GRID_H - 1);
constexpr int VERTICES = GRID_W * GRID_H;
constexpr double TICK_MS = 1000.0 / 60.0;

// Laid directly over PS1 memory through models(), so it is filled in by hand and never
// constructed. The translation stays beside the geometry until frame() loads it into the GTE.
struct Model {
  SVertex vertices[VERTICES];
  SFaceTextured faces[QUADS];
  s32 tx, ty, tz;
};
Model* models() { return psx_ptr<Model>(MODELS); }

void gp0(u32 w) { gpu_write_gp0(w); }

// 300 small grids over the screen at depths 1500 to 6000, textured from one 15-bit page.
void build_models() {
  for (int m = 0; m < MODEL_COUNT; ++m) {
    Model& model = models()[m];
    const int col = m % 20, row = m / 20;
    // Offsets grow with depth, so the perspective division cancels it and the models keep an even
    // grid on the screen. With projection distance 240, columns lie about 17 pixels apart and rows
    // 12. Model 45 is column 5, row 2: tz = 1500 + 1665 = 3165, tx = -1130, ty = -791, which lands
    // near (74, 60).
    model.tz = 1500 + (m * 37) % 4500;
    model.tx = (col - 10) * model.tz / 14;
    model.ty = (row - 7) * model.tz / 20;
    for (int i = 0; i < VERTICES; ++i) {
      const int gx = i % GRID_W, gy = i / GRID_W;
      // The grid spans -60 to 60 by -48 to 48 about the model's origin; the small z, 0 to 16,
      // keeps it from being flat.
      model.vertices[i] = {static_cast<s16>(gx * 24 - 60), static_cast<s16>(gy * 24 - 48), static_cast<s16>((gx * gy * 5) % 17), 0};
    }
    for (int q = 0; q < QUADS; ++q) {
      const int qx = q % (GRID_W - 1), qy = q / (GRID_W - 1);
      const u8 v0 = static_cast<u8>(qy * GRID_W + qx);
      SFaceTextured& f = model.faces[q];
      std::memset(&f, 0, sizeof f);
      f.face.flags = 0x83;  // opaque, textured
      f.face.size = sizeof f;
      // Corners go left to right along one row, then along the next, not around the edge. Quad 7
      // has qx 2 and qy 1, so v0 is 8 and the corners are 8, 9, 14 and 15.
      f.face.vertex[0] = v0, f.face.vertex[1] = static_cast<u8>(v0 + 1);
      f.face.vertex[2] = static_cast<u8>(v0 + GRID_W), f.face.vertex[3] = static_cast<u8>(v0 + GRID_W + 1);
      f.face.colour = 0x808080;
      // Taken modulo 192 so that adding 63 gives at most 254: a corner's u never carries into the
      // v byte above it.
      const u32 u = static_cast<u32>((q * 29) % 192), v = static_cast<u32>((m * 13) % 192);
      f.face.texture = u | v << 8;                                     // CLUT 0, corner 0
      f.texture1 = static_cast<u32>(8 | 2 << 7) << 16 | (u + 63) | v << 8;  // page (512, 0), 15-bit
      f.texture2 = (u | (v + 63) << 8) | ((u + 63) | (v + 63) << 8) << 16;
    }
  }
}

// Passed to r3d_render_setup as its setup routine. It publishes the table it is handed and the
// bench's fixed viewport, and does not use its first two arguments.
void setup_stub(void*, void*, u32* ot) {
  M3d_CurrentOT = ot;
  M3d_CurrentViewport = psx_ptr<SViewport>(VIEWPORT);
}

// Each entry links to the one below it by 24-bit address and entry 0 holds the end mark, so a walk
// begun at entry 4095 passes through the whole table.
void clear_table() {
  u32* ot = psx_ptr<u32>(TABLE);
  ot[0] = 0x00FFFFFF;
  for (u32 i = 1; i < 4096; ++i) ot[i] = (TABLE + 4 * (i - 1)) & 0x00FFFFFF;
}

// emit_ms is part of build_ms, so the two must not be added together.
struct Times {
  double build_ms, emit_ms, walk_ms, again_ms;  // again: the same table walked a second time
  int draw_calls;
};

Times frame(SDL_Window* window) {
  using clock = std::chrono::steady_clock;
  clear_table();
  // Every frame starts again at the bottom of the primitive area, so repeated frames do not use it
  // up.
  PrimPtr = PRIMS;
  PrimLimit = PRIMS_END;
  gpu_clear_image(0, 0, 320, 240, 0x402010);
  gl_counters() = GlCounters{};
  const auto start = clock::now();
  r3d_render_setup(&setup_stub, nullptr, psx_ptr(VIEWPORT), psx_ptr<u32>(TABLE));
  std::chrono::duration<double, std::milli> emit{0};
  for (int m = 0; m < MODEL_COUNT; ++m) {
    Model& model = models()[m];
    // The translation must be in the GTE before the transform runs. The face call is given no
    // vertices, only indices in the faces, so it depends on the transform just before it.
    gte_ctc2(5, static_cast<u32>(model.tx));
    gte_ctc2(6, static_cast<u32>(model.ty));
    gte_ctc2(7, static_cast<u32>(model.tz));
    at::M3dAsm_TransformItem(model.vertices, VERTICES, nullptr, 0);
    const auto e = clock::now();
    at::M3dAsm_ProcessPolys(reinterpret_cast<const u8*>(model.faces), 0, QUADS);
    emit += clock::now() - e;
  }
  const auto walk = clock::now();
  DrawChain(TABLE + 4095 * 4);
  gl_flush();
  // Waits until the drawing is done; without it the clock would show only the time taken to submit
  // the work.
  glFinish();
  const auto walked = clock::now();
  // Read before the second walk, whose draws would otherwise be counted too.
  const int draw_calls = gl_counters().draw_calls;
  // Walked again, the view's batches are drawn from the order sorted the first time.
  DrawChain(TABLE + 4095 * 4);
  gl_flush();
  glFinish();
  const auto again = clock::now();
  // Presenting comes after the last clock reading, so it is in none of the figures.
  gl_present(window, 0, 0, 320, 240, false, true);
  using ms = std::chrono::duration<double, std::milli>;
  return {ms(walk - start).count(), emit.count(), ms(walked - walk).count(), ms(again - walked).count(), draw_calls};
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "cannot map PS1 memory\n");
    return 1;
  }
  bindings_index_clear();
  bindings_install();
  SDL_Window* window = bench_gl_window("r3d bench", 960, 720);
  if (!window) return 1;
  build_models();

  Times result[2];
  // Mode 0 is the native renderer, mode 1 the game's own emitters. The variable is set or removed
  // before gl_init, which reads the choice, so a value inherited from the shell has no effect.
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 1)
      setenv("ZEPT_RENDER3D", "psx", 1);
    else
      unsetenv("ZEPT_RENDER3D");
    gpu_reset();
    r3d_reset();
    if (gl_init(0, 960, 720) != 0) return 1;  // decides the renderer
    // The renderer's view: a 320 x 240 screen, identity rotation, projection distance 240.
    SViewport& vp = *psx_ptr<SViewport>(VIEWPORT);
    vp = SViewport{319, 239, 0, 0, 10, 30000, 4096, 240, 160, 120};
    // 0x1000 is 1.0 in the GTE's 4.12 format. Registers 0, 2 and 4 carry the diagonal; 1 and 3
    // hold only other elements.
    for (u32 r : {0u, 2u, 4u}) gte_ctc2(r, 0x1000);
    gte_ctc2(1, 0);
    gte_ctc2(3, 0);
    gte_ctc2(24, 160u << 16);
    gte_ctc2(25, 120u << 16);
    gte_ctc2(26, 240);
    std::memset(psx_ptr<u8>(0x1F800000), 0, 0x400);
    Scratch_FaceFlagMask = 0xFFFF0000u;
    Scratch_EmitterFlags = 0x80000000u;
    Scratch_FogStart = 0x7FFF;
    VertexWorkBuffers[0] = M3d_BigVertexBuffer_addr;
    VertexWorkBuffers[1] = M3d_BigVertexBuffer_addr + 0xC80;
    M3d_SharedVertexTop = VertexWorkBuffers[0] + shared_stack_first;
    // The 15-bit texture page at (512, 0).
    gp0(0xA0000000);
    gp0(512);
    gp0(256u << 16 | 256);
    // The transfer announced 256 x 256 pixels at two to a word, so exactly 32768 words must
    // follow. The bits forced on keep every texel nonzero, as a zero texel would not be drawn.
    for (int i = 0; i < 256 * 256 / 2; ++i) gp0(0x12345678u * static_cast<u32>(i + 1) | 0x80008000u);
    gp0(0xE3000000);
    gp0(0xE4000000 | 239 << 10 | 319);
    gp0(0xE5000000);
    gl_prepare_area_surface(0, 0, 320, 240);
    // Five frames are drawn and their times dropped, so first-use costs stay out of the medians.
    for (int i = 0; i < 5; ++i) frame(window);
    // The median of 20 frames, each figure apart.
    BenchRuns build, emit, walk, again;
    // Holds medians despite its name, except draw_calls, which is the last frame's.
    Times best{0, 0, 0, 0, 0};
    for (int i = 0; i < 20; ++i) {
      const Times t = frame(window);
      build.add(t.build_ms);
      emit.add(t.emit_ms);
      walk.add(t.walk_ms);
      again.add(t.again_ms);
      best.draw_calls = t.draw_calls;
    }
    best.build_ms = build.median();
    best.emit_ms = emit.median();
    best.walk_ms = walk.median();
    best.again_ms = again.median();
    result[mode] = best;
    // Sorting and upload are estimated as the first walk less the second: 3.0 ms and 2.2 ms give
    // 0.8 ms. The figure is held at zero for when noise makes the second walk the slower.
    if (mode == 0)
      std::printf("r3d frame, native: %d textured quads in %d models: faces %.2f ms (%.0f%% of a tick), sort and upload "
                  "about %.2f ms (%.0f%%), the pass's draws %.2f ms (%.0f%%), %d draw calls a frame; transforms and faces "
                  "%.2f ms\n",
                  MODEL_COUNT * QUADS, MODEL_COUNT, best.emit_ms, best.emit_ms / TICK_MS * 100,
                  std::max(0.0, best.walk_ms - best.again_ms), std::max(0.0, best.walk_ms - best.again_ms) / TICK_MS * 100,
                  best.again_ms, best.again_ms / TICK_MS * 100, best.draw_calls, best.build_ms);
    else
      std::printf("r3d frame, psx: the game's emitters %.2f ms (%.0f%%), the walk's decoding and draws %.2f ms (%.0f%%), "
                  "%d draw calls a frame; transforms and emitters %.2f ms\n",
                  best.emit_ms, best.emit_ms / TICK_MS * 100, best.walk_ms, best.walk_ms / TICK_MS * 100, best.draw_calls,
                  best.build_ms);
    gl_shutdown();
  }
  // A frame is its build and one walk; the repeated walk is left out. A ratio below 1 means the
  // native renderer is faster.
  const double native = result[0].build_ms + result[0].walk_ms, game = result[1].build_ms + result[1].walk_ms;
  std::printf("r3d frame: native %.2f ms, psx %.2f ms (native / psx = %.2f)\n", native, game, native / game);
  unsetenv("ZEPT_RENDER3D");
  return 0;
}
