// The upscaled surfaces over the game's screen areas, the video-memory target, and the geometry
// that maps video-memory rectangles onto them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gpu/command/gpu_backend.h"
#include "gpu/gl/gl_internal.h"
#include "runtime/log/log.h"

// Keeps the list of upscaled surfaces laid over rectangles of video memory and picks the one a
// drawing, a clip rectangle or the display should use, with gl.vram_target as the fallback.
// gl_prepare_area_surface drives the list: it evicts what overlaps a new area, then adds a surface
// for it. Adding and evicting both call gl_read_back before the list changes and mark the area's
// cells stale afterwards. Each surface has a screen rectangle, which matches video memory, and a
// possibly wider one with margins that exist only on the surface. Pointers and numbers of surfaces
// hold only until an eviction, which moves later entries down.
int gl_surface_count() { return gl.on ? gl.surface_count : 0; }

// The position and size are those of the screen without margins, while gl_w and gl_h count the
// margins too, so their ratio is not the scale. On false the outputs are left unwritten.
bool gl_surface_info(int i, s32* screen_x, s32* y, s32* screen_w, s32* h, s32* gl_w, s32* gl_h) {
  if (!gl.on || i < 0 || i >= gl.surface_count) return false;
  const Surface& s = gl.surfaces[i];
  *screen_x = s.screen_x;
  *y = s.y;
  *screen_w = s.screen_w;
  *h = s.h;
  *gl_w = s.gl_w;
  *gl_h = s.gl_h;
  return true;
}

int gl_widescreen_margin() { return gl.margin; }

// Surface numbers count from 1, as gl_clip_in_surface returns them; with 0 the full width of video
// memory applies. Drawing in a surface's margins must not mark the cells of its neighbours, hence
// the cut to the screen columns. Cells are 16 pixels square: x from 10 to 40 marks columns 0 to 2.
void gl_mark_drawn(s32 surface_number, s32 x0, s32 y0, s32 x1, s32 y1) {
  s32 lo = 0, hi = 1023;
  if (surface_number >= 1 && surface_number <= gl.surface_count) {
    const Surface& s = gl.surfaces[surface_number - 1];
    lo = s.screen_x;
    hi = s.screen_x + s.screen_w - 1;
  }
  x0 = std::max(x0, lo);
  x1 = std::min(x1, hi);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, 511);
  // Needed before the shift: an empty span such as 5 to 3 would still fall in one cell and mark
  // it.
  if (x0 > x1 || y0 > y1) return;
  for (s32 row = y0 >> 4; row <= y1 >> 4; ++row)
    for (s32 col = x0 >> 4; col <= x1 >> 4; ++col) gl_set_cell_flags(col, row, CELL_GPU_NEWER, 0);
}

// Bounds are inclusive, and out needs room for one entry more than there are surfaces.
int gl_surfaces_in_rect(s32 x0, s32 y0, s32 x1, s32 y1, Surface** out) {
  int n = 0;
  bool contained = false;
  for (int i = 0; i < gl.surface_count; ++i) {
    Surface& s = gl.surfaces[i];
    const s32 sx0 = s.screen_x, sx1 = s.screen_x + s.screen_w - 1, sy0 = s.y, sy1 = s.y + s.h - 1;
    if (x1 < sx0 || x0 > sx1 || y1 < sy0 || y0 > sy1) continue;
    out[n++] = &s;
    if (x0 >= sx0 && x1 <= sx1 && y0 >= sy0 && y1 <= sy1) contained = true;
  }
  // The video-memory target is left out only if a single surface holds the whole rectangle; two
  // that cover it between them do not count.
  if (!contained) out[n++] = &gl.vram_target;
  return n;
}

// Widens x and w to take in the margins only when the request is exactly the surface's screen:
// with margins of 80, 0 and 512 become -80 and 672. A smaller part inside it keeps its own bounds.
Surface* gl_surface_for_display(s32* x, s32* w, s32 y, s32 h) {
  for (int i = 0; i < gl.surface_count; ++i) {
    Surface& s = gl.surfaces[i];
    if (*x < s.screen_x || *x + *w > s.screen_x + s.screen_w || y < s.y || y + h > s.y + s.h) continue;
    if (*x == s.screen_x && *w == s.screen_w && y == s.y && h == s.h) {
      *x = s.x;
      *w = s.w;
    }
    return &s;
  }
  return &gl.vram_target;
}

s32 gl_clip_in_surface(GpuClip& clip) {
  if (!gl.on) return 0;
  for (int i = 0; i < gl.surface_count; ++i) {
    const Surface& s = gl.surfaces[i];
    // Without margins there is nothing to widen, so even an exact match yields 0.
    if (s.w == s.screen_w) continue;
    if (clip.left == s.screen_x && clip.right == s.screen_x + s.screen_w - 1 && clip.top == s.y &&
        clip.bottom == s.y + s.h - 1) {
      clip.left = s.x;
      clip.right = s.x + s.w - 1;
      return i + 1;
    }
  }
  return 0;
}

// On false the scissor is left as it was, so the caller has to skip the drawing.
bool gl_scissor_surface(const Surface& s, s32 x0, s32 y0, s32 x1, s32 y1, bool with_margins) {
  const s32 left = with_margins ? s.x : s.screen_x;
  const s32 right = with_margins ? s.x + s.w - 1 : s.screen_x + s.screen_w - 1;
  x0 = std::max(x0, left);
  x1 = std::min(x1, right);
  y0 = std::max(y0, s.y);
  y1 = std::min(y1, s.y + s.h - 1);
  if (x0 > x1 || y0 > y1) return false;
  auto up = [](float v) {
    s32 i = static_cast<s32>(v);
    return static_cast<float>(i) < v ? i + 1 : i;
  };
  // Both edges round up, so neighbouring rectangles meet without gap or overlap: at scale 2.5
  // pixel 0 covers columns 0 to 2 and pixel 1 covers 3 and 4.
  const s32 X0 = up(s.scale_x * static_cast<float>(x0 - s.x)), X1 = up(s.scale_x * static_cast<float>(x1 - s.x + 1));
  const s32 Y0 = up(s.scale_y * static_cast<float>(y0 - s.y)), Y1 = up(s.scale_y * static_cast<float>(y1 - s.y + 1));
  // Below scale 1 a pixel can vanish: at 0.5, pixel 1 runs from 1 to 1.
  if (X1 <= X0 || Y1 <= Y0) return false;
  glEnable(GL_SCISSOR_TEST);
  glScissor(X0, Y0, X1 - X0, Y1 - Y0);
  return true;
}

// The screen without margins is taken as 4:3 and the margins widen it in proportion. In a
// 1920x1080 window a width of 512 gives 1440x1080 at x 240; with margins of 80 it gives 1890x1080
// at x 15.
GlRect gl_fit_4_3(s32 width_with_margins, s32 width) {
  const double aspect = 4.0 / 3.0 * static_cast<double>(width_with_margins) / static_cast<double>(width);
  const s32 W = gl.window_w, H = gl.window_h;
  GlRect r{};
  if (static_cast<double>(W) > aspect * H) {
    r.h = H;
    r.w = std::min(W, static_cast<s32>(aspect * H + 0.5));
    r.x = (W - r.w) / 2;
  } else {
    r.w = W;
    r.h = std::min(H, static_cast<s32>(W / aspect + 0.5));
    r.y = (H - r.h) / 2;
  }
  return r;
}

bool gl_create_surface(Surface* s, s32 x, s32 y, s32 w, s32 h, s32 margin, s32 gl_w, s32 gl_h) {
  if (gl_w < 1 || gl_h < 1 || std::max(gl_w, gl_h) > gl.max_texture) return false;
  // Cleared first so that the failure path deletes only the objects made so far.
  std::memset(s, 0, sizeof *s);
  s->x = x - margin;
  s->y = y;
  s->w = w + 2 * margin;
  s->h = h;
  s->screen_x = x;
  s->screen_w = w;
  s->gl_w = gl_w;
  s->gl_h = gl_h;
  s->scale_x = static_cast<float>(gl_w) / static_cast<float>(s->w);
  s->scale_y = static_cast<float>(gl_h) / static_cast<float>(h);
  s->texture = gl_create_texture(GL_RGBA8, gl_w, gl_h, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &s->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, s->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, gl_w, gl_h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &s->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || glGetError() != GL_NO_ERROR) {
    gl_delete_surface(s);
    return false;
  }
  return true;
}

void gl_delete_surface(Surface* s) {
  if (s->framebuffer) glDeleteFramebuffers(1, &s->framebuffer);
  if (s->depth) glDeleteRenderbuffers(1, &s->depth);
  if (s->texture) glDeleteTextures(1, &s->texture);
  std::memset(s, 0, sizeof *s);
}

// Unlike gl_evict_surface this reads nothing back, so pixels held only by the surfaces are lost.
void gl_delete_all_surfaces() {
  for (int i = 0; i < gl.surface_count; ++i) gl_delete_surface(&gl.surfaces[i]);
  gl.surface_count = 0;
  gpu_backend_surfaces_changed();
}

namespace {
void mark_area(s32 x, s32 y, s32 w, s32 h, u8 set, u8 clear) {
  const s32 x0 = std::max(x, 0), x1 = std::min(x + w - 1, 1023);
  const s32 y0 = std::max(y, 0), y1 = std::min(y + h - 1, 511);
  // The tests inside the loop conditions stop an empty area from marking the cell both its ends
  // fall in.
  for (s32 row = y0 >> 4; row <= y1 >> 4 && y0 <= y1; ++row)
    for (s32 col = x0 >> 4; col <= x1 >> 4 && x0 <= x1; ++col) gl_set_cell_flags(col, row, set, clear);
}
}  // namespace

void gl_add_surface(s32 x, s32 y, s32 w, s32 h) {
  const s32 m = (w == 512 && h == 240) ? gl.margin : 0;
  const s32 wm = w + 2 * m;
  // New surfaces are appended, so entry 0 is the one that has been in the list longest.
  if (gl.surface_count == GL_MAX_SURFACES) gl_evict_surface(0);
  gl_read_back(x, y, x + w - 1, y + h - 1);
  s32 gw, gh;
  if (gl.scale > 0) {
    gw = wm * gl.scale;
    gh = h * gl.scale;
  } else {
    const GlRect r = gl_fit_4_3(wm, w);
    gw = r.w;
    gh = r.h;
  }
  Surface& s = gl.surfaces[gl.surface_count];
  if (!gl_create_surface(&s, x, y, w, h, m, gw, gh)) {
    log_line("[gl] no %dx%d surface for the screen at %d,%d", gw, gh, x, y);
    return;
  }
  // Counted only once creation has succeeded; a failed one leaves the area to the video-memory
  // target.
  ++gl.surface_count;
  gpu_backend_surfaces_changed();
  mark_area(x, y, w, h, CELL_SURFACES_STALE, 0);
  if (gl.stats)
    log_line("[gl] surface for the screen at %d,%d %dx%d (+%d each side): %dx%d pixels", x, y, w, h, m, gw, gh);
}

void gl_evict_surface(int index) {
  if (index < 0 || index >= gl.surface_count) return;
  Surface& s = gl.surfaces[index];
  // Copied out because s refers to the slot that the deletion zeroes and the shift overwrites.
  const s32 x = s.screen_x, y = s.y, w = s.screen_w, h = s.h;
  gl_read_back(x, y, x + w - 1, y + h - 1);
  gl_delete_surface(&gl.surfaces[index]);
  for (int i = index; i + 1 < gl.surface_count; ++i) gl.surfaces[i] = gl.surfaces[i + 1];
  --gl.surface_count;
  // The last entry was copied down, so its old slot must not keep the same GL names.
  std::memset(&gl.surfaces[gl.surface_count], 0, sizeof(Surface));
  gpu_backend_surfaces_changed();
  mark_area(x, y, w, h, CELL_SURFACES_STALE, 0);
}

void gl_prepare_area_surface(s32 x, s32 y, s32 w, s32 h) {
  // At scale 1 a surface would gain nothing, and areas under 256x192 are not treated as screens.
  if (!gl.on || gl.scale == 1 || w < 256 || h < 192 || x < 0 || y < 0 || x + w > 1024 || y + h > 512) return;
  for (int i = 0; i < gl.surface_count; ++i) {
    const Surface& s = gl.surfaces[i];
    if (s.screen_x == x && s.y == y && s.screen_w == w && s.h == h) return;
  }
  gl_flush_if_any();
  // Backwards, because an eviction moves only the entries after it, which have been tested
  // already.
  for (int i = gl.surface_count - 1; i >= 0; --i) {
    const Surface& s = gl.surfaces[i];
    if (x < s.screen_x + s.screen_w && s.screen_x < x + w && y < s.y + s.h && s.y < y + h) gl_evict_surface(i);
  }
  gl_add_surface(x, y, w, h);
}

// The caller owns the returned buffer and releases it with free. Rows start at the area's lowest
// y, and the size is in surface pixels, margins included when the area is a whole screen.
u32* gl_capture_rect(s32 x, s32 y, s32 w, s32 h, s32* out_width, s32* out_height) {
  if (!gl.on || w < 1 || h < 1 || x < 0 || y < 0 || x + w > 1024 || y + h > 512) return nullptr;
  s32 cx = x, cw = w;
  Surface* s = gl_surface_for_display(&cx, &cw, y, h);
  const s32 X0 = gl_fb_edge(s->scale_x, cx, s->x), X1 = gl_fb_edge(s->scale_x, cx + cw, s->x);
  const s32 Y0 = gl_fb_edge(s->scale_y, y, s->y), Y1 = gl_fb_edge(s->scale_y, y + h, s->y);
  const s32 pw = X1 - X0, ph = Y1 - Y0;
  if (pw < 1 || ph < 1) return nullptr;
  u32* pixels = static_cast<u32*>(std::malloc(static_cast<size_t>(pw) * ph * 4));
  if (!pixels) return nullptr;
  // Pending primitives and stale cells must reach the surface before it is read.
  gl_flush_if_any();
  gl_bring_up_to_date();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s->framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(X0, Y0, pw, ph, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // As the picture shows them: the surfaces' 8c + 4 back to c x 255 / 31.
  for (s32 i = 0; i < pw * ph; ++i) {
    const u32 p = pixels[i];
    pixels[i] = 0xFF000000u | static_cast<u32>(gl_surface_to_display(p >> 16 & 0xFF)) << 16 |
                static_cast<u32>(gl_surface_to_display(p >> 8 & 0xFF)) << 8 | gl_surface_to_display(p & 0xFF);
  }
  *out_width = pw;
  *out_height = ph;
  return pixels;
}
