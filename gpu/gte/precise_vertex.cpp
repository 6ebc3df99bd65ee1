// The precise-vertex table and the vertex capture. The table is never cleared: an entry's
// stamp (frame_number + 1 when it was started) makes it stale for lookups after a few ticks
// and lets the next recording in a later frame restart it, so nothing costs per frame.
#include "gpu/gte/precise_vertex.h"

#include <cmath>
#include <cstring>

#include "gpu/gte/gte_state.h"
#include "runtime/core/frame_state.h"

bool gte_vertex_sink_active = false;

namespace {

PreciseVertexEntry table[precise_table_size];
// The keys and stamps again, packed, so a probe reads one or two cache lines of a 512 KB array
// instead of up to eight lines of the 3.9 MB table; the entry's own copies stay authoritative
// for callers of gte_find_precise and are written together with these.
struct SlotTag {
  u32 key;
  u32 stamp;
};
SlotTag tags[precise_table_size];
bool recording = false;
double depth_scale = 1.0;
GteCaptureRecord* capture_array = nullptr;
int capture_capacity = 0;
int capture_count = 0;

void update_sink() { gte_vertex_sink_active = recording || capture_array != nullptr; }

inline u32 home_slot(u32 key) { return (key * 0x9E3779B1u) >> 16; }

inline u32 pack_key(s32 x, s32 y) { return (static_cast<u32>(x) & 0x7FF) | (static_cast<u32>(y) & 0x7FF) << 16; }

inline bool same_vertex(const PreciseVertexEntry& e, int c, float sx, float sy, float zs, double ox, double oy) {
  double cz = e.z[c];
  double dz = std::fabs(cz - zs);
  if (!(dz <= cz / 64 + 1)) return false;
  double t = dz / cz + 1.0 / 128;
  return std::fabs(e.x[c] - sx) <= t * std::fabs(sx - ox) + 0.25 &&
         std::fabs(e.y[c] - sy) <= t * std::fabs(sy - oy) + 0.25;
}

}  // namespace

void gte_set_precise(bool on) {
  recording = on;
  update_sink();
}
bool gte_precise_enabled() { return recording; }
void gte_set_depth_scale(float factor) { depth_scale = factor; }

int gte_capture_begin(GteCaptureRecord* array, int capacity) {
  capture_array = array;
  capture_capacity = array && capacity > 0 ? capacity : 0;
  capture_count = 0;
  update_sink();
  return capacity;
}

int gte_capture_end() {
  int n = capture_count;
  capture_array = nullptr;
  capture_capacity = 0;
  capture_count = 0;
  update_sink();
  return n;
}

void gte_record_vertex(s64 sum1, s64 sum2, s64 sum3, u32 flags, bool clamped, s16 sx2, s16 sy2, bool sf) {
  if (capture_array && capture_count < capture_capacity) {
    capture_array[capture_count++] = {static_cast<float>(sum1 / 4096.0), static_cast<float>(sum2 / 4096.0),
                                      static_cast<float>(sum3 / 4096.0)};
  }
  if (!recording) return;
  if (flags & (gte_flag::ir1_sat | gte_flag::ir2_sat | gte_flag::divide)) return;
  if (clamped || sum3 <= 0) return;
  double z = sum3 / 4096.0;
  if (z > 65535.0) return;

  const GteState& g = gte_state;
  double ox = g.ofx / 65536.0, oy = g.ofy / 65536.0;
  double k = g.h / z / (sf ? 4096.0 : 1.0);
  float sx = static_cast<float>(sum1 * k + ox);
  float sy = static_cast<float>(sum2 * k + oy);
  float zs = static_cast<float>(z * depth_scale);

  u32 key = pack_key(sx2, sy2);
  u32 stamp = frame_number + 1;
  u32 home = home_slot(key);
  s32 victim = -1, match = -1;
  for (u32 n = 0; n < precise_probe_slots; ++n) {
    u32 i = (home + n) & (precise_table_size - 1);
    const SlotTag& t = tags[i];
    if (t.stamp == 0) {
      // Slots are never emptied and a new key takes the first empty slot of its run, so no
      // key lies beyond an empty slot: it ends the probe and is the victim (stamp 0).
      victim = static_cast<s32>(i);
      break;
    }
    if (t.key == key) {
      match = static_cast<s32>(i);
      break;
    }
    if (victim < 0 || t.stamp < tags[victim].stamp) victim = static_cast<s32>(i);
  }
  if (match >= 0 && tags[match].stamp == stamp) {
    PreciseVertexEntry& e = table[match];
    for (int c = 0; c < e.count; ++c)
      if (same_vertex(e, c, sx, sy, zs, ox, oy)) return;
    if (e.count >= 4) return;
    int c = e.count++;
    e.x[c] = sx;
    e.y[c] = sy;
    e.z[c] = zs;
    return;
  }
  s32 slot = match >= 0 ? match : victim;
  tags[slot] = {key, stamp};
  PreciseVertexEntry& e = table[slot];
  e.key = key;
  e.stamp = stamp;
  e.count = 1;
  e.x[0] = sx;
  e.y[0] = sy;
  e.z[0] = zs;
}

const PreciseVertexEntry* gte_find_precise(u32 key) {
  u32 home = home_slot(key);
  for (u32 n = 0; n < precise_probe_slots; ++n) {
    u32 i = (home + n) & (precise_table_size - 1);
    const SlotTag& t = tags[i];
    if (t.stamp == 0) break;  // nothing lies beyond an empty slot
    if (t.key == key) return frame_number + 1 - t.stamp <= precise_max_age ? &table[i] : nullptr;
  }
  return nullptr;
}

namespace {
struct Candidates {
  int count;
  float x[32], y[32], z[32];
};

// The vertex's own entry, else everything recorded at the eight neighbouring pixels, moved
// back by the offset (the game sometimes nudges a projected vertex by a pixel).
void gather(u32 word, Candidates& out) {
  out.count = 0;
  u32 key = word & 0x07FF07FFu;
  if (const PreciseVertexEntry* e = gte_find_precise(key); e && e->count > 0) {
    for (int c = 0; c < e->count; ++c) {
      out.x[c] = e->x[c];
      out.y[c] = e->y[c];
      out.z[c] = e->z[c];
    }
    out.count = e->count;
    return;
  }
  s32 x = static_cast<s32>(key << 21) >> 21;
  s32 y = static_cast<s32>((key >> 16) << 21) >> 21;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const PreciseVertexEntry* e = gte_find_precise(pack_key(x + dx, y + dy));
      if (!e) continue;
      for (int c = 0; c < e->count && c < 4; ++c) {
        out.x[out.count] = e->x[c] - static_cast<float>(dx);
        out.y[out.count] = e->y[c] - static_cast<float>(dy);
        out.z[out.count] = e->z[c];
        ++out.count;
      }
    }
  }
}
}  // namespace

int gte_resolve_precise(const u32* keys, int n, float* x, float* y, float* z) {
  if (n < 1 || n > 4) return 0;
  Candidates cand[4];
  double anchor = 0;
  int singles = 0;
  for (int j = 0; j < n; ++j) {
    gather(keys[j], cand[j]);
    if (cand[j].count == 0) return 0;
    if (cand[j].count == 1) {
      anchor += cand[j].z[0];
      ++singles;
    }
  }
  if (singles == 0) return 0;
  anchor /= singles;
  for (int j = 0; j < n; ++j) {
    const Candidates& c = cand[j];
    int best = 0;
    double best_d = std::fabs(c.z[0] - anchor);
    for (int i = 1; i < c.count; ++i) {
      double d = std::fabs(c.z[i] - anchor);
      if (d < best_d) {
        best = i;
        best_d = d;
      }
    }
    x[j] = c.x[best];
    y[j] = c.y[best];
    z[j] = c.z[best];
  }
  return 1;
}

void gte_precise_clear_for_tests() {
  std::memset(table, 0, sizeof table);
  std::memset(tags, 0, sizeof tags);
}
