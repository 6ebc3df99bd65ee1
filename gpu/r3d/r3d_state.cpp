// The renderer's switches, its view slots and their marker packets, the model context and the
// render trace counters.
#include <cstring>

#include "gpu/gte/gte.h"
#include "gpu/r3d/r3d_internal.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "gpu/window/window_backend.h"
#include "runtime/log/log.h"

namespace r3d {

// Holds the one State that the whole renderer shares and manages its life: r3d_init sets the
// switches, r3d_render_setup starts a view, r3d_reset returns to the start. Each setup takes the
// next of eight slots in a ring, empties it, copies the GTE projection and links a marker packet
// into the game's ordering table. The walk later finds that marker and matches its tag with the
// slot. Batches and vertices gather in the slot between those two moments.
State& state() {
  static State s;
  return s;
}

// H is an unsigned 16-bit register, while the screen centre is 16.16 fixed point: 0x00A00000
// becomes 160.0. Without a slot the near plane is taken as 1.
Projection projection() {
  const State& st = state();
  if (st.current_slot >= 0) {
    const Slot& s = st.slots[st.current_slot];
    return {s.h, s.ofx, s.ofy, s.near_z};
  }
  return {static_cast<float>(static_cast<u16>(gte_cfc2(26))), static_cast<float>(static_cast<s32>(gte_cfc2(24))) / 65536.0f,
          static_cast<float>(static_cast<s32>(gte_cfc2(25))) / 65536.0f, 1.0f};
}

// A view that covers only part of the screen width gets 0, since widening it would reach into its
// neighbour's area.
int full_width_margin() {
  const int m = gl_widescreen_margin();
  if (m <= 0) return 0;
  const u32 vp = psx_ref<u32>(r3d_word_viewport);
  if (!in_psx(vp, sizeof(R3dViewport))) return 0;
  const R3dViewport& v = psx_ref<R3dViewport>(vp);
  return v.left == 0 && static_cast<u32>(v.right) == psx_ref<u32>(r3d_word_screen_width) ? m : 0;
}

// Gives the index of the first new vertex. The array may move when it grows, so keep the index and
// not a pointer or reference from before the call.
int alloc_vertices(Slot& s, int count) {
  const int first = static_cast<int>(s.vertices.size());
  s.vertices.resize(s.vertices.size() + static_cast<size_t>(count));
  return first;
}

// The vertices must be filled in before this call, because their z values give the depth range
// that r3d_draw_layer uses to join batches. The count is kept in 8 bits, and sort_slot needs keys
// from 0 to 4095.
void add_batch(Slot& s, int key, int blend, int vertex_count, int first_vertex, int texture, u32 face) {
  R3dBatch b{};
  b.key = static_cast<u16>(key);
  b.blend = static_cast<u8>(blend);
  b.vertex_count = static_cast<u8>(vertex_count);
  b.first_vertex = first_vertex;
  b.nearest = 1e30f;
  b.farthest = -1e30f;
  for (int i = 0; i < vertex_count; ++i) {
    const float z = s.vertices[static_cast<size_t>(first_vertex + i)].z;
    if (z < b.nearest) b.nearest = z;
    if (z > b.farthest) b.farthest = z;
  }
  b.texture = static_cast<u16>(texture);
  b.face = face;
  s.batches.push_back(b);
}

}  // namespace r3d

using namespace r3d;

const char* r3d_kind_name(int kind) {
  static const char* const names[R3D_KINDS] = {"item", "super", "super-dw", "superfast", "superfast-dw", "fast", "block", "bg"};
  return kind >= 0 && kind < R3D_KINDS ? names[kind] : "?";
}

void r3d_init(int on) {
  State& s = state();
  const char* mode = std::getenv("ZEPT_RENDER3D");
  // Only the exact value psx turns the native 3D off; an unset variable or another value leaves
  // the choice to the argument.
  s.on = on != 0 && !(mode && std::strcmp(mode, "psx") == 0);
  s.stats = env_number_on("ZEPT_R3DSTATS");
  s.verify = env_number_on("ZEPT_R3D_VERIFY");
  s.neardrop = env_number_on("ZEPT_R3D_NEARDROP");
  s.retailfade = env_number_on("ZEPT_R3D_RETAILFADE");
  s.nclip = env_number_on("ZEPT_R3D_NCLIP");
  if (s.on) gte_set_precise(true);
  r3d_watch_walks(s.on);  // the walk offers its packets only while the native 3D is on
  s.last_report_frame = frame_number;
  log_line("[r3d] 3D: %s", s.on ? "native" : "PS1 (ZEPT_RENDER3D=psx)");
}

bool r3d_enabled() { return state().on; }

namespace {
// Copies nine matrix and three translation values, so the caller's arrays need not outlive the
// call. Until the context is cleared, R3D_ITEM transforms take the native path instead of the
// game's routine.
void set_model_context(const double* matrix, const double* translation, int fog_start, int fog_shift) {
  State& s = state();
  std::memcpy(s.matrix, matrix, sizeof s.matrix);
  std::memcpy(s.translation, translation, sizeof s.translation);
  s.context_fog_start = fog_start;
  s.context_fog_shift = fog_shift;
  s.context = true;
}

void clear_model_context() { state().context = false; }
}  // namespace
ZEPT_FILL_HOOK(r3d_set_model_context, set_model_context);
ZEPT_FILL_HOOK(r3d_clear_model_context, clear_model_context);

void trace_render_count(char kind, u32 outcode) {
  State& s = state();
  if (s.trace_on < 0) s.trace_on = env_number_on("ZEPT_TRACE_RENDER") ? 1 : 0;
  if (!s.trace_on) return;
  // The counts of a frame are printed by the first call in a later frame, and frames without
  // counts print nothing.
  if (frame_number != s.trace_frame) {
    if (s.trace_transforms || s.trace_culled || s.trace_polys)
      log_line("render f%u: %u transform+outcode (%u culled), %u ProcessPolys", s.trace_frame, s.trace_transforms,
               s.trace_culled, s.trace_polys);
    s.trace_transforms = s.trace_culled = s.trace_polys = 0;
    s.trace_frame = frame_number;
  }
  if (kind == 'T') {
    ++s.trace_transforms;
    // Bit 6 is left out of the test: an outcode of 0x40 alone does not count as culled.
    if (outcode & 0xBF) ++s.trace_culled;
  } else {
    ++s.trace_polys;
  }
}

void r3d_render_setup(R3dSetupFn* routine, void* camera, void* viewport, u32* ot) {
  // The game's routine goes first; the GTE registers and the primitive pointer are read below as
  // it leaves them.
  routine(camera, viewport, ot);
  State& st = state();
  if (!st.on) return;
  st.current_slot = (st.current_slot + 1) % slot_count;
  Slot& s = st.slots[st.current_slot];
  // The tag is cut to 28 bits because the marker word holds the slot number in its low four bits.
  s.frame_tag = ++st.counter & 0x0FFFFFFF;
  s.ot = psx_addr(ot);
  s.valid = true;
  s.sorted = false;
  s.draw_index = 0;
  s.batches.clear();
  s.sorted_batches.clear();
  s.vertices.clear();
  s.sorted_vertices.clear();
  s.texture_word_count = 0;
  s.h = static_cast<float>(static_cast<u16>(gte_cfc2(26)));
  s.ofx = static_cast<float>(static_cast<s32>(gte_cfc2(24))) / 65536.0f;
  s.ofy = static_cast<float>(static_cast<s32>(gte_cfc2(25))) / 65536.0f;
  const u32 vp = psx_addr(viewport);
  const u16 near_z = in_psx(vp, sizeof(R3dViewport)) ? psx_ref<R3dViewport>(vp).near_z : 0;
  s.near_z = near_z ? static_cast<float>(near_z) : 1.0f;
  // The marker: 16 bytes of the primitive buffer, at the head of entry 4095.
  const u32 next = psx_ref<u32>(r3d_word_prim_next), limit = psx_ref<u32>(r3d_word_prim_limit);
  const u32 marker_addr = (next & 0x00FFFFFF) | PSX_KSEG0;
  // The marker must fit below the buffer's limit and the whole table must lie in PS1 memory.
  // Otherwise no marker is linked and the slot gets no pass, though its projection stays current.
  if ((next & 0x00FFFFFF) + sizeof(R3dMarker) > (limit & 0x00FFFFFF) || !in_psx(marker_addr, sizeof(R3dMarker)) ||
      !in_psx(s.ot, 4096 * 4)) {
    s.valid = false;
    return;
  }
  u32& entry = psx_ref<u32>(s.ot + 4095 * 4);
  R3dMarker& m = psx_ref<R3dMarker>(marker_addr);
  // The marker takes over the entry's old link, so the rest of the chain stays reachable; the top
  // byte gives its length of three words after the tag.
  m.tag = (entry & 0x00FFFFFF) | 3u << 24;
  m.magic0 = r3d_marker_magic0;
  m.magic1 = r3d_marker_magic1;
  // Slot 3 with tag 5 gives 0x53; offer_marker takes it apart again.
  m.word3 = static_cast<u32>(st.current_slot) | s.frame_tag << 4;
  entry = (entry & 0xFF000000) | (marker_addr & 0x00FFFFFF);
  psx_ref<u32>(r3d_word_prim_next) = next + sizeof(R3dMarker);
}

s32 r3d_compact_ot(s32 (*routine)(u32*, s32), u32* ot, s32 entries) {
  if (state().on) return 0;
  return routine(ot, entries);
}

void r3d_reset() {
  State& s = state();
  s.on = s.stats = s.verify = s.neardrop = s.retailfade = s.nclip = false;
  r3d_watch_walks(false);
  s.current_slot = -1;
  s.counter = 0;
  for (Slot& slot : s.slots) {
    slot.frame_tag = 0;
    slot.ot = 0;
    slot.valid = slot.sorted = false;
    slot.batches.clear();
    slot.sorted_batches.clear();
    slot.vertices.clear();
    slot.sorted_vertices.clear();
    slot.texture_word_count = 0;
  }
  std::memset(s.scratch_stored, 0, sizeof s.scratch_stored);
  std::memset(s.block_stored, 0, sizeof s.block_stored);
  s.block_base = 0;
  s.current_kind = 0;
  s.context = false;
  s.pass_slot = -1;
  s.last_opened_slot = -1;
  s.stats_block = {};
  s.last_report_frame = frame_number;
  s.verify_logged = 0;
  // With -1 here and probe_read false below, both environment settings are read afresh at their
  // next use.
  s.trace_on = -1;
  s.trace_frame = frame_number;
  s.trace_transforms = s.trace_culled = s.trace_polys = 0;
  s.probe_read = false;
}

const R3dStats& r3d_stats() { return state().stats_block; }
int r3d_current_slot() { return state().current_slot; }

// The index wraps at eight, so 9 means slot 1. The pointers lead into the slot's own arrays and
// hold only until those change.
R3dSlotView r3d_slot_view(int i) {
  const Slot& s = state().slots[i & (slot_count - 1)];
  return {s.frame_tag, s.ot, s.valid, s.sorted, s.h, s.ofx, s.ofy, s.near_z,
          static_cast<int>(s.batches.size()), static_cast<int>(s.vertices.size()), s.texture_word_count, s.draw_index,
          s.batches.data(), s.sorted_batches.data(), s.vertices.data(), s.sorted_vertices.data(), s.texture_words};
}
