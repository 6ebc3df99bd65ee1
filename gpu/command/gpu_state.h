// The command processor's registers, shared by its source files (not by other modules).
#pragma once

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_diagnostics.h"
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
// Set by the walk for the rest of a walk once it passes the front-most overlay entries, and
// for a whole walk when the precise positions cannot answer.
extern bool gpu_precise_off;

inline s32 sign_extend_11(u32 v) { return static_cast<s32>(v << 21) >> 21; }

// Words of the GP0 command whose first word has this command code, the first word included.
constexpr u32 gp0_command_words_of(u32 code) {
  switch (code >> 5) {
    case 0: return code == 0x02 ? 3 : 1;
    case 1: {
      const u32 n = (code & 0x08) ? 4 : 3;
      return 1 + n + ((code & 0x04) ? n : 0) + ((code & 0x10) ? n - 1 : 0);
    }
    case 2: return (code & 0x10) ? 4 : 3;
    case 3: return 2 + ((code & 0x04) ? 1 : 0) + (((code >> 3) & 3) == 0 ? 1 : 0);
    case 4: return 4;
    case 5:
    case 6: return 3;
    default: return 1;
  }
}
struct Gp0CommandLengths {
  u8 words[256];
  constexpr Gp0CommandLengths() : words() {
    for (u32 code = 0; code < 256; ++code) words[code] = static_cast<u8>(gp0_command_words_of(code));
  }
};
inline constexpr Gp0CommandLengths gp0_command_lengths;
// Words of the GP0 command that starts with `first`, the first word included.
inline u32 gp0_command_words(u32 first) { return gp0_command_lengths.words[first >> 24]; }

// Executes the whole GP0 command at `words` (gp0_command_words(words[0]) of them) where it
// lies, as if its words had gone through the FIFO one by one with nothing pending.
void gp0_execute(const u32* words);
// A walk's packet of `count` words: the usual packet, one whole command while nothing is
// pending (and no trace keeps the GP0 history), is executed where it lies; anything else goes
// through the port word by word.
inline void gp0_take_packet(const u32* words, u32 count) {
  const GpuState& g = gpu_state;
  if (g.transfer == GpuTransfer::Idle && g.fifo_count == 0 && !gpu_trace_wanted && gp0_command_words(words[0]) == count)
    gp0_execute(words);
  else
    gpu_write_gp0_words(words, count);
}
// After the environment words or the registers they set changed (E2-E6, a reset).
void gpu_environment_changed();
// Before the CPU or a fill overwrites a rectangle of video memory (wrapping like a transfer):
// a cached palette there keeps its colours.
void gpu_clut_cache_before_write(s32 x, s32 y, s32 w, s32 h);
// A fill of video memory (wrapping like a transfer): the back end fills its own copies, and
// `Vram` takes it whether or not a back end draws, as a load would, so that what the CPU later
// reads there is the same with a window and without one.
void gpu_fill_vram(s32 x, s32 y, s32 w, s32 h, u32 colour);
bool gpu_no_semi();  // ZEPT_DBG_NOSEMI
