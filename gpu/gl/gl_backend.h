// The OpenGL 3.3 back end: draws what the GPU command processor decodes into upscaled render
// surfaces, keeps them and the CPU copy of video memory consistent, and presents the displayed
// area once per tick. Every entry does nothing while the back end is off (before gl_init
// succeeds and after gl_shutdown). Game thread only.
#pragma once

#include "gpu/command/gpu_types.h"
#include "runtime/core/hook.h"

struct SDL_Window;

// The one vertex layout of every draw, 2D batches and native-3D batches alike.
struct GlVertex {
  float x, y, z;  // z: perspective w, view depth, or 1 when flat
  u8 r, g, b, a;  // a: GL_FLAG_* bits of a 2D primitive (0 for native-3D vertices)
  float u, v;
  u16 clut;  // CLUT x / 16 | CLUT y << 6, or the replacement texture's number
  u16 info;  // GL_INFO_* bits
  u8 win_mask_x, win_mask_y, win_offset_x, win_offset_y;
  u8 lo_u, lo_v, hi_u, hi_v;  // texel range; 0, 0, 255, 255 = no clamping
};
ZEPT_OFFSET(GlVertex, r, 12);
ZEPT_OFFSET(GlVertex, u, 16);
ZEPT_OFFSET(GlVertex, clut, 24);
ZEPT_OFFSET(GlVertex, win_mask_x, 28);
ZEPT_OFFSET(GlVertex, lo_u, 32);
ZEPT_SIZE(GlVertex, 36);

// Info word bits (bits 0-4 texture page x / 64 and y / 256, bits 5-6 blend mode, bits 7-8
// texel depth).
enum : u16 {
  GL_INFO_TEXTURED = 1u << 9,
  GL_INFO_RAW = 1u << 10,
  GL_INFO_SEMI = 1u << 11,
  GL_INFO_SET_MASK = 1u << 12,
  GL_INFO_DEPTH_IN_Z = 1u << 13,
  GL_INFO_NATIVE_3D = 1u << 14,
  GL_INFO_BACKGROUND = 1u << 15,
};

// Flags of a 2D primitive, in its vertices' alpha byte.
enum : u8 {
  GL_FLAG_DITHER = 1,         // colours dithered on their way to 5 bits
  GL_FLAG_COLOUR_PLANES = 2,  // colours stepped as the console steps them (the batch's planes)
  GL_FLAG_TEXEL_PLANES = 4,   // texel coordinates likewise
  GL_FLAG_LINE = 8,           // a line's strip: the texel planes hold its two cover planes
};

inline constexpr int GL_MAX_SURFACES = 4;
inline constexpr int GL_BATCH_VERTICES = 0x10000;
inline constexpr int GL_PICTURE_TEXTURE = 8191;

// ---- set-up and presentation ---------------------------------------------------------------
// After the window's OpenGL 3.3 core context exists: 0, or -1 after a "[gl] " message.
int gl_init(int scale, int window_width, int window_height);
void gl_shutdown();
bool gl_is_on();
void gl_present(SDL_Window* window, int x, int y, int width, int height, bool is_24bit, bool enabled);
void gl_set_widescreen(int on);
// The widescreen margin in use, in video-memory pixels on each side of a 512 x 240 screen.
int gl_widescreen_margin();

// ---- drawing (the command processor's emitters) --------------------------------------------
u16 gl_prim_info(const PrimState& state);
void gl_emit_triangle(const PrimState& state, const GpuVertex& a, const GpuVertex& b, const GpuVertex& c);
void gl_emit_rect(const PrimState& state, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 u, s32 v, bool x_flip,
                  bool y_flip);
void gl_emit_line(const PrimState& state, const GpuVertex& a, const GpuVertex& b);
void gl_fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour);
void gl_draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph);
// Draws and empties the batch.
void gl_flush();
// Drops the replacement texture of that number (its data registry released it).
void gl_release_hd_texture(int number);

// ---- video-memory coherence and surfaces ---------------------------------------------------
void gl_before_vram_store(s32 x, s32 y, s32 w, s32 h);
void gl_before_vram_load(s32 x, s32 y, s32 w, s32 h);
void gl_after_vram_write(s32 x, s32 y, s32 w, s32 h);
s32 gl_clip_in_surface(GpuClip& clip);
void gl_prepare_area_surface(s32 x, s32 y, s32 w, s32 h);
// The rectangle at surface resolution as BGRA words with alpha 0xFF, malloc'ed (the caller
// frees it), or null.
u32* gl_capture_rect(s32 x, s32 y, s32 w, s32 h, s32* out_width, s32* out_height);

// ---- counters (ZEPT_GLSTATS, tests and benchmarks) -----------------------------------------
struct GlCounters {
  int draw_calls;
  int readbacks;
  int cells_read;
  int texture_uploads;  // video-memory texture ("atlas") uploads
  int surface_refreshes;
  int flushes;  // batch flushes that drew something
};
GlCounters& gl_counters();
int gl_surface_count();
// Screen area of surface i (0-based, oldest first) and its OpenGL size; false when none.
bool gl_surface_info(int i, s32* screen_x, s32* y, s32* screen_w, s32* h, s32* gl_w, s32* gl_h);

// ---- calls into modules built on top of this one -------------------------------------------
// The native 3D renderer's start (filled by the native 3D renderer).
ZEPT_HOOK(void, gl_hook_r3d_init, int on);
// RGBA pixels of the Dreamcast texture of that number, malloc'ed (freed by the back end), and
// its size; null when it cannot be decoded (filled by the Dreamcast asset registry).
ZEPT_HOOK(u8*, gl_hook_dc_texture_decode, int number, int* width, int* height);
