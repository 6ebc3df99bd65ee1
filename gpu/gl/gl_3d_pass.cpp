/*
 * Runs one 3D pass at a time over the render surfaces, with its view, current area, bounds and
 * vertex count in file-level variables. gl_begin_3d_pass uploads the vertices, clears depth and
 * sets gl.pass_open; area changes and batches are ignored unless that flag is set. Each batch is
 * drawn into every surface chosen for the current area, and gl_end_3d_pass marks the union of the
 * pass's areas as drawn. Waiting 2D work is flushed at the beginning, before each batch and at the
 * end, which keeps the drawing order.
 */
#include "gpu/gl/gl_3d_pass.h"

#include <algorithm>

#include "gpu/gl/gl_internal.h"

namespace {

// The area in use: drawing offset, inclusive edges and surface number, where 0 means no particular
// surface.
struct Area {
  s32 offset_x, offset_y;
  s32 x0, y0, x1, y1;
  s32 surface;
};

GlViewRecord view;
Area area;
GpuClip bounds;  // the union of the areas of the pass
int vertex_count;

bool valid_surface(s32 n) { return n >= 1 && n <= gl.surface_count; }
bool area_empty() { return area.x0 > area.x1 || area.y0 > area.y1; }

// Rows are held to 0..511 in any case, columns to 0..1023 only without a valid surface: a left
// edge of -40 stays -40 on a surface and becomes 0 otherwise.
void set_area(s32 offset_x, s32 offset_y, const GpuClip& clip, s32 surface) {
  area.offset_x = offset_x;
  area.offset_y = offset_y;
  area.x0 = clip.left;
  area.y0 = std::max(clip.top, 0);
  area.x1 = clip.right;
  area.y1 = std::min(clip.bottom, 511);
  area.surface = surface;
  if (!valid_surface(surface)) {
    area.x0 = std::max(area.x0, 0);
    area.x1 = std::min(area.x1, 1023);
    area.surface = 0;
  }
}

// Looks at the surface number again at each use, since the surface count may have changed since
// set_area. `out` needs room for as many surfaces as gl_surfaces_in_rect may return.
int surfaces_for_3d(Surface** out) {
  if (valid_surface(area.surface)) {
    out[0] = &gl.surfaces[area.surface - 1];
    return 1;
  }
  return gl_surfaces_in_rect(area.x0, area.y0, area.x1, area.y1, out);
}

}  // namespace

bool gl_3d_pass_open() { return gl.on && gl.pass_open; }

// For example, tpage 0x95 gives x 320, y 256 and depth 1, and clut 0x7802 gives x 32, y 480.
void gl_sync_texture_source(u16 tpage, u16 clut) {
  if (!gl.on) return;
  PrimState s{};
  s.textured = true;
  s.depth = static_cast<u8>((tpage >> 7) & 3);
  s.tpage_x = (tpage & 15) * 64;
  s.tpage_y = ((tpage >> 4) & 1) * 256;
  s.clut_x = (clut & 63) * 16;
  s.clut_y = (clut >> 6) & 511;
  s.win_mask_x = s.win_mask_y = 0xFF;
  gl_sync_texture_rects(s, 0, 0, 255, 255);
}

void gl_begin_3d_pass(const GlViewRecord& v, const GlVertex* vertices, int count) {
  if (!gl.on) return;
  gl_flush_if_any();
  gl_bring_up_to_date();
  view = v;
  set_area(v.offset_x, v.offset_y, GpuClip{v.clip_left, v.clip_top, v.clip_right, v.clip_bottom}, v.surface);
  // Cleared before the test for an empty area, so that the batches and the end of such a pass do
  // nothing.
  gl.pass_open = false;
  if (area_empty()) return;
  bounds = GpuClip{area.x0, area.y0, area.x1, area.y1};
  vertex_count = std::max(count, 0);
  glBindBuffer(GL_ARRAY_BUFFER, gl.r3d_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_count) * sizeof(GlVertex), vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // glClear obeys the depth mask and the scissor test, so writing is turned on here and the
  // scissor off below; otherwise old depths could survive.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  Surface* targets[GL_MAX_SURFACES + 1];
  const int n = surfaces_for_3d(targets);
  glDisable(GL_SCISSOR_TEST);
  for (int i = 0; i < n; ++i) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets[i]->framebuffer);
    glViewport(0, 0, targets[i]->gl_w, targets[i]->gl_h);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The near plane clips the pass's vertices (2D vertices give the clip distance 1): on for
  // the whole pass, as switching it is costly for some drivers.
  glEnable(GL_CLIP_DISTANCE0);
  gl.pass_open = true;
}

void gl_set_3d_area(s32 offset_x, s32 offset_y, const GpuClip& clip, s32 surface) {
  if (!gl.on || !gl.pass_open) return;
  set_area(offset_x, offset_y, clip, surface);
  // An empty area still becomes the current one, but its crossed edges must not stretch the
  // bounds.
  if (area_empty()) return;
  bounds.left = std::min(bounds.left, area.x0);
  bounds.top = std::min(bounds.top, area.y0);
  bounds.right = std::max(bounds.right, area.x1);
  bounds.bottom = std::max(bounds.bottom, area.y1);
}

void gl_draw_3d_batch(int first, int count, int kind, int texture) {
  if (!gl.on || !gl.pass_open || count < 1 || first < 0 || first + count > vertex_count) return;
  // Flushed before the set-up below, because drawing the 2D batch may change the program and
  // bindings.
  gl_flush_if_any();
  gl_bring_up_to_date();
  gl_use_main_program(gl.main_full);
  if (texture) gl_bind_hd_texture(texture);
  // The offset is added to the view's centre, so gl_set_3d_area can move the projection without a
  // new view.
  glUniform4f(gl.main_full.proj, static_cast<float>(area.offset_x) + view.centre_x,
              static_cast<float>(area.offset_y) + view.centre_y, view.focal, view.near_z);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_BUFFER, gl.vram_texture);
  glBindVertexArray(gl.r3d_vao);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  Surface* targets[GL_MAX_SURFACES + 1];
  const int n = surfaces_for_3d(targets);
  for (int i = 0; i < n; ++i) {
    const Surface& s = *targets[i];
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    if (!gl_scissor_surface(s, area.x0, area.y0, area.x1, area.y1, area.surface != 0)) continue;
    gl_surface_uniforms(s);
    // Colour is drawn without depth writes. Semi-transparent and subtractive batches are therefore
    // hidden by nearer opaque ones but hide nothing themselves.
    glDepthMask(GL_FALSE);
    glUniform1i(gl.main_full.dpass, 0);
    // Subtractive batches need two blend passes over the same triangles; the other kinds take one.
    if (kind == GL_3D_SUBTRACTIVE) {
      gl_set_blend_pass(1);
      glDrawArrays(GL_TRIANGLES, first, count);
      gl_set_blend_pass(2);
      glDrawArrays(GL_TRIANGLES, first, count);
    } else {
      gl_set_blend_pass(0);
      glDrawArrays(GL_TRIANGLES, first, count);
      if (kind == GL_3D_OPAQUE) {
        // The colour was tested at a slightly nearer depth; the exact one is written now.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glUniform1i(gl.main_full.dpass, 1);
        glDrawArrays(GL_TRIANGLES, first, count);
        // Colour writes must come back on before the next surface or batch, which would otherwise
        // draw only depth.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUniform1i(gl.main_full.dpass, 0);
      }
    }
    // Counts one per surface drawn, even where the triangles went through twice.
    ++gl_counters().draw_calls;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // The target stays bound for the pass's next batch (every draw binds its own target first);
  // the end of the pass goes back to the default framebuffer.
  glBindVertexArray(0);
}

void gl_end_3d_pass() {
  if (!gl.on || !gl.pass_open) return;
  // Flushed while the pass is still open, so the last 2D batch is drawn under the same conditions
  // as those before it.
  gl_flush_if_any();
  gl.pass_open = false;
  glDisable(GL_CLIP_DISTANCE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The union is one rectangle: areas over columns 0..99 and 200..299 mark 0..299.
  gl_mark_drawn(area.surface, bounds.left, bounds.top, bounds.right, bounds.bottom);
}
