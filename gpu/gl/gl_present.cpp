// Once per tick: the displayed area of video memory shown in the window, fitted to 4:3 (wider
// with widescreen margins), straight from the surface that holds it or, for a 24-bit display,
// converted from `Vram` on the CPU. Surfaces follow the window's size and the margin here.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "gpu/command/gpu.h"
#include "gpu/gl/gl_internal.h"
#include "gpu/window/window_backend.h"
#include "runtime/log/log.h"

// Half of what 512 x 0.75 x w / h exceeds 512. A drawable without height (a minimised window)
// has no margin rather than a division by zero.
int gl_margin_for_drawable(int w, int h) {
  // A drawable of 4:3 or narrower gets no margin: 800 x 600 gives 2400 on both sides of the
  // comparison.
  if (w < 1 || h < 1 || !gl.widescreen || !zept_call(window_r3d_enabled) || w * 3 <= h * 4) return 0;
  const double wide = static_cast<double>(w) * 512.0 / static_cast<double>(h);
  // For 1920 x 1080, wide is 910.2, three quarters of it 682.7, and half of the excess over 512
  // rounds to 85. The margin stops at 400.
  return std::min(400, static_cast<int>((wide * 0.75 - 512.0) * 0.5 + 0.5));
}

namespace {

u32 rgb24_pixels[1024 * 512];

// Evicts each surface and adds its area again, so that it is built for the new margin and window
// size. The waiting batch is drawn first, while the surfaces it was meant for still exist.
void remake_surfaces(int m) {
  gl.margin = m;
  gl.margin_made = m;
  gl_flush_if_any();
  // The areas are copied, without their old margins, before the list changes. Evicting index 0
  // each time relies on the list closing up and on new surfaces going to its end.
  const int n = gl.surface_count;
  GlRect areas[GL_MAX_SURFACES];
  for (int i = 0; i < n; ++i)
    areas[i] = GlRect{gl.surfaces[i].screen_x, gl.surfaces[i].y, gl.surfaces[i].screen_w, gl.surfaces[i].h};
  for (int i = 0; i < n; ++i) {
    gl_evict_surface(0);
    gl_add_surface(areas[i].x, areas[i].y, areas[i].w, areas[i].h);
  }
}

// The largest centred 4:3 rectangle in the window: 1920 x 1080 gives 1440 x 1080 at x 240, and 600
// x 800 gives 600 x 450 at y 175.
GlRect rect_4_3(int W, int H) {
  GlRect r{};
  if (W * 3 <= H * 4) {
    r.w = W;
    r.h = std::min(H, static_cast<int>(W / (4.0 / 3.0) + 0.5));
    r.y = (H - r.h) / 2;
  } else {
    r.h = H;
    r.w = std::min(W, static_cast<int>(H * 4.0 / 3.0 + 0.5));
    r.x = (W - r.w) / 2;
  }
  return r;
}

void blit(GLuint texture, bool from_surface, const GlRect& out, int H, float s0, float t0, float s1, float t1) {
  // OpenGL counts window rows from the bottom, while `out` counts them from the top.
  glViewport(out.x, H - out.y - out.h, out.w, out.h);
  glUseProgram(gl.blit_program);
  glUniform1i(gl.blit_from_surface, from_surface ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Four vertices of position and texture coordinate, 64 bytes in all, which is exactly the
  // storage make_vertex_arrays gave the buffer.
  const float strip[16] = {-1, 1, s0, t0, 1, 1, s1, t0, -1, -1, s0, t1, 1, -1, s1, t1};
  glBindVertexArray(gl.blit_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.blit_vbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof strip, strip);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
}

void report_counters() {
  if (!gl.stats || ++gl.stats_frames < 60) return;
  gl.stats_frames = 0;
  GlCounters& c = gl_counters();
  log_line("[gl] last 60 frames: %d draw calls, %d readbacks (%d cells), %d atlas and %d render-target uploads",
           c.draw_calls, c.readbacks, c.cells_read, c.texture_uploads, c.surface_refreshes);
  c.draw_calls = c.readbacks = c.cells_read = c.texture_uploads = c.surface_refreshes = 0;
}

}  // namespace

void gl_set_widescreen(int on) { gl.widescreen = on != 0; }

void gl_present(SDL_Window* window, int x, int y, int width, int height, bool is_24bit, bool enabled) {
  if (!gl.on || !window) return;
  gl_flush_if_any();
  int W = 0, H = 0;
  SDL_GL_GetDrawableSize(window, &W, &H);

  if (W > 0 && H > 0) {
    const int m = gl_margin_for_drawable(W, H);
    bool remake = m != gl.margin_made;
    // The seen size is zero after gl_init, so the first present with a real drawable comes through
    // here. A fixed scale does not depend on the window, so only scale 0 rebuilds the surfaces.
    if (W != gl.seen_w || H != gl.seen_h) {
      gl.seen_w = W;
      gl.seen_h = H;
      gl.window_w = W;
      gl.window_h = H;
      if (gl.scale == 0) remake = true;
    }
    if (remake) remake_surfaces(m);
  }

  // Done before the window's framebuffer is bound, since the surface shown below has to hold the
  // latest pixels.
  gl_bring_up_to_date();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  // The scissor would also limit the clear, leaving old pixels in the bars beside the picture.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  if (W > 0 && H > 0 && width >= 1 && height >= 1 && enabled) {
    if (!is_24bit) {
      s32 sx = x, sw = width;
      Surface* s = gl_surface_for_display(&sx, &sw, y, height);
      const GlRect out = gl_fit_4_3(sw, width);  // the window size is W x H by now
      // Both edges round by the same rule, so neighbouring areas meet without a gap: coordinate
      // 320 at scale 3 gives 959.5, which rounds up to 960.
      const s32 s0 = gl_fb_edge(s->scale_x, sx, s->x), s1 = gl_fb_edge(s->scale_x, sx + sw, s->x);
      const s32 t0 = gl_fb_edge(s->scale_y, y, s->y), t1 = gl_fb_edge(s->scale_y, y + height, s->y);
      GLint filter;
      // A one-to-one copy needs no filtering, whatever ZEPT_FILTER asks for.
      if (s1 - s0 == out.w && t1 - t0 == out.h)
        filter = GL_NEAREST;
      else if (gl.filter)
        filter = GL_LINEAR;
      else if (s == &gl.vram_target)
        filter = GL_NEAREST;
      else
        filter = gl.scale == 0 ? GL_LINEAR : GL_NEAREST;
      glBindTexture(GL_TEXTURE_2D, s->texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      const float gw = static_cast<float>(s->gl_w), gh = static_cast<float>(s->gl_h);
      blit(s->texture, true, out, H, s0 / gw, t0 / gh, s1 / gw, t1 / gh);
    } else {
      s32 w = 0, h = 0;
      gpu_display_to_rgba(rgb24_pixels, 1024, 1024, 512, &w, &h);
      if (w > 0 && h > 0) {
        glBindTexture(GL_TEXTURE_2D, gl.display_texture);
        // The converted rows lie 1024 pixels apart even when the picture is narrower. The setting
        // is global, so it goes back to 0 for other uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 1024);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rgb24_pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        blit(gl.display_texture, false, rect_4_3(W, H), H, 0.0f, 0.0f, w / 1024.0f, h / 512.0f);
      }
    }
  }

  SDL_GL_SwapWindow(window);
  report_counters();
}
