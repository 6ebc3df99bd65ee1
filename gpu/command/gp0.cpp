// GP0 intake and the drawing, environment and transfer commands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_backend.h"
#include "gpu/command/gpu_diagnostics.h"
#include "gpu/command/gpu_state.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

ZEPT_HOOK_DEFINE(gpu_hook_resolve_precise, gte_resolve_precise);
ZEPT_HOOK_DEFINE(gpu_hook_precise_may_answer, gte_precise_may_answer);

namespace {

// The draw state of a primitive from the environment; `clut` is the CLUT word. A textured
// primitive with a palette goes through the palette cache. (Made in every primitive's decoder:
// inlined there.)
[[gnu::always_inline]] inline PrimState prim_state(bool textured, bool raw, bool semi, u32 clut);

void colour_of(GpuVertex& v, u32 word) {
  v.r = static_cast<u8>(word);
  v.g = static_cast<u8>(word >> 8);
  v.b = static_cast<u8>(word >> 16);
}

// Fills the vertex field by field: building it in a temporary and copying it costs a
// store-forwarding stall per vertex.
void set_vertex(GpuVertex& v, u32 word, u32 colour) {
  const GpuState& g = gpu_state;
  v.x = g.offset_x + sign_extend_11(word);
  v.y = g.offset_y + sign_extend_11(word >> 16);
  colour_of(v, colour);
  v.pad = 0;
  v.u = v.v = 0;
  v.px = v.py = v.pz = 0.0f;
}

// Width and height of a transfer rectangle from its size word: 1..1024 by 1..512.
GpuRect transfer_rect(u32 position, u32 size, u32 y_mask) {
  return GpuRect{static_cast<s32>(position & 0x3FF), static_cast<s32>((position >> 16) & y_mask),
                 static_cast<s32>(((size - 1) & 0x3FF) + 1),
                 static_cast<s32>((((size >> 16) - 1) & 0x1FF) + 1)};
}

// Whether the triangle spans 1024 or more columns or 512 or more rows: the widest span of three
// points is the largest of their three distances. Each distance d is checked as one unsigned
// compare, |d| >= limit exactly when d + (limit - 1) lies above 2 * (limit - 1) (positions are
// drawing offset plus 11 bits, so nothing overflows), and the six compares are taken together
// without branches.
[[gnu::always_inline]] inline bool reject_oversized(const GpuVertex& a, const GpuVertex& b, const GpuVertex& c) {
  auto far = [](s32 p, s32 q, u32 limit) { return static_cast<u32>(p - q) + (limit - 1) > 2 * (limit - 1); };
  const bool wide = far(a.x, b.x, VRAM_WIDTH) | far(b.x, c.x, VRAM_WIDTH) | far(a.x, c.x, VRAM_WIDTH);
  const bool high = far(a.y, b.y, VRAM_HEIGHT) | far(b.y, c.y, VRAM_HEIGHT) | far(a.y, c.y, VRAM_HEIGHT);
  return wide | high;
}

[[gnu::always_inline]] inline void emit_triangle(const PrimState& s, const GpuVertex& a, const GpuVertex& b,
                                                const GpuVertex& c) {
  if (reject_oversized(a, b, c)) {
    gpu_note_oversized(a, b, c);
    return;
  }
  gpu_backend().emit_triangle(s, a, b, c);
}

// One polygon, its vertex words read as its kind lays them out (the eight kinds apart, so that
// no vertex asks which kind it is).
template <bool quad, bool shaded, bool textured>
void exec_polygon_as(const u32* f) {
  GpuState& g = gpu_state;
  const u32 code = f[0] >> 24;
  constexpr int n = quad ? 4 : 3;
  GpuVertex v[4];
  u32 keys[4];
  u32 clut = 0;
  u32 k = 1;
  for (int i = 0; i < n; ++i) {
    const u32 colour = (shaded && i > 0) ? f[k++] : f[0];
    keys[i] = f[k++];
    set_vertex(v[i], keys[i], colour);
    if (textured) {
      const u32 t = f[k++];
      v[i].u = t & 0xFF;
      v[i].v = (t >> 8) & 0xFF;
      if (i == 0) clut = t >> 16;
      if (i == 1) {
        const u32 kept = 0x9FF | GPU_DRAW_MODE_REPLACEMENT;
        g.e1 = (g.e1 & ~kept) | ((t >> 16) & kept);
      }
    }
  }
  PrimState state = prim_state(textured, (code & 1) && textured, code & 0x02, clut);
  state.dither = (g.e1 & 0x200) && (shaded || (textured && !state.raw));

  bool precise = false;
  if (!gpu_precise_off && gpu_hook_resolve_precise) {
    float fx[4], fy[4], fz[4];
    if (gpu_hook_resolve_precise(keys, n, fx, fy, fz)) {
      precise = true;
      for (int i = 0; i < n; ++i) {
        v[i].px = static_cast<float>(g.offset_x) + fx[i];
        v[i].py = static_cast<float>(g.offset_y) + fy[i];
        v[i].pz = fz[i];
      }
    }
  }
  if (gpu_polygon_notes_wanted()) gpu_note_polygon(f, v, n, precise);
  emit_triangle(state, v[0], v[1], v[2]);
  if (quad) emit_triangle(state, v[1], v[2], v[3]);
}

[[gnu::always_inline]] inline void line_segment(s32 x0, s32 y0, u32 c0, s32 x1, s32 y1, u32 c1, bool semi) {
  const GpuState& g = gpu_state;
  GpuVertex a{}, b{};
  a.x = g.offset_x + x0;
  a.y = g.offset_y + y0;
  colour_of(a, c0);
  b.x = g.offset_x + x1;
  b.y = g.offset_y + y1;
  colour_of(b, c1);
  PrimState state = prim_state(false, false, semi, 0);
  state.dither = g.e1 & 0x200;
  gpu_backend().emit_line(state, a, b);
}

void exec_line(const u32* f) {
  GpuState& g = gpu_state;
  const u32 code = f[0] >> 24;
  const bool shaded = code & 0x10, semi = code & 0x02;
  const u32 end_word = shaded ? f[3] : f[2];
  const u32 end_colour = shaded ? f[2] : f[0];
  const s32 x0 = sign_extend_11(f[1]), y0 = sign_extend_11(f[1] >> 16);
  const s32 x1 = sign_extend_11(end_word), y1 = sign_extend_11(end_word >> 16);
  line_segment(x0, y0, f[0], x1, y1, end_colour, semi);
  if (code & 0x08) {
    g.transfer = GpuTransfer::PolyLine;
    g.line_command = static_cast<u8>(code);
    g.line_x = x1;
    g.line_y = y1;
    g.line_colour = end_colour;
    g.line_pending_colour = end_colour;
    g.line_awaiting_colour = shaded;
  }
}

void polyline_word(u32 word) {
  GpuState& g = gpu_state;
  const bool shaded = g.line_command & 0x10;
  const bool terminator = (word & 0xF000F000u) == 0x50005000u;
  if (shaded && g.line_awaiting_colour) {
    if (terminator) {
      g.transfer = GpuTransfer::Idle;
    } else {
      g.line_pending_colour = word;
      g.line_awaiting_colour = false;
    }
    return;
  }
  if (!shaded && terminator) {
    g.transfer = GpuTransfer::Idle;
    return;
  }
  const s32 x = sign_extend_11(word), y = sign_extend_11(word >> 16);
  const u32 colour = shaded ? g.line_pending_colour : g.line_colour;
  line_segment(g.line_x, g.line_y, g.line_colour, x, y, colour, g.line_command & 0x02);
  g.line_x = x;
  g.line_y = y;
  g.line_colour = colour;
  g.line_awaiting_colour = shaded;
}

void exec_rect(const u32* f) {
  const GpuState& g = gpu_state;
  const u32 code = f[0] >> 24;
  const bool textured = code & 0x04;
  const s32 x = sign_extend_11(static_cast<u32>(sign_extend_11(f[1]) + g.offset_x));
  const s32 y = sign_extend_11(static_cast<u32>(sign_extend_11(f[1] >> 16) + g.offset_y));
  u32 k = 2;
  s32 u = 0, v = 0;
  u32 clut = 0;
  if (textured) {
    u = f[k] & 0xFF;
    v = (f[k] >> 8) & 0xFF;
    clut = f[k] >> 16;
    ++k;
  }
  s32 w, h;
  switch ((code >> 3) & 3) {
    case 0:
      w = f[k] & 0x3FF;
      h = (f[k] >> 16) & 0x1FF;
      break;
    case 1: w = h = 1; break;
    case 2: w = h = 8; break;
    default: w = h = 16; break;
  }
  const PrimState state = prim_state(textured, (code & 1) && textured, code & 0x02, clut);
  gpu_backend().emit_rect(state, x, y, w, h, static_cast<u8>(f[0]), static_cast<u8>(f[0] >> 8),
                          static_cast<u8>(f[0] >> 16), u, v, g.e1 & 0x1000, g.e1 & 0x2000);
}

void exec_fill(const u32* f) {
  const s32 x = f[1] & 0x3F0, y = (f[1] >> 16) & 0x1FF;
  const s32 w = ((f[2] & 0x3FF) + 15) & ~15, h = (f[2] >> 16) & 0x1FF;
  gpu_fill_vram(x, y, w, h, f[0]);
}

}  // namespace

void gpu_fill_vram(s32 x, s32 y, s32 w, s32 h, u32 colour) {
  if (w <= 0 || h <= 0) return;
  gpu_clut_cache_before_write(x, y, w, h);
  gpu_backend().fill_rect(x, y, w, h, colour);
  // Then Vram, after the back end has taken what it keeps of the pixels there: the back end's
  // copies stay as they were without this, and what it reads back later is the same fill. A
  // fill ignores the mask bits: it sets bit 15 to 0.
  const u16 pixel = static_cast<u16>(((colour >> 3) & 31) | ((colour >> 11) & 31) << 5 | ((colour >> 19) & 31) << 10);
  for (s32 r = 0; r < h; ++r) {
    u16* d = Vram + ((y + r) & 511) * VRAM_WIDTH;
    for (s32 i = 0; i < w; ++i) d[(x + i) & 1023] = pixel;
  }
}

namespace {

void exec_copy(const u32* f) {
  const GpuState& g = gpu_state;
  const GpuRect src = transfer_rect(f[1], f[3], 0x3FF), dst = transfer_rect(f[2], f[3], 0x3FF);
  gpu_clut_cache_before_write(dst.x, dst.y & 511, dst.w, dst.h);
  GpuBackend& be = gpu_backend();
  be.before_vram_store(src.x, src.y & 511, src.w, src.h);
  be.before_vram_load(dst.x, dst.y & 511, dst.w, dst.h);
  u16 row[VRAM_WIDTH];
  const u16 set = g.set_mask ? 0x8000 : 0;
  for (s32 r = 0; r < src.h; ++r) {
    const u16* s = Vram + ((src.y + r) & 511) * VRAM_WIDTH;
    u16* d = Vram + ((dst.y + r) & 511) * VRAM_WIDTH;
    for (s32 i = 0; i < src.w; ++i) row[i] = s[(src.x + i) & 1023];
    for (s32 i = 0; i < src.w; ++i) {
      u16& p = d[(dst.x + i) & 1023];
      if (g.check_mask && (p & 0x8000)) continue;
      p = row[i] | set;
    }
  }
  be.after_vram_write(dst.x, dst.y & 511, dst.w, dst.h);
}

void exec_load(const u32* f) {
  GpuState& g = gpu_state;
  g.load = transfer_rect(f[1], f[2], 0x1FF);
  g.load_total = static_cast<u32>(g.load.w * g.load.h);
  g.load_pos = 0;
  g.load_col = g.load_row = 0;
  g.transfer = GpuTransfer::Load;
  gpu_clut_cache_before_write(g.load.x, g.load.y, g.load.w, g.load.h);
  gpu_backend().before_vram_load(g.load.x, g.load.y, g.load.w, g.load.h);
}

void exec_store(const u32* f) {
  GpuState& g = gpu_state;
  g.store = transfer_rect(f[1], f[2], 0x1FF);
  g.store_total = static_cast<u32>(g.store.w * g.store.h);
  g.store_pos = 0;
  gpu_backend().before_vram_store(g.store.x, g.store.y, g.store.w, g.store.h);
}

void exec_environment(u32 word) {
  GpuState& g = gpu_state;
  if ((word >> 24) >= 0xE2 && (word >> 24) <= 0xE6) gpu_environment_changed();
  switch (word >> 24) {
    case 0xE1: g.e1 = word & (0x3FFF | GPU_DRAW_MODE_REPLACEMENT); break;
    case 0xE2:
      g.e2 = word & 0xFFFFF;
      g.win_mask_x = static_cast<u8>(~((g.e2 & 0x1F) * 8));
      g.win_mask_y = static_cast<u8>(~(((g.e2 >> 5) & 0x1F) * 8));
      g.win_offset_x = static_cast<u8>((((g.e2 >> 10) & 0x1F) & (g.e2 & 0x1F)) * 8);
      g.win_offset_y = static_cast<u8>((((g.e2 >> 15) & 0x1F) & ((g.e2 >> 5) & 0x1F)) * 8);
      break;
    case 0xE3:
      g.e3 = word & 0xFFFFF;
      g.clip_left = word & 0x3FF;
      g.clip_top = (word >> 10) & 0x1FF;
      if (env_present("ZEPT_DBG_NOCLIP")) g.clip_left = g.clip_top = 0;
      if (gpu_dump_frame()) log_line("env f%u E3 clip_l=%d clip_t=%d", frame_number, g.clip_left, g.clip_top);
      break;
    case 0xE4:
      g.e4 = word & 0xFFFFF;
      g.clip_right = word & 0x3FF;
      g.clip_bottom = (word >> 10) & 0x1FF;
      if (env_present("ZEPT_DBG_NOCLIP")) {
        g.clip_right = 1023;
        g.clip_bottom = 511;
      }
      if (gpu_dump_frame())
        log_line("env f%u E4 clip_r=%d clip_b=%d", frame_number, g.clip_right, g.clip_bottom);
      break;
    case 0xE5:
      g.e5 = word & 0x3FFFFF;
      g.offset_x = sign_extend_11(word);
      g.offset_y = sign_extend_11(word >> 11);
      if (gpu_dump_frame()) log_line("env f%u E5 ofs_x=%d ofs_y=%d", frame_number, g.offset_x, g.offset_y);
      break;
    case 0xE6:
      g.set_mask = word & 1;
      g.check_mask = word & 2;
      break;
    default: break;  // E0, E7-FF
  }
}

}  // namespace

void gp0_execute(const u32* f) {
  if (gpu_trace_wanted) gpu_trace_command(f);
  // One dispatch on the top six bits: the group (bits 29-31) and, for a polygon, its kind (bits
  // 26, 27 and 28: textured, four vertices, shaded), so that a frame of mixed primitives pays
  // one indirect jump a command.
  switch (f[0] >> 26) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      if ((f[0] >> 24) == 0x02) exec_fill(f);
      if ((f[0] >> 24) == 0x01) gpu_state.clut_cached = false;  // clear the cache
      break;
    case 8: exec_polygon_as<false, false, false>(f); break;
    case 9: exec_polygon_as<false, false, true>(f); break;
    case 10: exec_polygon_as<true, false, false>(f); break;
    case 11: exec_polygon_as<true, false, true>(f); break;
    case 12: exec_polygon_as<false, true, false>(f); break;
    case 13: exec_polygon_as<false, true, true>(f); break;
    case 14: exec_polygon_as<true, true, false>(f); break;
    case 15: exec_polygon_as<true, true, true>(f); break;
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: exec_line(f); break;
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: exec_rect(f); break;
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: exec_copy(f); break;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: exec_load(f); break;
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: exec_store(f); break;
    default: exec_environment(f[0]); break;
  }
}

namespace {

void end_load() {
  GpuState& g = gpu_state;
  g.transfer = GpuTransfer::Idle;
  gpu_backend().after_vram_write(g.load.x, g.load.y, g.load.w, g.load.h);
}

void load_word(u32 word) {
  GpuState& g = gpu_state;
  for (int half = 0; half < 2; ++half) {
    if (g.load_pos >= g.load_total) break;
    const u16 pixel = static_cast<u16>(half ? word >> 16 : word);
    u16& dst = Vram[((g.load.y + g.load_row) & 511) * VRAM_WIDTH + ((g.load.x + g.load_col) & 1023)];
    if (!(g.check_mask && (dst & 0x8000))) dst = pixel | (g.set_mask ? 0x8000 : 0);
    ++g.load_pos;
    if (++g.load_col == g.load.w) {
      g.load_col = 0;
      ++g.load_row;
    }
  }
  if (g.load_pos >= g.load_total) end_load();
}

}  // namespace

void gpu_write_gp0(u32 word) {
  GpuState& g = gpu_state;
  // The history is read only by the ZEPT_GPUTRACE dump: kept while that may still come.
  if (gpu_trace_wanted) {
    g.history[g.history_count % 64] = word;
    ++g.history_count;
  }
  if (g.transfer == GpuTransfer::Load) {
    load_word(word);
    return;
  }
  if (g.transfer == GpuTransfer::PolyLine) {
    polyline_word(word);
    return;
  }
  if (g.fifo_count == 0) g.fifo_expected = gp0_command_words(word);
  g.fifo[g.fifo_count++] = word;
  if (g.fifo_count < g.fifo_expected) return;
  u32 words[16];
  std::memcpy(words, g.fifo, sizeof(u32) * g.fifo_expected);
  g.fifo_count = 0;
  gp0_execute(words);
}

void gpu_write_gp0_words(const u32* words, u32 count) {
  GpuState& g = gpu_state;
  u32 i = 0;
  while (i < count) {
    // Whole commands are executed where they lie, without the trip through the FIFO.
    if (g.transfer == GpuTransfer::Idle && g.fifo_count == 0) {
      const u32 length = gp0_command_words(words[i]);
      if (length <= count - i) {
        if (gpu_trace_wanted) {
          const u32 at = g.history_count;
          for (u32 k = 0; k < length; ++k) g.history[(at + k) % 64] = words[i + k];
          g.history_count = at + length;
        }
        gp0_execute(words + i);
        i += length;
        continue;
      }
    }
    gpu_write_gp0(words[i++]);
  }
}

u32 gpu_read_gpuread() {
  GpuState& g = gpu_state;
  if (g.store_pos >= g.store_total) return g.gpuread;
  auto pixel = [&](u32 pos) -> u32 {
    const s32 col = static_cast<s32>(pos % static_cast<u32>(g.store.w));
    const s32 row = static_cast<s32>(pos / static_cast<u32>(g.store.w));
    return Vram[((g.store.y + row) & 511) * VRAM_WIDTH + ((g.store.x + col) & 1023)];
  };
  u32 word = pixel(g.store_pos++);
  if (g.store_pos < g.store_total) word |= pixel(g.store_pos++) << 16;
  g.gpuread = word;
  return word;
}

const char* gpu_pending_transfer_text() {
  static char text[160];
  const GpuState& g = gpu_state;
  if (g.transfer == GpuTransfer::Load) {
    std::snprintf(text, sizeof(text), "VRAM load %d/%d halfwords", static_cast<int>(g.load_pos),
                  static_cast<int>(g.load_total));
  } else if (g.transfer == GpuTransfer::PolyLine) {
    std::snprintf(text, sizeof(text), "unterminated poly-line");
  } else if (g.fifo_count > 0) {
    std::snprintf(text, sizeof(text), "command %08x has %d of %d words", g.fifo[0],
                  static_cast<int>(g.fifo_count), static_cast<int>(g.fifo_expected));
  } else {
    return nullptr;
  }
  return text;
}

namespace {

// Process-wide, so that a back end never mistakes a palette saved after a reset for one it saw.
u32 clut_generation = 0;

// The palette cache at a textured primitive: it loads the palette at the CLUT position unless
// it already holds that position with at least the entries this depth needs. (Inlined in
// prim_state, so that primitives without texture drop it.)
[[gnu::always_inline]] inline void use_clut_cache(PrimState& s) {
  if (!s.textured || s.depth > TEXEL_8BIT) return;
  GpuState& g = gpu_state;
  const u32 entries = s.depth == TEXEL_4BIT ? 16 : 256;
  if (!g.clut_cached || g.clut_cached_x != s.clut_x || g.clut_cached_y != s.clut_y ||
      g.clut_cached_entries < entries) {
    g.clut_cached = true;
    g.clut_cached_x = s.clut_x;
    g.clut_cached_y = s.clut_y;
    g.clut_cached_entries = entries;
    g.clut_overwritten = false;
    return;
  }
  if (g.clut_overwritten) {
    s.palette = g.clut_saved;
    s.palette_generation = clut_generation;
  }
}

}  // namespace

void gpu_clut_cache_before_write(s32 x, s32 y, s32 w, s32 h) {
  GpuState& g = gpu_state;
  if (!g.clut_cached || g.clut_overwritten) return;
  const s32 cx = g.clut_cached_x, cy = g.clut_cached_y, n = static_cast<s32>(g.clut_cached_entries);
  const bool rows = ((cy - y) & 511) < h;
  const bool columns = ((cx - x) & 1023) < w || ((x - cx) & 1023) < n;
  if (!rows || !columns) return;
  // The palette as the cache loaded it: what the GPU drew there must reach Vram first.
  gpu_backend().before_vram_store(cx, cy, n, 1);
  const u16* row = Vram + cy * VRAM_WIDTH;
  for (s32 i = 0; i < n; ++i) g.clut_saved[i] = row[(cx + i) & 1023];
  g.clut_overwritten = true;
  ++clut_generation;
}

namespace {

// The environment's part of every primitive's draw state, with the back end's answer for its
// clip, made again when an environment word or a reset changed it (gpu_environment_changed),
// the back end or its surfaces changed (gpu_backend_surfaces_changed), or the draw mode is
// another.
PrimState environment_state;
bool environment_current = false;
u32 environment_e1 = ~0u;

bool no_semi = false;  // ZEPT_DBG_NOSEMI, read with the environment

void make_environment_state() {
  const GpuState& g = gpu_state;
  no_semi = gpu_no_semi();
  PrimState& s = environment_state;
  s = PrimState{};
  s.win_mask_x = g.win_mask_x;
  s.win_mask_y = g.win_mask_y;
  s.win_offset_x = g.win_offset_x;
  s.win_offset_y = g.win_offset_y;
  s.set_mask = g.set_mask;
  s.check_mask = g.check_mask;
  s.clip = GpuClip{g.clip_left, g.clip_top, g.clip_right, g.clip_bottom};
  s.surface = gpu_backend().clip_in_surface(s.clip);
  environment_current = true;
  environment_e1 = ~0u;
}

void take_draw_mode(u32 e1) {
  PrimState& s = environment_state;
  s.abr = static_cast<u8>((e1 >> 5) & 3);
  s.depth = static_cast<u8>((e1 >> 7) & 3);
  if (s.depth == 3) s.depth = TEXEL_15BIT;
  if (e1 & GPU_DRAW_MODE_REPLACEMENT) s.depth = TEXEL_REPLACEMENT;
  s.tpage_x = static_cast<s32>(e1 & 15) * 64;
  s.tpage_y = static_cast<s32>((e1 >> 4) & 1) * 256;
  environment_e1 = e1;
}

}  // namespace

void gpu_environment_changed() { environment_current = false; }
void gpu_backend_surfaces_changed() { environment_current = false; }

namespace {
PrimState prim_state(bool textured, bool raw, bool semi, u32 clut) {
  const GpuState& g = gpu_state;
  if (!environment_current) make_environment_state();
  if (g.e1 != environment_e1) take_draw_mode(g.e1);
  PrimState s = environment_state;
  s.textured = textured;
  s.raw = raw;
  s.semi = semi && !no_semi;
  s.clut_x = static_cast<s32>(clut & 0x3F) * 16;
  s.clut_y = static_cast<s32>((clut >> 6) & 0x1FF);
  use_clut_cache(s);
  return s;
}
}  // namespace
