// The renderer in the ordering-table walk: a view's marker opens its pass (batches sorted once,
// texture pages made current), the batches are drawn as the walk passes their entries so that
// later 2D packets still cover them, and the walk's end or the next view closes the pass. Also
// the statistics line, the probe and the faces file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gpu/command/gpu.h"
#include "gpu/gl/gl_3d_pass.h"
#include "gpu/r3d/r3d_internal.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

using namespace r3d;

namespace {

// Draws the collected batches at the right moments of the game's ordering-table walk.
// r3d_offer_packet sees the packets: a marker opens a pass for its slot, table entries move the
// current position, and a packet with content first has the batches due by then drawn. Position
// and keys both run from 4095 down to 0, and draw_index remembers how far the sorted batches have
// got. Finishing the pass draws what is left, after which r3d_end_chain may print and clear the
// statistics.
constexpr int table_entries = 4096;

// Counting sort over the keys, highest first; within one key the batch added last comes first.
void sort_slot(Slot& s) {
  static u32 start[table_entries + 1];
  std::memset(start, 0, sizeof start);
  // Key 4095 counts in place 0 and key 0 in place 4095, which turns an ascending sort into a
  // descending one.
  for (const R3dBatch& b : s.batches) ++start[table_entries - 1 - b.key];
  u32 sum = 0;
  // Turns counts into first positions: counts of 2, 0, 3 become 0, 2, 2.
  for (int k = 0; k <= table_entries; ++k) {
    const u32 c = start[k];
    start[k] = sum;
    sum += c;
  }
  s.sorted_batches.resize(s.batches.size());
  // Going backwards puts the later of two batches with equal keys first, as an ordering table does
  // with packets linked at an entry's head.
  for (size_t i = s.batches.size(); i-- > 0;) {
    const R3dBatch& b = s.batches[i];
    s.sorted_batches[start[table_entries - 1 - b.key]++] = b;
  }
  // The vertices are copied in batch order so that neighbouring batches lie side by side and can
  // share one draw call. From here first_vertex of a sorted batch counts in sorted_vertices.
  s.sorted_vertices.resize(s.vertices.size());
  int next = 0;
  for (R3dBatch& b : s.sorted_batches) {
    std::memcpy(&s.sorted_vertices[static_cast<size_t>(next)], &s.vertices[static_cast<size_t>(b.first_vertex)],
                sizeof(GlVertex) * b.vertex_count);
    b.first_vertex = next;
    next += b.vertex_count;
  }
  s.sorted = true;
}

void start_pass(int slot_index) {
  State& st = state();
  Slot& s = st.slots[slot_index];
  // A slot walked a second time keeps its sorted arrays; r3d_render_setup clears the flag for a
  // new view.
  if (!s.sorted) sort_slot(s);
  for (int i = 0; i < s.texture_word_count; ++i)
    gl_sync_texture_source(static_cast<u16>(s.texture_words[i] >> 16), static_cast<u16>(s.texture_words[i]));
  GpuClip clip;
  s32 ox, oy;
  const s32 surface = gpu_get_offset_clip(&ox, &oy, &clip);
  st.pass_offset_x = ox, st.pass_offset_y = oy, st.pass_clip = clip;
  const GlViewRecord view{ox, oy, clip.left, clip.top, clip.right, clip.bottom, s.h, s.ofx, s.ofy, s.near_z, surface};
  gl_begin_3d_pass(view, s.sorted_vertices.data(), static_cast<int>(s.sorted_vertices.size()));
  ++st.stats_block.layers;
  st.position = table_entries - 1;
  // Starting again at the first batch lets a repeated marker draw the whole view again.
  s.draw_index = 0;
  st.pass_slot = slot_index;
  st.last_opened_slot = slot_index;
}

// Position 0 makes every remaining batch due. The slot number is cleared last, because
// r3d_draw_layer does nothing without an open pass.
void finish_pass() {
  State& st = state();
  if (st.pass_slot < 0) return;
  r3d_draw_layer(0);
  gl_end_3d_pass();
  st.pass_slot = -1;
}

void report_stats() {
  State& st = state();
  // At least 60 frames lie between two reports, and the counts cover just that span because the
  // block is cleared after printing.
  if (!st.stats || frame_number - st.last_report_frame < 60) return;
  st.last_report_frame = frame_number;
  const R3dStats& s = st.stats_block;
  log_line("[r3d] %u faces (%u back faces culled, %u stale vertices, %u clipped by water) in %u calls, %u layers, %u draws, "
           "%u faded; retail: %u fade, %u no layer",
           s.faces, s.back, s.stale, s.water_clipped, s.calls, s.layers, s.draws, s.faded, s.retail_fade, s.retail_no_layer);
  if (s.beyond_16bit) log_line("[r3d] %u models beyond the 16-bit view (entire level)", s.beyond_16bit);
  if (st.verify) {
    log_line("[r3d] near-plane faces: %u", s.near_faces);
    if (s.water_corners) log_line("[r3d] verify water sides: %u of %u corners disagree", s.water_disagree, s.water_corners);
    if (s.back_verified) log_line("[r3d] verify back faces: %u of %u disagree", s.back_disagree, s.back_verified);
    for (int k = 0; k < R3D_KINDS; ++k)
      if (s.kind_vertices[k])
        log_line("[r3d] verify %s: %u of %u vertices off", r3d_kind_name(k), s.kind_off[k], s.kind_vertices[k]);
  }
  st.stats_block = {};
}

// ZEPT_R3D_PROBE: frame, x, y; read at the first use.
State& probe_setting() {
  State& s = state();
  if (!s.probe_read) {
    s.probe_read = true;
    const char* v = std::getenv("ZEPT_R3D_PROBE");
    // All three numbers must be present, or the probe stays off.
    s.probe_on = v && std::sscanf(v, "%d,%d,%d", &s.probe_frame, &s.probe_x, &s.probe_y) == 3;
  }
  return s;
}

}  // namespace

namespace r3d {

bool probe_frame_on() {
  const State& p = probe_setting();
  return p.probe_on && frame_number == static_cast<u32>(p.probe_frame);
}

// Logs a face whose screen box contains the probe point; the frame is not checked here, that is
// what probe_frame_on is for. Fast words hold 11-bit coordinates, so 0x07F60014 reads as x 20, y
// -10. With no corners the box stays inverted and nothing is logged.
void probe_face(const char* outcome, u32 flags, bool fast, const u32* screens, int n, u32 key, u32 colour, s32 zmax) {
  const State& p = probe_setting();
  s32 x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
  for (int i = 0; i < n; ++i) {
    const s32 x = fast ? static_cast<s32>(screens[i] << 21) >> 21 : static_cast<s16>(screens[i]);
    const s32 y = fast ? static_cast<s32>((screens[i] >> 16) << 21) >> 21 : static_cast<s16>(screens[i] >> 16);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  if (p.probe_x < x0 || p.probe_x > x1 || p.probe_y < y0 || p.probe_y > y1) return;
  log_line("r3d probe %s: flags %04x fast %d box %d,%d-%d,%d a %x col %06x z %d", outcome, flags, fast ? 1 : 0, x0, y0, x1,
           y1, key, colour, zmax);
}

}  // namespace r3d

namespace {

[[gnu::noinline]] int offer_marker(State& st, u32 packet) {
  finish_pass();
  const u32 w = psx_ref<u32>(packet + 12);
  if (w & r3d_marker_skip) return 1;
  const Slot& s = st.slots[w & 7];
  // Slots are reused after eight setups, so a marker from an older view may name a slot that now
  // holds another one. The tag then differs and no pass opens.
  if (s.valid && s.frame_tag == w >> 4) start_pass(static_cast<int>(w & 7));
  return 1;
}

[[gnu::noinline]] void offer_in_pass(State& st, u32 packet, u32 count) {
  const u32 ot = st.slots[st.pass_slot].ot;
  const u32 offset = packet - ot;
  // The subtraction is unsigned, so an address below the table wraps to a large offset and fails
  // this test. Offset 0x0FA0 is entry 1000.
  if (offset <= 0x3FFF) {
    st.position = static_cast<int>(offset / 4);
  } else if (count > 0) {
    // Drawn before the packet itself, so the packet lands on top of the batches at or above its
    // position.
    r3d_draw_layer(st.position);
  } else if (packet - (ot - 8) < 8 || offset - 0x4000 < 0x4000) {
    finish_pass();  // the 8 bytes before the table or the next table after it
  }
}

}  // namespace

// Every packet of every walk comes here while the native 3D is on: the common case (no marker,
// no pass open) is kept to a few instructions, the rest is out of line.
int r3d_offer_packet(u32 packet, u32 count) {
  State& st = state();
  if (!st.on) return 0;
  // Checking the length first means the two magic words are read only from packets long enough to
  // hold them.
  if (count == 3 && psx_ref<u32>(packet + 4) == r3d_marker_magic0 && psx_ref<u32>(packet + 8) == r3d_marker_magic1)
    return offer_marker(st, packet);
  if (st.pass_slot >= 0) offer_in_pass(st, packet, count);
  return 0;
}

void r3d_watch_walks(bool on) { gpu_hook_offer_packet = on ? r3d_offer_packet : nullptr; }

void r3d_draw_layer(int position) {
  State& st = state();
  if (st.pass_slot < 0) return;
  Slot& s = st.slots[st.pass_slot];
  const int n = static_cast<int>(s.sorted_batches.size());
  // Leaves before any drawing state is touched when no batch is due yet.
  if (s.draw_index >= n || s.sorted_batches[static_cast<size_t>(s.draw_index)].key < position) return;
  GpuClip clip;
  s32 ox, oy;
  // Packets since the last layer may have changed the drawing offset or clip, so both are fetched
  // anew.
  const s32 surface = gpu_get_offset_clip(&ox, &oy, &clip);
  gl_set_3d_area(ox, oy, clip, surface);
  while (s.draw_index < n && s.sorted_batches[static_cast<size_t>(s.draw_index)].key >= position) {
    const R3dBatch& first = s.sorted_batches[static_cast<size_t>(s.draw_index)];
    int vertices = first.vertex_count;
    // For opaque batches e is the nearest depth joined so far; blended ones start at 1e30, so
    // depth does not keep them apart.
    float e = first.blend == 0 ? first.nearest : 1e30f;
    int j = s.draw_index + 1;
    for (; j < n; ++j) {
      const R3dBatch& b = s.sorted_batches[static_cast<size_t>(j)];
      if (b.key < position || b.blend != first.blend || b.texture != first.texture) break;
      // A batch joins only if its farthest point is not clearly behind what is already joined.
      // With farthest 512 the tolerance is 512 / 256 + 2 = 4, so e must be at least 508.
      if (!(e >= b.farthest - (b.farthest / 256 + 2))) break;
      if (b.blend == 0 && b.nearest < e) e = b.nearest;
      vertices += b.vertex_count;
    }
    gl_draw_3d_batch(first.first_vertex, vertices, first.blend, first.texture);
    ++st.stats_block.draws;
    s.draw_index = j;
  }
}

void r3d_end_chain() {
  State& st = state();
  if (!st.on) return;
  finish_pass();
  report_stats();
}

// Writes the view opened last, and nothing if its slot has been set up again without being sorted
// since. The text goes to a temporary file first, so a failed write leaves an earlier dump intact.
void r3d_dump_faces(const char* path) {
  const State& st = state();
  if (st.last_opened_slot < 0 || !st.slots[st.last_opened_slot].sorted) return;
  const Slot& s = st.slots[st.last_opened_slot];
  const std::string temp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) {
    log_line("[r3d] cannot write %s", path);
    return;
  }
  bool ok = std::fprintf(f, "%g %g %g %g %d %d\n", s.h, s.ofx, s.ofy, s.near_z, st.pass_offset_x, st.pass_offset_y) > 0;
  for (const R3dBatch& b : s.sorted_batches) {
    ok = ok && std::fprintf(f, "F %d %d %08x %d\n", b.key, b.blend, b.face, b.vertex_count) > 0;
    for (int i = 0; i < b.vertex_count && ok; ++i) {
      const GlVertex& v = s.sorted_vertices[static_cast<size_t>(b.first_vertex + i)];
      ok = std::fprintf(f, "%.4f %.4f %.4f %g %g %02x%02x%02x\n", v.x, v.y, v.z, v.u, v.v, v.r, v.g, v.b) > 0;
    }
  }
  // The calls stand before ok so that syncing and closing still happen after a failed write.
  ok = file_sync(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && file_replace(temp.c_str(), path);
  if (!ok) {
    file_delete(temp.c_str());
    log_line("[r3d] cannot write %s", path);
  }
}
