// What the window asks of the command processor: the reset at opening, the field flip and the
// displayed area at every present, and video memory for its dumps.
#include "gpu/command/gpu.h"
#include "gpu/window/window_backend.h"

namespace {

void display_area(VideoDisplayArea* out) {
  DisplayGeometry g;
  gpu_display_geometry(&g);
  out->x = g.x;
  out->y = g.y;
  out->width = g.width;
  out->height = g.height;
  out->is_24bit = g.rgb24;
  out->enabled = g.enabled;
}

const u16* vram_pixels() { return gpu_vram(); }

}  // namespace

ZEPT_FILL_HOOK(window_gpu_reset, gpu_reset);
ZEPT_FILL_HOOK(window_gpu_toggle_field, gpu_toggle_field);
ZEPT_FILL_HOOK(window_gpu_display_geometry, display_area);
ZEPT_FILL_HOOK(window_gpu_display_to_rgba, gpu_display_to_rgba);
ZEPT_FILL_HOOK(window_gpu_vram_pixels, vram_pixels);
