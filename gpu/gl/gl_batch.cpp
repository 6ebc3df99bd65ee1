// The one CPU-side batch of 2D triangles: primitives that share clip rectangle, target surface,
// replacement texture and subtractive mode go to the GPU in one upload and one draw per surface.
#include <algorithm>

#include "gpu/gl/gl_internal.h"
#include "runtime/log/log.h"

GlBatch gl_batch;

namespace {
GlCounters counters;
bool mask_test_reported = false;
}  // namespace

GlCounters& gl_counters() { return counters; }

void gl_reset_batch() {
  gl_batch.count = 0;
  gl_batch.planes_used = false;
  gl_batch.palette_rows = 0;
  gl_batch.clip = GpuClip{0, 0, -1, -1};
  gl_batch.box = GpuClip{0, 0, -1, -1};
  gl_batch.hd_texture = 0;
  gl_batch.surface = 0;
  gl_batch.subtractive = false;
  gl_batch.semi = false;
  gl_batch.float_texels = false;
}

bool gl_batch_overlaps(s32 x0, s32 y0, s32 x1, s32 y1) {
  const GpuClip& b = gl_batch.box;
  return gl_batch.count > 0 && x0 <= b.right && b.left <= x1 && y0 <= b.bottom && b.top <= y1;
}

GlVertex* gl_batch_alloc(const PrimState& state, int n, s32 x0, s32 y0, s32 x1, s32 y1, bool float_texels) {
  const GpuClip& c = state.clip;
  if (c.left > c.right || c.top > c.bottom) return nullptr;
  if (x1 < c.left || x0 > c.right || y1 < c.top || y0 > c.bottom) return nullptr;
  x0 = std::max(x0, c.left);
  y0 = std::max(y0, c.top);
  x1 = std::min(x1, c.right);
  y1 = std::min(y1, c.bottom);
  if (state.check_mask && !mask_test_reported) {
    mask_test_reported = true;
    log_line("[gl] mask-bit test is not implemented (drawing ignores it)");
  }
  const bool subtractive = state.semi && state.abr == 2;
  const int hd = (state.textured && state.depth == TEXEL_REPLACEMENT) ? (state.clut_x / 16 | state.clut_y << 6) : 0;
  GlBatch& b = gl_batch;
  if (b.count > 0 && (b.subtractive != subtractive || b.hd_texture != hd || b.surface != state.surface ||
                      b.clip.left != c.left || b.clip.top != c.top || b.clip.right != c.right ||
                      b.clip.bottom != c.bottom || b.count + n > GL_BATCH_VERTICES))
    gl_flush();
  if (b.count == 0) {
    b.clip = c;
    b.hd_texture = hd;
    b.surface = state.surface;
    b.subtractive = subtractive;
    b.semi = false;
    b.box = GpuClip{x0, y0, x1, y1};
    b.float_texels = false;
  } else {
    b.box.left = std::min(b.box.left, x0);
    b.box.top = std::min(b.box.top, y0);
    b.box.right = std::max(b.box.right, x1);
    b.box.bottom = std::max(b.box.bottom, y1);
  }
  // A batch with any primitive whose texel coordinates the vertices carry is drawn with the
  // build of the program that reads them (which steps the others as well).
  b.float_texels = b.float_texels || float_texels;
  b.semi = b.semi || state.semi;
  GlVertex* first = b.vertices + b.count;
  b.count += n;
  return first;
}

namespace {

// The row below video memory that holds a palette the GPU's palette cache kept: the row this
// batch already gave it, or a new one (a full texture first draws the batch).
int palette_row(const PrimState& s) {
  GlBatch& b = gl_batch;
  for (int i = 0; i < b.palette_rows; ++i)
    if (b.palette_generations[i] == s.palette_generation) return i;
  if (b.palette_rows == GL_PALETTE_ROWS) gl_flush();
  const int row = b.palette_rows++;
  b.palette_generations[row] = s.palette_generation;
  glBindBuffer(GL_TEXTURE_BUFFER, gl.vram_buffer);
  glBufferSubData(GL_TEXTURE_BUFFER, (512 + row) * 1024 * 2, 256 * 2, s.palette);
  return row;
}

}  // namespace

GlPrimWords gl_prim_words(const PrimState& s) {
  GlPrimWords w;
  w.info = gl_prim_info(s);
  w.clut = static_cast<u16>((s.clut_x / 16) | (s.clut_y << 6));
  if (s.palette && s.textured && s.depth <= TEXEL_8BIT) w.clut = static_cast<u16>(0x8000 | palette_row(s));
  w.flags = s.dither ? GL_FLAG_DITHER : 0;
  return w;
}

void gl_make_vertex(GlVertex* out, const PrimState& state, const GlPrimWords& words, const GpuVertex& v,
                    bool has_depth) {
  if (has_depth && gl.precise) {
    out->x = v.px;
    out->y = v.py;
  } else {
    out->x = static_cast<float>(v.x);
    out->y = static_cast<float>(v.y);
  }
  out->z = (has_depth && gl.perspective) ? v.pz : 1.0f;
  out->r = v.r;
  out->g = v.g;
  out->b = v.b;
  out->a = words.flags;
  out->u = static_cast<float>(v.u);
  out->v = static_cast<float>(v.v);
  out->clut = words.clut;
  out->info = words.info;
  out->win_mask_x = state.win_mask_x;
  out->win_mask_y = state.win_mask_y;
  out->win_offset_x = state.win_offset_x;
  out->win_offset_y = state.win_offset_y;
  out->lo_u = 0;
  out->lo_v = 0;
  out->hi_u = 255;
  out->hi_v = 255;
}

void gl_flush() {
  if (!gl.on) return;
  GlBatch& b = gl_batch;
  if (b.count == 0) return;
  gl_bring_up_to_date();
  const s32 x0 = std::max(b.box.left, b.clip.left), y0 = std::max(b.box.top, b.clip.top);
  const s32 x1 = std::min(b.box.right, b.clip.right), y1 = std::min(b.box.bottom, b.clip.bottom);

  // Without a replacement texture the batch is 2D primitives only: the program without the rest.
  gl_use_main_program(b.hd_texture ? gl.main_full : b.float_texels ? gl.main_2d_float_texels : gl.main_2d);
  if (b.hd_texture) gl_bind_hd_texture(b.hd_texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_BUFFER, gl.vram_texture);
  glBindVertexArray(gl.batch_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.batch_vbo);
  // Fresh storage of just the batch's size each time: the driver never waits for a draw that
  // still reads the old, and touches no more memory than the batch holds.
  glBufferData(GL_ARRAY_BUFFER, b.count * sizeof(GlVertex), b.vertices, GL_STREAM_DRAW);
  if (b.planes_used) {
    glBindBuffer(GL_ARRAY_BUFFER, gl.batch_planes_vbo);
    glBufferData(GL_ARRAY_BUFFER, b.count * sizeof(GpuTrianglePlanes), b.planes, GL_STREAM_DRAW);
  }
  if (gl.pass_open) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
  }
  if (x0 <= x1 && y0 <= y1) {
    Surface* targets[GL_MAX_SURFACES + 1];
    int n;
    if (b.surface >= 1 && b.surface <= gl.surface_count) {
      targets[0] = &gl.surfaces[b.surface - 1];
      n = 1;
    } else {
      n = gl_surfaces_in_rect(x0, y0, x1, y1, targets);
    }
    for (int i = 0; i < n; ++i) {
      const Surface& s = *targets[i];
      glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
      if (!gl_scissor_surface(s, b.clip.left, b.clip.top, b.clip.right, b.clip.bottom, b.surface != 0)) continue;
      gl_surface_uniforms(s);
      if (b.subtractive) {
        gl_set_blend_pass(1);
        glDrawArrays(GL_TRIANGLES, 0, b.count);
        gl_set_blend_pass(2);
        glDrawArrays(GL_TRIANGLES, 0, b.count);
      } else if (b.semi || b.hd_texture) {
        gl_set_blend_pass(0);
        glDrawArrays(GL_TRIANGLES, 0, b.count);
      } else {
        // Nothing in the batch blends (a replacement texture's translucent texels would): the
        // blend unit would only copy the colour, and costs a software renderer every pixel.
        glDisable(GL_BLEND);
        glUniform1i(gl.main_in_use->pass, 0);
        glDrawArrays(GL_TRIANGLES, 0, b.count);
      }
      ++counters.draw_calls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  gl_mark_drawn(b.surface, x0, y0, x1, y1);
  ++counters.flushes;
  b.count = 0;
  b.planes_used = false;
  b.palette_rows = 0;
}
