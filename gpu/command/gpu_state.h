// The command processor's registers, shared by its source files (not by other modules).
#pragma once

#include "gpu/command/gpu_types.h"

enum class GpuTransfer : u8 { Idle, PolyLine, Load };

struct GpuRect {
  s32 x, y, w, h;
};

struct GpuState {
  // GP0 command FIFO
  u32 fifo[16];
  u32 fifo_count, fifo_expected;
  GpuTransfer transfer;

  // poly-line continuation (last vertex without the drawing offset)
  u8 line_command;
  s32 line_x, line_y;
  u32 line_colour, line_pending_colour;
  bool line_awaiting_colour;

  // CPU to video memory load; col and row follow pos through the rectangle
  GpuRect load;
  u32 load_pos, load_total;
  s32 load_col, load_row;

  // video memory to CPU store
  GpuRect store;
  u32 store_pos, store_total;
  u32 gpuread;

  // every GP0 word, pixel data included
  u32 history[64];
  u32 history_count;

  // environment
  u32 e1;  // draw mode, 14 bits, and GPU_DRAW_MODE_REPLACEMENT
  u32 e2;  // texture window, raw 20 bits
  u8 win_mask_x, win_mask_y, win_offset_x, win_offset_y;
  u32 e3, e4;
  s32 clip_left, clip_top, clip_right, clip_bottom;
  u32 e5;
  s32 offset_x, offset_y;
  bool set_mask, check_mask;

  // The palette cache: the position and entry count (16 or 256) of the palette last loaded,
  // and, once video memory there has been overwritten, the colours it still holds.
  bool clut_cached;
  s32 clut_cached_x, clut_cached_y;
  u32 clut_cached_entries;
  bool clut_overwritten;
  u16 clut_saved[256];

  // display
  bool display_disabled;
  u32 display_x, display_y;
  u32 h_x1, h_x2, v_y1, v_y2;
  u32 display_mode;
  bool field;
};

extern GpuState gpu_state;
extern u16 Vram[VRAM_WIDTH * VRAM_HEIGHT];
// Set by the walk for the rest of a walk once it passes the front-most overlay entries.
extern bool gpu_precise_off;

inline s32 sign_extend_11(u32 v) { return static_cast<s32>(v << 21) >> 21; }

// Words of the GP0 command that starts with `first`, the first word included.
u32 gp0_command_words(u32 first);
// After the environment words or the registers they set changed (E2-E6, a reset).
void gpu_environment_changed();
// Before the CPU or a fill overwrites a rectangle of video memory (wrapping like a transfer):
// a cached palette there keeps its colours.
void gpu_clut_cache_before_write(s32 x, s32 y, s32 w, s32 h);
bool gpu_no_semi();  // ZEPT_DBG_NOSEMI
