// Keeping `Vram` and the OpenGL copies of video memory consistent, 16 x 16 pixels at a time:
// drawn cells are read back before the CPU looks at them, written cells are uploaded to the
// texture and redrawn into the surfaces.
#include <algorithm>
#include <cstring>

#include "gpu/command/gpu.h"
#include "gpu/gl/gl_internal.h"
#include "runtime/log/log.h"

// Each cell carries three bits saying which copy is behind, and the work is put off until somebody
// needs that copy. A CPU write marks its cells stale for the texture and the surfaces; the upload
// clears the first mark, the redraw the second. Cells flagged `CELL_GPU_NEWER` go the other way:
// `gl_read_back` copies them from the surfaces into `Vram` and marks the texture stale. Code that
// changes video memory must call `gl_before_vram_load` first and `gl_after_vram_write` afterwards.
// The per-flag counts allow early exits, so flags must change through `gl_set_cell_flags`.
VramCells gl_cells;

namespace {

u8 to_5_bits[256];
bool to_5_bits_ready = false;
// Staging pixels of one read-back; a whole video memory's worth at most.
u32 staging_pixels[1024 * 512];

// Takes a single bit, not a mask: any value other than the first two lands in slot 2.
int flag_index(u8 flag) { return flag == CELL_GPU_NEWER ? 0 : flag == CELL_SURFACES_STALE ? 1 : 2; }

// Calls fn(column, row) for the cells of an inclusive pixel rectangle inside video memory.
template <class Fn>
void for_cells(s32 x0, s32 y0, s32 x1, s32 y1, Fn fn) {
  // A rectangle wholly outside comes out empty: x 1030..1040 becomes 1030..1023 and is dropped.
  // Otherwise each touched cell counts, however little of it is covered: x 10..40 visits columns 0
  // to 2.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, 1023);
  y1 = std::min(y1, 511);
  if (x0 > x1 || y0 > y1) return;
  for (s32 row = y0 >> 4; row <= y1 >> 4; ++row)
    for (s32 col = x0 >> 4; col <= x1 >> 4; ++col) fn(col, row);
}

bool any_in(s32 x0, s32 y0, s32 x1, s32 y1, u8 flag) {
  if (!gl_any_cell(flag)) return false;
  bool found = false;
  for_cells(x0, y0, x1, y1, [&](int col, int row) { found |= (gl_cells.flags[row][col] & flag) != 0; });
  return found;
}

void draw_view_quads(const float* quads, int vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, gl.view_vbo);
  // A vertex is two floats, 8 bytes. The data stays in the buffer, so `gl_refresh_surfaces` can
  // draw it again for each surface without another upload.
  glBufferData(GL_ARRAY_BUFFER, vertices * 8, quads, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, vertices);
}

}  // namespace

u8 gl_table_8_to_5(int v) {
  if (!to_5_bits_ready) {
    // Dropping the low three bits maps 0..7 to 0 and 248..255 to 31.
    for (int i = 0; i < 256; ++i) to_5_bits[i] = static_cast<u8>(i >> 3);
    to_5_bits_ready = true;
  }
  return to_5_bits[v & 255];
}

// `set` is applied after `clear`, so a bit given in both ends up set. A count moves only when its
// bit really changes, which makes repeated calls on one cell harmless.
void gl_set_cell_flags(int column, int row, u8 set, u8 clear) {
  u8& f = gl_cells.flags[row][column];
  const u8 next = static_cast<u8>((f & ~clear) | set);
  for (u8 bit : {CELL_GPU_NEWER, CELL_SURFACES_STALE, CELL_TEXTURE_STALE}) {
    if ((f & bit) && !(next & bit)) --gl_cells.count[flag_index(bit)];
    if (!(f & bit) && (next & bit)) ++gl_cells.count[flag_index(bit)];
  }
  f = next;
}

void gl_reset_cells() {
  // Flags and counts must be zeroed together, or the marking below would count from a wrong start.
  // Any `CELL_GPU_NEWER` mark is dropped without a read-back.
  std::memset(&gl_cells, 0, sizeof gl_cells);
  for (int row = 0; row < CELL_ROWS; ++row)
    for (int col = 0; col < CELL_COLUMNS; ++col) gl_set_cell_flags(col, row, CELL_SURFACES_STALE | CELL_TEXTURE_STALE, 0);
}

void gl_upload_vram_texture() {
  if (!gl_any_cell(CELL_TEXTURE_STALE)) return;
  const u16* vram = gpu_vram();
  glBindBuffer(GL_TEXTURE_BUFFER, gl.vram_buffer);
  for (int row = 0; row < CELL_ROWS; ++row) {
    for (int col = 0; col < CELL_COLUMNS;) {
      if (!(gl_cells.flags[row][col] & CELL_TEXTURE_STALE)) {
        ++col;
        continue;
      }
      int end = col;
      while (end < CELL_COLUMNS && (gl_cells.flags[row][end] & CELL_TEXTURE_STALE)) {
        gl_set_cell_flags(end, row, 0, CELL_TEXTURE_STALE);
        ++end;
      }
      // Whole rows in one piece, parts of rows one row at a time.
      const int first = row * 16 * 1024 + col * 16, width = (end - col) * 16;
      // A full-width run is contiguous in memory, 16 lines of 1024 pixels. A narrower one has the
      // rest of each line between its pieces, and sending that too would overwrite cells outside
      // the run. Offsets count pixels, hence the factor 2 for bytes: row 2, column 3 starts at
      // pixel 32816, byte 65632.
      if (width == 1024)
        glBufferSubData(GL_TEXTURE_BUFFER, first * 2, 16 * 1024 * 2, vram + first);
      else
        for (int y = 0; y < 16; ++y)
          glBufferSubData(GL_TEXTURE_BUFFER, (first + y * 1024) * 2, width * 2, vram + first + y * 1024);
      ++gl_counters().texture_uploads;
      col = end;
    }
  }
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

void gl_refresh_surfaces() {
  if (!gl_any_cell(CELL_SURFACES_STALE)) return;
  // The quads below sample the texture, so it must be current first; otherwise old pixels would be
  // painted and the cells still lose their stale mark.
  if (gl_any_cell(CELL_TEXTURE_STALE)) gl_upload_vram_texture();
  // Room for one quad per cell, 6 vertices of 2 floats. Neighbouring stale cells in a row share a
  // quad, so it cannot overflow.
  static float quads[CELL_ROWS * CELL_COLUMNS * 12];
  int n = 0;
  for (int row = 0; row < CELL_ROWS; ++row) {
    for (int col = 0; col < CELL_COLUMNS;) {
      if (!(gl_cells.flags[row][col] & CELL_SURFACES_STALE)) {
        ++col;
        continue;
      }
      int end = col;
      while (end < CELL_COLUMNS && (gl_cells.flags[row][end] & CELL_SURFACES_STALE)) {
        gl_set_cell_flags(end, row, 0, CELL_SURFACES_STALE);
        ++end;
      }
      const float x0 = col * 16.0f, x1 = end == CELL_COLUMNS ? 1024.0f : end * 16.0f;
      const float y0 = row * 16.0f, y1 = y0 + 16.0f;
      const float q[12] = {x0, y0, x1, y0, x0, y1, x1, y0, x0, y1, x1, y1};
      std::memcpy(quads + n * 12, q, sizeof q);
      ++n;
      ++gl_counters().surface_refreshes;
      col = end;
    }
  }
  glUseProgram(gl.view_program);
  glBindVertexArray(gl.view_vao);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_BUFFER, gl.vram_texture);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.vram_target.framebuffer);
  glViewport(0, 0, 1024, 512);
  glUniform4f(gl.view_target, 0, 0, 1024, 512);
  glUniform4f(gl.view_map, 0, 0, 1, 1);
  draw_view_quads(quads, n * 6);
  for (int i = 0; i < gl.surface_count; ++i) {
    const Surface& s = gl.surfaces[i];
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glViewport(0, 0, s.gl_w, s.gl_h);
    // The rectangle is the surface's screen part, while the uniforms below map its whole width.
    if (!gl_scissor_surface(s, s.screen_x, s.y, s.screen_x + s.screen_w - 1, s.y + s.h - 1, false)) continue;
    glUniform4f(gl.view_target, static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w),
                static_cast<float>(s.h));
    glUniform4f(gl.view_map, static_cast<float>(s.x), static_cast<float>(s.y), s.scale_x, s.scale_y);
    glDrawArrays(GL_TRIANGLES, 0, n * 6);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
}

void gl_read_back(s32 x0, s32 y0, s32 x1, s32 y1) {
  if (!gl.on || !any_in(x0, y0, x1, y1, CELL_GPU_NEWER)) return;
  int c0 = CELL_COLUMNS, r0 = CELL_ROWS, c1 = -1, r1 = -1;
  for_cells(x0, y0, x1, y1, [&](int col, int row) {
    // The box shrinks to the drawn cells, so asking for a large area with one drawn cell transfers
    // 16 x 16 pixels.
    if (!(gl_cells.flags[row][col] & CELL_GPU_NEWER)) return;
    c0 = std::min(c0, col);
    c1 = std::max(c1, col);
    r0 = std::min(r0, row);
    r1 = std::max(r1, row);
  });
  // Waiting primitives must reach the surfaces before these are copied.
  gl_flush_if_any();
  // X1 and Y1 are exclusive: columns 2 to 3 give 32 and 64. `gl_surfaces_in_rect` takes inclusive
  // edges, hence the -1 there.
  const s32 X0 = c0 * 16, Y0 = r0 * 16, X1 = (c1 + 1) * 16, Y1 = (r1 + 1) * 16;

  Surface* targets[GL_MAX_SURFACES + 1];
  const int n = gl_surfaces_in_rect(X0, Y0, X1 - 1, Y1 - 1, targets);
  // Errors left by earlier calls are drained, so that the check after `glReadPixels` concerns this
  // read-back alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.staging_framebuffer);
  // Backwards, so that where targets overlap the earliest in the list is copied last and wins.
  for (int i = n - 1; i >= 0; --i) {
    const Surface& s = *targets[i];
    const s32 a0 = std::max(X0, s.screen_x), a1 = std::min(X1, s.screen_x + s.screen_w);
    const s32 b0 = std::max(Y0, s.y), b1 = std::min(Y1, s.y + s.h);
    if (a0 >= a1 || b0 >= b1) continue;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    // Brings a scaled surface down to one pixel per video memory pixel; `GL_NEAREST` picks an
    // existing colour instead of mixing neighbours.
    glBlitFramebuffer(gl_fb_edge(s.scale_x, a0, s.x), gl_fb_edge(s.scale_y, b0, s.y), gl_fb_edge(s.scale_x, a1, s.x),
                      gl_fb_edge(s.scale_y, b1, s.y), a0, b0, a1, b1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.staging_framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const s32 bw = X1 - X0, bh = Y1 - Y0;
  glReadPixels(X0, Y0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, staging_pixels);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++gl_counters().readbacks;
  // A read that the driver refused leaves `Vram` as it was rather than filling it with
  // whatever the buffer held; the cells are let go so that the failure does not repeat forever.
  const bool failed = glGetError() != GL_NO_ERROR;
  if (failed)
    LOG_ONCE("[gl] reading drawn pixels back at %d,%d %dx%d failed; video memory keeps its older pixels", X0, Y0,
             X1 - X0, Y1 - Y0);

  u16* vram = gpu_vram();
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      // The box may also hold cells that were not drawn; their pixels in `Vram` must not be
      // overwritten.
      if (!(gl_cells.flags[row][col] & CELL_GPU_NEWER)) continue;
      if (failed) {
        gl_set_cell_flags(col, row, 0, CELL_GPU_NEWER);
        continue;
      }
      for (int py = 0; py < 16; ++py) {
        const u8* src = reinterpret_cast<const u8*>(staging_pixels + (row * 16 + py - Y0) * bw + (col * 16 - X0));
        u16* dst = vram + (row * 16 + py) * 1024 + col * 16;
        for (int px = 0; px < 16; ++px, src += 4) {
          // Red goes in the low five bits, and alpha from 128 up becomes bit 15: 255, 128, 0, 255
          // gives 0x821F.
          dst[px] = static_cast<u16>(gl_table_8_to_5(src[0]) | gl_table_8_to_5(src[1]) << 5 |
                                     gl_table_8_to_5(src[2]) << 10 | (src[3] >= 128 ? 0x8000 : 0));
        }
      }
      // The surfaces supplied these pixels, so only the texture has fallen behind.
      gl_set_cell_flags(col, row, CELL_TEXTURE_STALE, CELL_GPU_NEWER);
      ++gl_counters().cells_read;
    }
  }
}

void gl_before_vram_store(s32 x, s32 y, s32 w, s32 h) {
  if (!gl.on || w < 1 || h < 1) return;
  gl_split_vram_rect(x, y, w, h, [](s32 x0, s32 y0, s32 x1, s32 y1) {
    // Waiting primitives are reported as drawn only by `gl_flush`, so the flag test below would
    // miss them. A batch elsewhere can go on growing unless a read-back is needed.
    if (gl_batch_overlaps(x0, y0, x1, y1)) gl_flush();
    if (any_in(x0, y0, x1, y1, CELL_GPU_NEWER)) gl_read_back(x0, y0, x1, y1);
  });
}

// Cells the coming write covers completely need no read-back. Those covered partly do, because
// `gl_after_vram_write` drops `CELL_GPU_NEWER` for whole cells and the drawn pixels around the
// write would be lost.
void gl_before_vram_load(s32 x, s32 y, s32 w, s32 h) {
  if (!gl.on || w < 1 || h < 1) return;
  gl_flush_if_any();
  gl_split_vram_rect(x, y, w, h, [](s32 x0, s32 y0, s32 x1, s32 y1) {
    if (!any_in(x0, y0, x1, y1, CELL_GPU_NEWER)) return;
    // The cells covered partly are those of the border rows and columns whose edge does not
    // fall on a cell edge: at most four strips, one read-back each.
    const s32 cx0 = x0 & ~15, cy0 = y0 & ~15, cx1 = x1 | 15, cy1 = y1 | 15;
    // For x 8..39, y 16..31 only the two side strips are read, x 0..15 and 32..47; the cell
    // between is skipped. A corner shared by two strips is not fetched twice, as the first
    // read-back clears its flag.
    if (y0 & 15) gl_read_back(cx0, cy0, cx1, cy0 + 15);
    if ((y1 & 15) != 15) gl_read_back(cx0, y1 & ~15, cx1, cy1);
    if (x0 & 15) gl_read_back(cx0, cy0, cx0 + 15, cy1);
    if ((x1 & 15) != 15) gl_read_back(x1 & ~15, cy0, cx1, cy1);
  });
}

void gl_after_vram_write(s32 x, s32 y, s32 w, s32 h) {
  if (!gl.on || w < 1 || h < 1) return;
  // Flushing before the marking matters: primitives issued before the write would otherwise be
  // drawn later, over the new pixels.
  gl_flush_if_any();
  gl_split_vram_rect(x, y, w, h, [](s32 x0, s32 y0, s32 x1, s32 y1) {
    for_cells(x0, y0, x1, y1, [](int col, int row) {
      gl_set_cell_flags(col, row, CELL_SURFACES_STALE | CELL_TEXTURE_STALE, CELL_GPU_NEWER);
    });
  });
}

void gl_fill_surfaces(s32 x0, s32 y0, s32 x1, s32 y1) {
  Surface* targets[GL_MAX_SURFACES + 1];
  const int n = gl_surfaces_in_rect(x0, y0, x1, y1, targets);
  for (int i = 0; i < n; ++i) {
    const Surface& s = *targets[i];
    // A fill of exactly the screen part is widened to the surface's full width, columns beyond the
    // screen included. With screen columns 0..319 in a surface from -53 and 426 wide, it clears
    // -53..372; any other fill keeps to its own rectangle.
    const bool exact = x0 == s.screen_x && x1 == s.screen_x + s.screen_w - 1 && y0 == s.y && y1 == s.y + s.h - 1;
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    // `glClear` obeys the scissor and uses the clear colour that `gl_fill_rect` set beforehand.
    if (exact ? gl_scissor_surface(s, s.x, y0, s.x + s.w - 1, y1, true) : gl_scissor_surface(s, x0, y0, x1, y1, false))
      glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_mark_drawn(0, x0, y0, x1, y1);
}
