// The OpenGL side of the native 3D renderer: a pass over one view's area opens with the view's
// projection and all its float view-space vertices uploaded at once; batches of them are then
// drawn, depth-tested, between the 2D packets of the ordering-table walk (2D batches flushed
// meanwhile are depth-tested against them); the end of the pass marks its area as drawn.
#pragma once

#include "gpu/gl/gl_backend.h"

// What the renderer hands to a pass: one view's area and projection.
struct GlViewRecord {
  s32 offset_x, offset_y;
  s32 clip_left, clip_top, clip_right, clip_bottom;  // inclusive
  float focal, centre_x, centre_y, near_z;
  s32 surface;  // from gpu_get_offset_clip
};
ZEPT_OFFSET(GlViewRecord, focal, 24);
ZEPT_SIZE(GlViewRecord, 44);

enum : int { GL_3D_OPAQUE = 0, GL_3D_SEMI = 1, GL_3D_SUBTRACTIVE = 2 };

// Makes a whole texture page and its palette current for the batches that sample them.
void gl_sync_texture_source(u16 tpage, u16 clut);
void gl_begin_3d_pass(const GlViewRecord& view, const GlVertex* vertices, int count);
void gl_set_3d_area(s32 offset_x, s32 offset_y, const GpuClip& clip, s32 surface);
void gl_draw_3d_batch(int first, int count, int kind, int texture);
void gl_end_3d_pass();
bool gl_3d_pass_open();
