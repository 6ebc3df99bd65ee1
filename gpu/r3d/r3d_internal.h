// What the renderer's files share: the switches, the slots, the float tables, the model context,
// the open pass and the statistics. Game thread only.
#pragma once

#include <vector>

#include "gpu/command/gpu_types.h"
#include "gpu/command/psx_span.h"
#include "gpu/gte/precise_vertex.h"
#include "gpu/r3d/r3d.h"
#include "runtime/memory/psx_memory.h"

namespace r3d {

// At least n bytes of PS1 memory from the address.
inline bool in_psx(u32 address, u32 n) { return psx_bytes_from(address) >= n; }

inline constexpr int slot_count = 8;
inline constexpr int texture_word_max = 256;
inline constexpr int capture_max = 1024;
inline constexpr int scratch_records = 128;

struct Slot {
  u32 frame_tag;
  u32 ot;
  bool valid, sorted;
  int draw_index;
  float h, ofx, ofy, near_z;
  std::vector<R3dBatch> batches, sorted_batches;
  std::vector<GlVertex> vertices, sorted_vertices;
  u32 texture_words[texture_word_max];
  int texture_word_count;
};

struct Table {
  R3dVertexRecord* records;
  bool* stored;
  u32 count;
};

struct State {
  bool on;
  bool stats, verify, neardrop, retailfade, nclip;
  int current_slot = -1;
  u32 counter;
  Slot slots[slot_count];
  R3dVertexRecord scratch[scratch_records];
  bool scratch_stored[scratch_records];
  R3dVertexRecord block[r3d_block_records];
  bool block_stored[r3d_block_records];
  u32 block_base;  // 0: none
  GteCaptureRecord capture[capture_max];
  int current_kind;
  // The model context of an item beyond the game's 16-bit view.
  bool context;
  double matrix[9], translation[3];
  s32 context_fog_start, context_fog_shift;
  // The open pass.
  int pass_slot = -1;
  int position;
  int last_opened_slot = -1;
  s32 pass_offset_x, pass_offset_y;
  GpuClip pass_clip;
  R3dStats stats_block;
  // ZEPT_TRACE_RENDER counters (-1: the switch not read yet) and the ZEPT_R3D_PROBE setting.
  int trace_on = -1;
  u32 trace_frame, trace_transforms, trace_culled, trace_polys;
  bool probe_read, probe_on;
  int probe_frame, probe_x, probe_y;
  u32 last_report_frame;
  int verify_logged;
};
State& state();

// GTE projection of the current slot (or the GTE's own when there is none).
struct Projection {
  float h, ofx, ofy, near_z;
};
Projection projection();

// The widescreen margin when the current view spans the whole screen, else 0.
int full_width_margin();

// The float record of an output record's address (null outside both tables).
R3dVertexRecord* record_at(u32 address, bool** stored);

// Batches and vertices of a slot (growing arrays).
int alloc_vertices(Slot& s, int count);
void add_batch(Slot& s, int key, int blend, int vertex_count, int first_vertex, int texture, u32 face);

void probe_face(const char* outcome, u32 flags, bool fast, const u32* screens, int n, u32 key, u32 colour, s32 zmax);
bool probe_frame_on();

}  // namespace r3d

// Colour word times an 11-11-10 light word through the GTE (DCPL), depth-cued by IR0.
u32 r3d_depth_cue(u32 colour, u32 light);
