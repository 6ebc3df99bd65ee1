// Float screen positions beside the GTE's integer perspective results. Every projected vertex
// may leave its unrounded position in a table keyed by its integer screen position, so the
// command processor can later swap a polygon's whole-pixel vertices for precise ones. The
// vertex capture collects the view-space position of every projected vertex for the native
// 3D renderer.
#pragma once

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

// Called by the perspective transform for every vertex: sums are the view-space position
// times 4096 before any shift; `flags` is FLAG so far, `clamped` whether SX or SY saturated.
void gte_record_vertex(s64 sum1, s64 sum2, s64 sum3, u32 flags, bool clamped, s16 sx, s16 sy, bool sf);
// True when gte_record_vertex has anything to do (recording on or a capture running).
extern bool gte_vertex_sink_active;

// Empties the whole table (tests only; the running system ages entries by stamp instead).
void gte_precise_clear_for_tests();
