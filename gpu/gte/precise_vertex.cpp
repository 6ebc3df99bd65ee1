// The precise-vertex table and the vertex capture. The table is never cleared: an entry's
// stamp (frame_number + 1 when it was started) makes it stale for lookups after a few ticks
// and lets the next recording in a later frame restart it, so nothing costs per frame.
#include "gpu/gte/precise_vertex.h"

#include <cmath>
#include <cstring>

#include "gpu/gte/gte_state.h"
#include "runtime/core/frame_state.h"

GtePendingVertex gte_pending[GTE_PENDING_MAX];
GteRecordContext gte_record_contexts[GTE_PENDING_MAX];
int gte_record_context_count = 0;
double gte_depth_scale = 1.0;
int gte_pending_count = 0;
bool gte_recording = false;
bool gte_capturing = false;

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
double& depth_scale = gte_depth_scale;
GteCaptureRecord* capture_array = nullptr;
int capture_capacity = 0;
int capture_count = 0;

void update_sink() { gte_capturing = capture_array != nullptr; }

inline u32 home_slot(u32 key) { return (key * 0x9E3779B1u) >> 16; }

inline u32 pack_key(s32 x, s32 y) { return gte_precise_key(x, y); }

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
  gte_recording = on;
}
bool gte_precise_enabled() { return gte_recording; }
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

namespace {

// The stamps of the newest and the oldest entry made: when every stamp lies outside the ages a
// lookup accepts (all too old, or all of later frames), it finds nothing without probing.
u32 newest_stamp = 0, oldest_stamp = ~0u;

using RecordContext = GteRecordContext;
RecordContext* const contexts = gte_record_contexts;
int& context_count = gte_record_context_count;

void insert(u32 key, u32 stamp, float sx, float sy, float zs, double ox, double oy) {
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
  if (stamp > newest_stamp) newest_stamp = stamp;
  if (stamp < oldest_stamp) oldest_stamp = stamp;
  tags[slot] = {key, stamp};
  PreciseVertexEntry& e = table[slot];
  e.key = key;
  e.stamp = stamp;
  e.count = 1;
  e.x[0] = sx;
  e.y[0] = sy;
  e.z[0] = zs;
}

// A 64-bit integer as a double, from its two halves: exact for the GTE's 44-bit sums, and
// without the x87 conversion a 32-bit build would otherwise use.
inline double to_double(s64 v) {
  const s32 hi = static_cast<s32>(v >> 32);
  const s32 lo = static_cast<s32>(static_cast<u32>(v) ^ 0x80000000u);
  return static_cast<double>(hi) * 4294967296.0 + (static_cast<double>(lo) + 2147483648.0);
}

// The float projection of one vertex, then into the table.
void project_and_insert(u32 key, double s1, double s2, double s3, const RecordContext& c) {
  const double z = s3 / 4096.0;
  const double ox = c.ofx / 65536.0, oy = c.ofy / 65536.0;
  // h / z / 2^sf, in one division (scaling by powers of two is exact).
  const double k = (c.sf ? c.h : c.h * 4096.0) / s3;
  insert(key, c.stamp, static_cast<float>(s1 * k + ox), static_cast<float>(s2 * k + oy),
         static_cast<float>(z * c.depth_scale), ox, oy);
}

void flush_pending() {
  constexpr int ahead = 8;
  const int n = gte_pending_count;
  const GtePendingVertex* pending = gte_pending;
  auto fetch = [](const GtePendingVertex& v) {
    const u32 home = home_slot(v.key);
    __builtin_prefetch(&tags[home]);
    __builtin_prefetch(&table[home]);
  };
  for (int i = 0; i < n && i < ahead; ++i) fetch(pending[i]);
  for (int i = 0; i < n; ++i) {
    if (i + ahead < n) fetch(pending[i + ahead]);
    const GtePendingVertex& v = pending[i];
    const RecordContext& c = contexts[v.context];
    // (TR << 12) + p, exactly: both parts are well within a double's 53 bits.
    auto sum = [&](int j) { return static_cast<double>(c.tr[j]) * 4096.0 + static_cast<double>(v.p[j]); };
    project_and_insert(v.key, sum(0), sum(1), sum(2), c);
  }
  gte_pending_count = 0;
  context_count = 0;
}

}  // namespace

u32 gte_new_recording_context(int n, bool sf) {
  if (gte_pending_count + n > GTE_PENDING_MAX || context_count == GTE_PENDING_MAX) flush_pending();
  const GteState& g = gte_state;
  contexts[context_count] = {frame_number + 1, {g.tr[0], g.tr[1], g.tr[2]}, g.ofx, g.ofy, g.h, sf, depth_scale};
  return static_cast<u32>(context_count++);
}

void gte_record_wide(const s64* sums, u32 key, bool sf) {
  flush_pending();  // after those waiting
  const GteState& g = gte_state;
  const RecordContext c{frame_number + 1, {0, 0, 0}, g.ofx, g.ofy, g.h, sf, depth_scale};
  project_and_insert(key, to_double(sums[0]), to_double(sums[1]), to_double(sums[2]), c);
}

void gte_capture_vertex(double sum1, double sum2, double sum3) {
  if (capture_array && capture_count < capture_capacity)
    capture_array[capture_count++] = {static_cast<float>(sum1 / 4096.0), static_cast<float>(sum2 / 4096.0),
                                      static_cast<float>(sum3 / 4096.0)};
}

namespace {
// Whether an entry of the table is young enough to be found now.
bool table_holds_live_entries() {
  const u32 now = frame_number + 1;
  return newest_stamp != 0 && static_cast<u64>(newest_stamp) + precise_max_age >= now && oldest_stamp <= now;
}
// Whether a lookup can find anything now (the waiting vertices taken in first).
bool table_may_answer() {
  if (gte_pending_count) flush_pending();
  return table_holds_live_entries();
}
}  // namespace

bool gte_precise_may_answer() { return gte_pending_count > 0 || table_holds_live_entries(); }

const PreciseVertexEntry* gte_find_precise(u32 key) {
  if (!table_may_answer()) return nullptr;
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

namespace {
[[gnu::noinline]] int resolve_from_table(const u32* keys, int n, float* x, float* y, float* z) {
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
}  // namespace

// Every polygon of every walk asks: while the table can answer nothing, that is all it costs.
int gte_resolve_precise(const u32* keys, int n, float* x, float* y, float* z) {
  if (n < 1 || n > 4 || !table_may_answer()) return 0;
  return resolve_from_table(keys, n, x, y, z);
}

void gte_precise_clear_for_tests() {
  gte_pending_count = context_count = 0;
  newest_stamp = 0;
  oldest_stamp = ~0u;
  std::memset(table, 0, sizeof table);
  std::memset(tags, 0, sizeof tags);
}
