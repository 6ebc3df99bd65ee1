// Float screen positions beside the GTE's integer perspective results. Every projected vertex
// may leave its unrounded position in a table keyed by its integer screen position, so the
// command processor can later swap a polygon's whole-pixel vertices for precise ones. The
// vertex capture collects the view-space position of every projected vertex for the native
// 3D renderer.
#pragma once

#include "gpu/gte/gte_state.h"
#include "runtime/core/frame_state.h"
#include "runtime/core/types.h"

struct PreciseVertexEntry {
  u32 key;    // (SX & 0x7FF) | (SY & 0x7FF) << 16
  u32 stamp;  // frame_number + 1 when (re)started; 0 = empty
  s32 count;  // candidates held, 0-4
  float x[4];
  float y[4];
  float z[4];
};
ZEPT_SIZE(PreciseVertexEntry, 60);

struct GteCaptureRecord {
  float x, y, z;  // view-space position
};
ZEPT_SIZE(GteCaptureRecord, 12);

inline constexpr u32 precise_table_size = 65536;
inline constexpr u32 precise_probe_slots = 8;
inline constexpr u32 precise_max_age = 6;  // ticks a recorded entry stays visible to lookups

void gte_set_precise(bool on);
bool gte_precise_enabled();
void gte_set_depth_scale(float factor);
// Starts a capture into the caller's array (kept alive by the caller until gte_capture_end).
int gte_capture_begin(GteCaptureRecord* array, int capacity);
int gte_capture_end();  // records filled, at most the capacity

// The live entry of a packed key, or null.
const PreciseVertexEntry* gte_find_precise(u32 key);
// Precise positions for the 3 or 4 vertex words (X bits 0-15, Y bits 16-31) of one GPU
// polygon: 1 with every output set, 0 when it is to be drawn from its integer positions.
int gte_resolve_precise(const u32* keys, int n, float* x, float* y, float* z);
// False when no lookup can find anything until the GTE records again (nothing waits to go in,
// and nothing in the table is young enough); asking takes nothing in.
bool gte_precise_may_answer();

// ---- the perspective transform's side ------------------------------------------------------
// A projected vertex is recorded by a few stores: it waits, with the context it was projected
// in, until a lookup needs the table (or the list is full); then the waiting vertices are
// projected in floats and go into the table in their order, exactly as if each had gone in
// when it was recorded. Its sums, the view-space position times 4096, are (TR << 12) + p.
struct GtePendingVertex {
  s32 p[3];
  u32 key;      // the integer screen position, packed as for lookups
  u32 context;  // what it was projected with
};
inline constexpr int GTE_PENDING_MAX = 8192;
extern GtePendingVertex gte_pending[GTE_PENDING_MAX];
extern int gte_pending_count;
extern bool gte_recording;  // the recording switch
extern bool gte_capturing;  // a vertex capture is running
// What a waiting vertex was projected with.
struct GteRecordContext {
  u32 stamp;  // frame_number + 1 when recorded
  s32 tr[3];  // the sums are (TR << 12) + p
  s32 ofx, ofy;
  u32 h;
  bool sf;
  double depth_scale;
};
extern GteRecordContext gte_record_contexts[GTE_PENDING_MAX];
extern int gte_record_context_count;
extern double gte_depth_scale;
u32 gte_new_recording_context(int n, bool sf);
// Before a command records up to n vertices: room for them, and the context they take (the
// translation, screen offset, H, sf, depth scale and frame of the GTE now): usually the last.
[[gnu::always_inline]] inline u32 gte_recording_context(int n, bool sf) {
  const GteState& g = gte_state;
  if (gte_record_context_count > 0 && gte_pending_count + n <= GTE_PENDING_MAX) {
    const GteRecordContext& c = gte_record_contexts[gte_record_context_count - 1];
    if (c.stamp == frame_number + 1 && c.tr[0] == g.tr[0] && c.tr[1] == g.tr[1] && c.tr[2] == g.tr[2] &&
        c.ofx == g.ofx && c.ofy == g.ofy && c.h == g.h && c.sf == sf && c.depth_scale == gte_depth_scale)
      return static_cast<u32>(gte_record_context_count - 1);
  }
  return gte_new_recording_context(n, sf);
}
// A vertex whose sums need 64 bits (huge translations or vertices) goes in at once.
void gte_record_wide(const s64* sums, u32 key, bool sf);
// Every projected vertex while a capture runs: its view-space position.
void gte_capture_vertex(double sum1, double sum2, double sum3);
inline u32 gte_precise_key(s32 sx, s32 sy) {
  return (static_cast<u32>(sx) & 0x7FF) | (static_cast<u32>(sy) & 0x7FF) << 16;
}

// Empties the whole table (tests only; the running system ages entries by stamp instead).
void gte_precise_clear_for_tests();
