// Where the command processor and the window reach the back end: the GPU's back-end interface,
// installed while the back end is on, and the window's hooks.
#include "gpu/command/gpu_backend.h"
#include "gpu/gl/gl_internal.h"
#include "gpu/window/window_backend.h"

namespace {

// Connects the GPU command processor and the window to the OpenGL back end by handing each call
// straight to its gl_ function. The class has no state of its own, so the single static object can
// be installed and removed at will; what the calls share lives behind the gl_ functions. Only the
// GPU interface depends on gl_install_gpu_backend, while the window's hooks are filled separately
// at the end.
class GlGpuBackend final : public GpuBackend {
 public:
  void emit_triangle(const PrimState& s, const GpuVertex& a, const GpuVertex& b, const GpuVertex& c) override {
    gl_emit_triangle(s, a, b, c);
  }
  void emit_rect(const PrimState& s, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 u, s32 v, bool x_flip,
                 bool y_flip) override {
    gl_emit_rect(s, x, y, w, h, r, g, b, u, v, x_flip, y_flip);
  }
  void emit_line(const PrimState& s, const GpuVertex& a, const GpuVertex& b) override { gl_emit_line(s, a, b); }
  void fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour) override { gl_fill_rect(x, y, w, h, colour); }
  void draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph) override {
    gl_draw_picture(x, y, w, h, pixels, pw, ph);
  }
  void before_vram_store(s32 x, s32 y, s32 w, s32 h) override { gl_before_vram_store(x, y, w, h); }
  void before_vram_load(s32 x, s32 y, s32 w, s32 h) override { gl_before_vram_load(x, y, w, h); }
  void after_vram_write(s32 x, s32 y, s32 w, s32 h) override { gl_after_vram_write(x, y, w, h); }
  s32 clip_in_surface(GpuClip& clip) override { return gl_clip_in_surface(clip); }
  void prepare_area_surface(s32 x, s32 y, s32 w, s32 h) override { gl_prepare_area_surface(x, y, w, h); }
};

GlGpuBackend backend;

// The int pointers are passed on as s32 pointers, which compiles only while s32 is int.
u32* capture(int x, int y, int w, int h, int* out_w, int* out_h) { return gl_capture_rect(x, y, w, h, out_w, out_h); }
void before_store(int x, int y, int w, int h) { gl_before_vram_store(x, y, w, h); }

}  // namespace

// Switching off removes the back end only if it is the one installed, so another one is left in
// place and a second call does nothing.
void gl_install_gpu_backend(bool on) {
  if (on)
    gpu_set_backend(&backend);
  else if (&gpu_backend() == &backend)
    gpu_set_backend(nullptr);
}

ZEPT_FILL_HOOK(window_gl_init, gl_init);
ZEPT_FILL_HOOK(window_gl_shutdown, gl_shutdown);
ZEPT_FILL_HOOK(window_gl_present, gl_present);
ZEPT_FILL_HOOK(window_gl_set_widescreen, gl_set_widescreen);
ZEPT_FILL_HOOK(window_gl_before_vram_store, before_store);
ZEPT_FILL_HOOK(window_gl_capture_rect, capture);
