// What the window asks of the modules that draw: the OpenGL back end, the GPU command
// processor and the native 3D renderer fill these hooks. Every one may be empty; the window
// then still opens, clears and swaps on its own.
#pragma once

#include "runtime/core/hook.h"

struct SDL_Window;

// The displayed area of video memory, as the GPU's display registers describe it.
struct VideoDisplayArea {
  int x, y;           // display start in video memory
  int width, height;  // displayed pixels
  bool is_24bit;
  bool enabled;
};

// OpenGL back end: start (0, or -1 on failure), stop, draw the picture and swap, widescreen.
ZEPT_HOOK(int, window_gl_init, int scale, int drawable_width, int drawable_height);
ZEPT_HOOK(void, window_gl_shutdown);
ZEPT_HOOK(void, window_gl_present, SDL_Window* window, int x, int y, int width, int height, bool is_24bit,
          bool enabled);
ZEPT_HOOK(void, window_gl_set_widescreen, int on);
// Brings the CPU copy of video memory up to date over a rectangle before it is read.
ZEPT_HOOK(void, window_gl_before_vram_store, int x, int y, int width, int height);
// The rectangle at surface resolution as BGRA words (alpha 0xFF), malloc'ed (the caller frees
// it), or null.
ZEPT_HOOK(u32*, window_gl_capture_rect, int x, int y, int width, int height, int* out_width, int* out_height);

// GPU command processor.
ZEPT_HOOK(void, window_gpu_reset);
ZEPT_HOOK(void, window_gpu_toggle_field);
ZEPT_HOOK(void, window_gpu_display_geometry, VideoDisplayArea* out);
// The displayed area as 0xAARRGGBB words at `pitch` pixels a row, clamped to the maxima;
// the clamped size in *out_width and *out_height.
ZEPT_HOOK(void, window_gpu_display_to_rgba, u32* out, int pitch, int max_width, int max_height, int* out_width,
          int* out_height);
// The CPU copy of video memory: 1024 x 512 pixels of 5-5-5 colour.
ZEPT_HOOK(const u16*, window_gpu_vram_pixels);

// Native 3D renderer.
ZEPT_HOOK(bool, window_r3d_enabled);
// The game's item renderer sets the model context around the transform of an item drawn beyond
// its 16-bit view: the 3 x 3 model-to-view matrix (9 doubles, row by row), the view-space
// translation (3 doubles), the fog start (the largest int: no fog) and the fog shift.
ZEPT_HOOK(void, r3d_set_model_context, const double* matrix, const double* translation, int fog_start, int fog_shift);
ZEPT_HOOK(void, r3d_clear_model_context);
