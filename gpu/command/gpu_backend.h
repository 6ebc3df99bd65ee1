// The drawing back end behind the command processor.
//
// The command processor keeps `Vram`, the CPU copy of video memory, for every transfer, copy,
// fill and read; it never rasterises. Polygons, lines, rectangles and fills go to the back end,
// which draws them into its own surfaces (a fill is in both copies: what the CPU reads of video
// memory that only transfers and fills wrote is the same with a back end and without one). Because the two copies of video memory differ, the
// command processor tells the back end before it reads or overwrites `Vram` and after it has
// written it, so that the back end can read drawn pixels back or re-upload what the CPU wrote.
//
// How a back end plugs in: derive from GpuBackend, override what it implements, and call
// gpu_set_backend(&instance) once it can draw (gpu_set_backend(nullptr) when it shuts down).
// Every method has a do-nothing default, which is what runs while no back end is installed.
// All calls come from the game thread.
//
// Rectangles given to the coherence calls are (x, y, w, h) with 0 <= x < 1024, 0 <= y < 512,
// 1 <= w <= 1024 and 1 <= h <= 512; they may run past x = 1024 or y = 512, in which case they
// wrap to column or row 0 (split them into up to four pieces).
#pragma once

#include "gpu/command/gpu_types.h"

class GpuBackend {
 public:
  virtual ~GpuBackend() = default;

  // ---- drawing ----------------------------------------------------------------------------
  // One triangle in the order given. Oversized triangles (1024 or more wide, 512 or more
  // high) have been dropped already.
  virtual void emit_triangle(const PrimState& state, const GpuVertex& a, const GpuVertex& b,
                             const GpuVertex& c) {}
  // A rectangle or sprite: (x, y) top left, w x h pixels (each 1..1023 or 1..511, or 0 for a
  // variable-size rectangle of zero size), one colour, texel origin u, v with the flips of
  // the draw mode.
  virtual void emit_rect(const PrimState& state, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b,
                         s32 u, s32 v, bool x_flip, bool y_flip) {}
  // A one-pixel line between two ends (both drawn); colours run from a to b.
  virtual void emit_line(const PrimState& state, const GpuVertex& a, const GpuVertex& b) {}
  // A fill of video memory that ignores clip, offset and mask bits; `colour` is 0xBBGGRR in
  // the low 24 bits (the top byte may hold the command code). May wrap like a transfer.
  virtual void fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour) {}
  // A 15-bit picture of pw x ph pixels drawn, filtered, over the video-memory rectangle
  // (x, y, w, h) at the resolution of the surface there.
  virtual void draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph) {}

  // ---- video-memory coherence -------------------------------------------------------------
  // The CPU is about to read the rectangle of `Vram` (a store, a copy's source, the display
  // conversion): every pixel drawn there must be in `Vram` first.
  virtual void before_vram_store(s32 x, s32 y, s32 w, s32 h) {}
  // The CPU is about to overwrite the rectangle (a load, a copy's destination): drawn pixels
  // in cells it covers only partly must reach `Vram` first.
  virtual void before_vram_load(s32 x, s32 y, s32 w, s32 h) {}
  // The CPU has written the rectangle of `Vram`.
  virtual void after_vram_write(s32 x, s32 y, s32 w, s32 h) {}

  // ---- surfaces ---------------------------------------------------------------------------
  // When a surface with widescreen margins has exactly this screen area, widens the clip to
  // its margins and returns its 1-based number; otherwise leaves the clip alone and returns 0.
  // The command processor keeps the answer for its clip until the clip changes or the back end
  // calls gpu_backend_surfaces_changed().
  virtual s32 clip_in_surface(GpuClip& clip) { return 0; }
  // The game set a drawing or display area: make sure an upscaled surface exists for it.
  virtual void prepare_area_surface(s32 x, s32 y, s32 w, s32 h) {}
};

// The installed back end, or the do-nothing one.
extern GpuBackend* gpu_current_backend;
inline GpuBackend& gpu_backend() { return *gpu_current_backend; }
// Installs a back end; nullptr goes back to the do-nothing one. Returns the one it replaces
// (nullptr when that was the do-nothing one).
GpuBackend* gpu_set_backend(GpuBackend* backend);
// The installed back end made or removed a surface, or anything else that may change what its
// clip_in_surface answers: the command processor asks it again.
void gpu_backend_surfaces_changed();
