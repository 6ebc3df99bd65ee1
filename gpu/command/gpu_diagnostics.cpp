/*
 * Reads the ZEPT_ debugging switches from the environment and writes what they ask for to the log
 * or as backtraces. The public flags start in the state that lets the first command and polygon
 * in; those calls read the switches and then set the flags, so later calls can be skipped cheaply.
 * Polygon notes are decided again at the first polygon of each frame. Per-frame tallies are logged
 * only when a polygon or triangle of a later frame arrives.
 */
#include "gpu/command/gpu_diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_state.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

// While this is true, gp0_take_packet sends packets through the port instead of executing them in
// place, so it must drop to false once tracing is known to be off.
bool gpu_trace_wanted = true;
bool gpu_polygon_notes_on = false;
u32 gpu_polygon_notes_frame = 0;
bool gpu_polygon_notes_known = false;

namespace {

// A switch read once, at its first use.
struct OnceRead {
  bool read = false;
};

// The initialisers are the reset state: gpu_diagnostics_reset assigns a fresh object, so a member
// added here is cleared with the rest.
struct Diagnostics {
  OnceRead trace_read;
  bool trace_on = false;
  s64 trace_from = 0;
  // Indexed by the low digit of the command, 1 to 6 for E1 to E6.
  bool env_logged[7] = {};
  u32 env_last[7] = {};
  bool history_dumped = false;

  OnceRead dump_read;
  bool dump_on = false;
  s32 dump_first = 0, dump_last = 0;

  OnceRead bt_read;
  bool bt_on = false, bt_done = false;
  s32 bt_frame = 0, bt_x0 = 0, bt_y0 = 0, bt_x1 = 0, bt_y1 = 0;

  OnceRead nosemi_read;
  bool nosemi = false;

  OnceRead glstats_read;
  bool glstats_on = false;
  u32 glstats_last = 0, glstats_precise = 0, glstats_integer = 0;

  bool stats_started = false;
  u32 stats_frame = 0, stats_count = 0, stats_outside = 0;
  s32 stats_x0 = 0, stats_x1 = 0, stats_y0 = 0, stats_y1 = 0;

  bool oversized_started = false;
  u32 oversized_frame = 0, oversized_count = 0;
};
Diagnostics d;

// ZEPT_GPUSTATS is looked up again whenever the frame changes (a lookup per polygon would
// cost more than decoding it).
bool stats_on() {
  static bool checked = false;
  static u32 frame = 0;
  static bool on = false;
  if (!checked || frame != frame_number) {
    checked = true;
    frame = frame_number;
    on = env_present("ZEPT_GPUSTATS");
  }
  return on;
}

void read_trace() {
  if (d.trace_read.read) return;
  d.trace_read.read = true;
  const char* v = std::getenv("ZEPT_GPUTRACE");
  d.trace_on = v != nullptr;
  // Being set is enough to turn tracing on: "300" starts at frame 300, while "0" or text without a
  // leading number starts at frame 0.
  d.trace_from = v ? std::atoi(v) : 0;
  gpu_trace_wanted = d.trace_on;
}

// Logs up to the last 64 GP0 words, oldest first, eight to a line. With history_count 70 the ring
// is read from slot 6 (70 - 64) round to slot 5.
void dump_history() {
  const GpuState& g = gpu_state;
  print_backtrace("pixel data executed as a GPU command");
  char line[8 * 9 + 1];
  int at = 0;
  const u32 count = g.history_count < 64 ? g.history_count : 64;
  for (u32 i = 0; i < count; ++i) {
    const u32 word = g.history[(g.history_count - count + i) % 64];
    at += std::snprintf(line + at, sizeof(line) - at, "%08x%c", word, (i % 8 == 7) ? '\n' : ' ');
    // The second test flushes a last row of fewer than eight words.
    if (i % 8 == 7 || i + 1 == count) {
      line[at - 1] = '\0';  // the log ends the line
      log_line("%s", line);
      at = 0;
    }
  }
}

}  // namespace

// Both limits are inclusive, so "100-120" covers 21 frames; a value without two numbers leaves the
// dump off.
bool gpu_dump_frame() {
  if (!d.dump_read.read) {
    d.dump_read.read = true;
    const char* v = std::getenv("ZEPT_GPUDUMP");
    int first, last;
    if (v && std::sscanf(v, "%d-%d", &first, &last) == 2) {
      d.dump_on = true;
      d.dump_first = first;
      d.dump_last = last;
    }
  }
  if (!d.dump_on) return false;
  const s64 f = frame_number;
  return f >= d.dump_first && f <= d.dump_last;
}

void gpu_trace_command(const u32* f) {
  read_trace();
  if (!d.trace_on) return;
  const u32 code = f[0] >> 24;
  if (static_cast<s64>(frame_number) >= d.trace_from) {
    if (code >= 0xE1 && code <= 0xE6) {
      const int reg = static_cast<int>(code - 0xE0);
      const u32 bits = f[0] & 0xFFFFFF;
      // The logged mark is needed besides the value: a first word with zero bits would otherwise
      // equal the initial env_last and go unlogged.
      if (!d.env_logged[reg] || d.env_last[reg] != bits) {
        d.env_logged[reg] = true;
        d.env_last[reg] = bits;
        log_line("gpu f%u: E%x %06x", frame_number, reg, bits);
      }
    } else {
      // The top three bits pick the transfers: 80-9F copy, A0-BF load, C0-DF store. Each kind
      // named here has at least three words, so f[1] and f[2] can be read.
      const char* what = code == 0x02          ? "fill"
                         : (code >> 5) == 4 ? "copy"
                         : (code >> 5) == 5 ? "load"
                         : (code >> 5) == 6 ? "store"
                                            : nullptr;
      if (what) log_line("gpu f%u: %s %08x %08x %08x%s", frame_number, what, f[0], f[1], f[2], "");
    }
  }
  // Outside the start-frame test, so with tracing on the dump can come before trace_from; it
  // happens once until a reset.
  if (f[0] == 0x80008000u && !d.history_dumped) {
    d.history_dumped = true;
    dump_history();
  }
}

void gpu_note_polygon(const u32* f, const GpuVertex* v, int n, bool precise) {
  const GpuState& g = gpu_state;
  const u32 frame = frame_number;

  if (!d.bt_read.read) {
    d.bt_read.read = true;
    const char* s = std::getenv("ZEPT_GPUBT");
    // The value is frame,x0,y0,x1,y1, and fewer than five numbers leave the switch off.
    d.bt_on = s && std::sscanf(s, "%d,%d,%d,%d,%d", &d.bt_frame, &d.bt_x0, &d.bt_y0, &d.bt_x1, &d.bt_y1) == 5;
  }
  if (!d.glstats_read.read) {
    d.glstats_read.read = true;
    d.glstats_on = env_number_on("ZEPT_GLSTATS");
  }
  // gpu_polygon_notes_wanted lets a new frame's first polygon through, and the answer stored here
  // serves the rest of that frame. The switches above must be read first because the answer
  // depends on them.
  if (!gpu_polygon_notes_known || gpu_polygon_notes_frame != frame) {
    gpu_polygon_notes_known = true;
    gpu_polygon_notes_frame = frame;
    gpu_polygon_notes_on = stats_on() || d.glstats_on || gpu_dump_frame() ||
                           (d.bt_on && !d.bt_done && static_cast<s64>(frame) == d.bt_frame);
    if (!gpu_polygon_notes_on) return;
  }

  if (stats_on()) {
    s32 x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < n; ++i) {
      x0 = std::min(x0, v[i].x);
      x1 = std::max(x1, v[i].x);
      y0 = std::min(y0, v[i].y);
      y1 = std::max(y1, v[i].y);
    }
    // Compares the bounding box with the inclusive drawing area: with clip_right 319, a polygon
    // starting at x 320 is outside and one at 319 is not.
    const bool outside = x1 < g.clip_left || x0 > g.clip_right || y1 < g.clip_top || y0 > g.clip_bottom;
    // Must run before the counting below, so that this polygon goes into the new frame's tally.
    if (d.stats_started && frame != d.stats_frame) {
      log_line("gpu f%u: %u polygons (%u outside the drawing area), x %d..%d y %d..%d, area %d,%d-%d,%d ofs %d,%d",
               d.stats_frame, d.stats_count, d.stats_outside, d.stats_x0, d.stats_x1, d.stats_y0, d.stats_y1,
               g.clip_left, g.clip_top, g.clip_right, g.clip_bottom, g.offset_x, g.offset_y);
      d.stats_started = false;
    }
    if (!d.stats_started) {
      d.stats_started = true;
      d.stats_frame = frame;
      d.stats_count = 0;
      d.stats_outside = 0;
      d.stats_x0 = x0;
      d.stats_x1 = x1;
      d.stats_y0 = y0;
      d.stats_y1 = y1;
    }
    ++d.stats_count;
    if (outside) ++d.stats_outside;
    d.stats_x0 = std::min(d.stats_x0, x0);
    d.stats_x1 = std::max(d.stats_x1, x1);
    d.stats_y0 = std::min(d.stats_y0, y0);
    d.stats_y1 = std::max(d.stats_y1, y1);
  }

  if (d.bt_on && !d.bt_done && static_cast<s64>(frame) == d.bt_frame) {
    for (int i = 0; i < n; ++i) {
      // Tests corners only, edges included: a polygon that covers the rectangle without a vertex
      // in it is no hit.
      if (v[i].x >= d.bt_x0 && v[i].x <= d.bt_x1 && v[i].y >= d.bt_y0 && v[i].y <= d.bt_y1) {
        d.bt_done = true;
        char text[128];
        std::snprintf(text, sizeof(text), "GPUBT hit: v%d=(%d,%d) f%u", i, v[i].x, v[i].y, frame);
        print_backtrace(text);
        break;
      }
    }
  }

  if (gpu_dump_frame()) {
    // The low bits of the command are flags: 0x2E gives quad 1, tex 1, semi 1, raw 0.
    const u32 code = f[0] >> 24;
    log_line("poly f%u quad=%d tex=%d semi=%d abr=%d raw=%d v0=(%d,%d,rgb%02x%02x%02x) v1=(%d,%d,rgb%02x%02x%02x) "
             "v2=(%d,%d,rgb%02x%02x%02x)%s",
             frame, (code >> 3) & 1, (code >> 2) & 1, (code >> 1) & 1, static_cast<int>((g.e1 >> 5) & 3), code & 1,
             v[0].x, v[0].y, v[0].r, v[0].g, v[0].b, v[1].x, v[1].y, v[1].r, v[1].g, v[1].b, v[2].x, v[2].y, v[2].r,
             v[2].g, v[2].b, n == 4 ? " +quad" : "");
  }

  if (d.glstats_on) {
    // The unsigned difference stays right when the frame number wraps; lines are at least 60
    // frames apart.
    if (frame - d.glstats_last > 59) {
      log_line("[gl] precise vertices: %u polygons, %u without", d.glstats_precise, d.glstats_integer);
      d.glstats_precise = d.glstats_integer = 0;
      d.glstats_last = frame;
    }
    ++(precise ? d.glstats_precise : d.glstats_integer);
  }
}

// Keeps its own tally, separate from the polygon one, and lists the corners of just the first
// three triangles in a frame.
void gpu_note_oversized(const GpuVertex& a, const GpuVertex& b, const GpuVertex& c) {
  if (!stats_on()) return;
  const u32 frame = frame_number;
  if (d.oversized_started && frame != d.oversized_frame) {
    log_line("gpu f%u: %u oversized triangles rejected", d.oversized_frame, d.oversized_count);
    d.oversized_started = false;
  }
  if (!d.oversized_started) {
    d.oversized_started = true;
    d.oversized_frame = frame;
    d.oversized_count = 0;
  }
  if (++d.oversized_count <= 3)
    log_line("  too-big tri (%d,%d)-(%d,%d)-(%d,%d)", a.x, a.y, b.x, b.y, c.x, c.y);
}

bool gpu_no_semi() {
  if (!d.nosemi_read.read) {
    d.nosemi_read.read = true;
    d.nosemi = env_number_on("ZEPT_DBG_NOSEMI");
  }
  return d.nosemi;
}

// Raising gpu_trace_wanted and clearing gpu_polygon_notes_known sends the next command and polygon
// back in to read their switches, even within the same frame.
void gpu_diagnostics_reset() {
  d = Diagnostics{};
  gpu_trace_wanted = true;
  gpu_polygon_notes_known = false;
}
