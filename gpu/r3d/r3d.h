// The native 3D renderer: bound over the game's view set-up, its eight model transforms, its
// two polygon emitters and its ordering-table compaction, it keeps the game's culling and
// integer transforms but records a float view-space position for every vertex the game
// projects, turns the faces into depth-tested batches of float vertices, and draws them during
// the ordering-table walk at the place where the game's packets would have been drawn (a
// marker packet linked into each view's table ties the view's slot to the walk).
// ZEPT_RENDER3D=psx turns it off: every override then only runs the game's own routine.
#pragma once

#include "gpu/gl/gl_backend.h"
#include "gpu/r3d/r3d_game_view.h"

// ---- records --------------------------------------------------------------------------------
// The marker packet linked at a view's entry 4095.
struct R3dMarker {
  u32 tag;     // next packet | 3 << 24
  u32 magic0;  // 0x00523344
  u32 magic1;  // 0x7233444E
  u32 word3;   // slot | skip << 3 | frame tag << 4
};
ZEPT_SIZE(R3dMarker, 16);
inline constexpr u32 r3d_marker_magic0 = 0x00523344, r3d_marker_magic1 = 0x7233444E;
inline constexpr u32 r3d_marker_skip = 1u << 3;

// A float view-space position kept per output record, with the record's first word at the time.
struct R3dVertexRecord {
  float x, y, z;
  u32 word;
};
ZEPT_SIZE(R3dVertexRecord, 16);

struct R3dBatch {
  u16 key;  // ordering-table entry
  u8 blend;  // 0 opaque, 1 semi-transparent, 2 subtractive
  u8 vertex_count;
  s32 first_vertex;
  float nearest, farthest;
  u16 texture;  // replacement texture, 0 none
  u16 unused;
  u32 face;  // PS1 address of the face record
};
ZEPT_SIZE(R3dBatch, 24);

// The transform kinds.
enum R3dKind : int {
  R3D_ITEM, R3D_SUPER, R3D_SUPER_DW, R3D_SUPERFAST, R3D_SUPERFAST_DW, R3D_FAST, R3D_BLOCK, R3D_BG, R3D_KINDS
};
const char* r3d_kind_name(int kind);

// The statistics of ZEPT_R3DSTATS (128 bytes, cleared after each report).
struct R3dStats {
  u32 faces, back, stale, layers, draws, calls, water_clipped, faded, retail_fade, retail_no_layer;
  u32 water_corners, water_disagree;
  u32 kind_vertices[R3D_KINDS], kind_off[R3D_KINDS];
  u32 back_verified, back_disagree, near_faces, beyond_16bit;
};
ZEPT_SIZE(R3dStats, 128);

// ---- entry points -----------------------------------------------------------------------------
// Decides the renderer (on when `on` and ZEPT_RENDER3D is not "psx") and reads its switches.
void r3d_init(int on);
bool r3d_enabled();
// The model context of an item beyond the game's 16-bit view comes through the hooks
// r3d_set_model_context and r3d_clear_model_context (gpu/window/window_backend.h).
// ZEPT_TRACE_RENDER: 'T' counts a transform with its result, 'P' an emitter call.
void trace_render_count(char kind, u32 outcode);

using R3dTransformFn = u32(const void* vertices, s32 count, const void* offset, u32 word);
using R3dEmitterFn = void(const u8* faces, u32 word, s32 count);
using R3dSetupFn = void(void* camera, void* viewport, u32* ot);

// The view set-up: the game's, then the next slot and its marker.
void r3d_render_setup(R3dSetupFn* routine, void* camera, void* viewport, u32* ot);
// A model transform through the game's routine (or the native one), recording float positions.
u32 r3d_transform(R3dTransformFn* routine, int kind, const void* vertices, s32 count, const void* offset, u32 word);
// An emitter call: 0 when the renderer took the faces (index 0 full, 1 fast).
u32 r3d_process_polys(R3dEmitterFn* routine, int index, const u8* faces, u32 word, s32 count);
// The water plane of a model that crosses it: normal (4.12) and offset; `side` is set during
// the tinted pass (the other side is kept).
struct R3dWaterPlane {
  float nx, ny, nz, offset;
  bool side;
};
// The faces of one emitter call as batches of a slot (fast: output records in the scratchpad).
void r3d_process_faces(int slot, const u8* faces, s32 count, bool fast, const R3dWaterPlane* water);
// The ordering-table compaction: skipped (0) while the renderer is on.
s32 r3d_compact_ot(s32 (*routine)(u32*, s32), u32* ot, s32 entries);
// Writes the float position of the output record at `address` (ignored outside the tables).
void r3d_store_vertex(u32 address, float x, float y, float z);
// The float record of an output record, or null.
const R3dVertexRecord* r3d_find_vertex(u32 address);

// The walk: 1 when the packet was consumed; once at the end of every walk.
int r3d_offer_packet(u32 packet, u32 count);
void r3d_end_chain();
// Whether the walk offers its packets here (set with the renderer on or off).
void r3d_watch_walks(bool on);
// Draws the open pass's batches whose key is at or beyond `position` (0 draws all).
void r3d_draw_layer(int position);
// The faces file of the last opened slot (ZEPT_R3D_DUMP).
void r3d_dump_faces(const char* path);

// ---- for tests and benchmarks -------------------------------------------------------------
// Every slot, table, counter and switch back to the start (r3d_init decides again).
void r3d_reset();
const R3dStats& r3d_stats();
int r3d_current_slot();
struct R3dSlotView {
  u32 frame_tag;
  u32 ot;
  bool valid, sorted;
  float h, ofx, ofy, near_z;
  int batch_count, vertex_count, texture_word_count;
  int draw_index;  // the next sorted batch to draw
  const R3dBatch* batches;         // in order of addition
  const R3dBatch* sorted_batches;  // after the first pass
  const GlVertex* vertices;
  const GlVertex* sorted_vertices;
  const u32* texture_words;
};
R3dSlotView r3d_slot_view(int slot);
