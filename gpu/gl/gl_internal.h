// State and helpers shared by the back end's source files (not by other modules).
#pragma once

#include "gpu/command/raster_rules.h"
#include "gpu/gl/gl_api.h"
#include "gpu/gl/gl_backend.h"

// One build of the main program and its uniforms.
struct GlMainProgram {
  GLuint id;
  GLint pass, proj, dpass, target, view, shift, uvfix, inverse_scale;
};

// An upscaled render target over a video-memory area.
struct Surface {
  s32 x, y, w, h;            // area with both margins (x may be negative)
  s32 screen_x, screen_w;    // the area without margins
  s32 gl_w, gl_h;            // OpenGL size
  float scale_x, scale_y;    // gl_w / w, gl_h / h
  GLuint texture, depth, framebuffer;
};

struct GlState {
  bool on;
  int window_w, window_h;
  int scale;  // 0 = fit the window
  GLint max_texture;
  GLint max_viewport[2];

  // The main program in three builds: whole (native-3D vertices, replacement textures,
  // depth); for 2D batches without replacement textures, which leaves all that out; and that
  // again for batches whose texel coordinates come from the vertices (precise positions)
  // rather than the console's steps. Every branch of the program costs every fragment on a
  // software renderer, so each build holds only what its batches need.
  GlMainProgram main_full, main_2d, main_2d_float_texels;
  const GlMainProgram* main_in_use;
  GLuint view_program, blit_program;
  GLint view_target, view_map;
  GLint blit_from_surface;

  GLuint batch_vao, batch_vbo, batch_planes_vbo;
  GLuint r3d_vao, r3d_vbo;
  GLuint view_vao, view_vbo;
  GLuint blit_vao, blit_vbo;

  // Video memory, and below it the rows of the palettes the GPU's palette cache kept: a buffer
  // of 16-bit pixels, 1024 a row, and the buffer texture over it.
  GLuint vram_buffer, vram_texture;
  GLuint staging_texture, staging_framebuffer;
  GLuint display_texture;

  bool filter;   // ZEPT_FILTER
  bool stats;    // ZEPT_GLSTATS
  bool precise;  // precise positions
  bool perspective;

  Surface surfaces[GL_MAX_SURFACES];
  int surface_count;
  Surface vram_target;

  // presentation
  int seen_w, seen_h;
  int margin, margin_made;
  bool widescreen;
  int stats_frames;

  bool pass_open;  // a native-3D pass
};
extern GlState gl;

// Puts the back end behind the command processor (on) or takes it away (off).
void gl_install_gpu_backend(bool on);

// ---- set-up helpers --------------------------------------------------------------------------
GLuint gl_create_texture(GLint internal_format, int width, int height, GLenum format, GLenum type, GLint filter);
GLuint gl_create_framebuffer(GLuint colour_texture);
GLuint gl_compile_shader(GLenum type, const char* source);
GLuint gl_link_program(const char* vertex_source, const char* fragment_source);
void gl_vertex_layout();
void gl_use_main_program(const GlMainProgram& program);
void gl_set_blend_pass(int pass);
// The viewport over a surface (with its guard band) and the main program's uniforms for it.
void gl_surface_uniforms(const Surface& s);

extern const char* const gl_main_vertex_source;
extern const char* const gl_main_fragment_source;
extern const char* const gl_view_vertex_source;
extern const char* const gl_view_fragment_source;
extern const char* const gl_blit_vertex_source;
extern const char* const gl_blit_fragment_source;

// ---- cells -----------------------------------------------------------------------------------
enum : u8 { CELL_GPU_NEWER = 1, CELL_SURFACES_STALE = 2, CELL_TEXTURE_STALE = 4 };
inline constexpr int CELL_COLUMNS = 64, CELL_ROWS = 32;
struct VramCells {
  u8 flags[CELL_ROWS][CELL_COLUMNS];
  int count[3];  // cells with flag 1, 2, 4
};
extern VramCells gl_cells;
void gl_set_cell_flags(int column, int row, u8 set, u8 clear);
inline bool gl_any_cell(u8 flag) { return gl_cells.count[flag == 1 ? 0 : flag == 2 ? 1 : 2] > 0; }
void gl_reset_cells();  // every cell surfaces-stale and texture-stale

// ---- geometry and surfaces -------------------------------------------------------------------
struct GlRect {
  s32 x, y, w, h;
};
void gl_mark_drawn(s32 surface_number, s32 x0, s32 y0, s32 x1, s32 y1);
// Calls fn(x0, y0, x1, y1) for each inclusive piece of a wrapping rectangle.
template <class Fn>
void gl_split_vram_rect(s32 x, s32 y, s32 w, s32 h, Fn fn) {
  if (w > 1024) w = 1024;
  if (h > 512) h = 512;
  if (w < 1 || h < 1) return;
  x &= 1023;
  y &= 511;
  const s32 wa = x + w > 1024 ? 1024 - x : w, wb = w - wa;
  const s32 ha = y + h > 512 ? 512 - y : h, hb = h - ha;
  fn(x, y, x + wa - 1, y + ha - 1);
  if (wb > 0) fn(0, y, wb - 1, y + ha - 1);
  if (hb > 0) {
    fn(x, 0, x + wa - 1, hb - 1);
    if (wb > 0) fn(0, 0, wb - 1, hb - 1);
  }
}
int gl_surfaces_in_rect(s32 x0, s32 y0, s32 x1, s32 y1, Surface** out);
Surface* gl_surface_for_display(s32* x, s32* w, s32 y, s32 h);
bool gl_scissor_surface(const Surface& s, s32 x0, s32 y0, s32 x1, s32 y1, bool with_margins);
GlRect gl_fit_4_3(s32 width_with_margins, s32 width);
bool gl_create_surface(Surface* s, s32 x, s32 y, s32 w, s32 h, s32 margin, s32 gl_w, s32 gl_h);
void gl_delete_surface(Surface* s);
void gl_add_surface(s32 x, s32 y, s32 w, s32 h);
void gl_evict_surface(int index);
void gl_delete_all_surfaces();

// ceil(scale x (coordinate - origin) - 0.5): a video-memory edge in framebuffer pixels.
inline s32 gl_fb_edge(float scale, s32 coordinate, s32 origin) {
  const float v = scale * static_cast<float>(coordinate - origin) - 0.5f;
  s32 i = static_cast<s32>(v);
  if (static_cast<float>(i) < v) ++i;
  return i;
}

// Widescreen margin for a drawable of w x h (0 when widescreen or the native renderer is off).
int gl_margin_for_drawable(int w, int h);

// ---- coherence -------------------------------------------------------------------------------
void gl_upload_vram_texture();
void gl_refresh_surfaces();
void gl_read_back(s32 x0, s32 y0, s32 x1, s32 y1);
void gl_fill_surfaces(s32 x0, s32 y0, s32 x1, s32 y1);
// Surfaces hold a 5-bit component c as 8c + 4 (the middle of its eight steps), so that the
// blend unit's arithmetic on them keeps the console's 5-bit results.
inline float gl_surface_component(int c5) { return static_cast<float>(c5 * 8 + 4) / 255.0f; }
// A surface's byte back to 5 bits (v >> 3), and to the 8 bits the console's picture shows.
u8 gl_table_8_to_5(int v);
inline u8 gl_surface_to_display(int v) {
  const int c = (v - 4) * 255;
  return static_cast<u8>(c <= 0 ? 0 : c >= 248 * 255 ? 255 : (c + 124) / 248);
}
// Refresh stale surfaces, then upload a stale texture.
inline void gl_bring_up_to_date() {
  gl_refresh_surfaces();
  if (gl_any_cell(CELL_TEXTURE_STALE)) gl_upload_vram_texture();
}

// ---- batch -----------------------------------------------------------------------------------
inline constexpr int GL_PALETTE_ROWS = 64;
struct GlBatch {
  GlVertex vertices[GL_BATCH_VERTICES];
  // Beside each vertex, the console's steps of its primitive's colours and texel coordinates
  // (read when the vertex's flags ask for them).
  GpuTrianglePlanes planes[GL_BATCH_VERTICES];
  bool planes_used;
  // Rows of the palette texture given to this batch's primitives, by palette generation.
  u32 palette_generations[GL_PALETTE_ROWS];
  int palette_rows;
  int count;
  GpuClip clip;
  GpuClip box;  // drawn box
  int hd_texture;
  s32 surface;
  bool subtractive;
  bool semi;  // any semi-transparent primitive
  bool float_texels;  // textured primitives whose texel coordinates the vertices carry
};
extern GlBatch gl_batch;
// `float_texels`: a textured primitive whose texel coordinates come from its vertices (its
// precise positions) rather than the console's steps.
GlVertex* gl_batch_alloc(const PrimState& state, int n, s32 x0, s32 y0, s32 x1, s32 y1, bool float_texels = false);
inline void gl_flush_if_any() {
  if (gl_batch.count > 0) gl_flush();
}
bool gl_batch_overlaps(s32 x0, s32 y0, s32 x1, s32 y1);
// The words every vertex of a primitive shares. A palette kept by the GPU's palette cache gets
// its row of the palette texture here, which may draw the batch first.
struct GlPrimWords {
  u16 info, clut;
  u8 flags;  // GL_FLAG_DITHER; the emitters add the plane flags
};
GlPrimWords gl_prim_words(const PrimState& state);
void gl_make_vertex(GlVertex* out, const PrimState& state, const GlPrimWords& words, const GpuVertex& v,
                    bool has_depth);
// Gives the n vertices from `first` on the same planes.
inline void gl_set_planes(GlVertex* first, int n, const GpuTrianglePlanes& planes) {
  GpuTrianglePlanes* p = gl_batch.planes + (first - gl_batch.vertices);
  for (int i = 0; i < n; ++i) p[i] = planes;
  gl_batch.planes_used = true;
}
void gl_sync_texture_rects(const PrimState& state, s32 first_u, s32 first_v, s32 last_u, s32 last_v);
void gl_bind_hd_texture(int number);
void gl_delete_hd_textures();
// The picture texture (replacement number 8191) takes these RGBA pixels.
void gl_set_picture_texture(const u8* rgba, int width, int height);
void gl_reset_batch();
