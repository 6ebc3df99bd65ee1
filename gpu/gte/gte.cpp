// The GTE interpreter's commands, with the console's 44-bit accumulator checks, saturation
// flags and quirks (the register moves are inline in gte_registers.h). Depth ordering,
// culling and colours in the game depend on these exact integer results.
#include "gpu/gte/gte.h"

#include <cstdio>
#include <cstring>

#include "gpu/gte/precise_vertex.h"
#include "runtime/core/frame_state.h"
#include "runtime/core/hook.h"
#include "runtime/startup/host_startup.h"

GteState gte_state;

namespace {

GteState& g = gte_state;

constexpr s64 acc_max = (s64{1} << 43) - 1;
constexpr s64 acc_min = -(s64{1} << 43);

// Whether each of the last three projected vertices had its screen position clamped, shifted
// like the screen FIFO (read by the culling trace).
bool saturation_history[3];

// One command's running state: FLAG as it accumulates, the result shift and the IR floor.
template <int Shift>
struct Cmd {
  static constexpr int shift = Shift;  // 0 or 12 (sf)
  u32 flag;
  s32 ir_min;  // 0 with lm, -0x8000 without
};

// Tests one partial sum of MACi against the 44-bit range and reduces it to 44 bits.
template <class C>
inline s64 acc(C& c, int i, s64 v) {
  if (v > acc_max)
    c.flag |= gte_flag::mac1_pos >> (i - 1);
  else if (v < acc_min)
    c.flag |= gte_flag::mac1_neg >> (i - 1);
  return static_cast<s64>(static_cast<u64>(v) << 20) >> 20;
}

template <class C>
inline s32 clamp_ir(C& c, int i, s32 v, s32 lo) {
  if (v < lo) {
    c.flag |= gte_flag::ir1_sat >> (i - 1);
    return lo;
  }
  if (v > 0x7FFF) {
    c.flag |= gte_flag::ir1_sat >> (i - 1);
    return 0x7FFF;
  }
  return v;
}

// MACi from a checked sum, then IRi from MACi.
template <class C>
inline void set_mac_ir(C& c, int i, s64 sum, s32 ir_min) {
  s32 m = static_cast<s32>(sum >> c.shift);
  g.mac[i] = m;
  g.ir[i] = static_cast<s16>(clamp_ir(c, i, m, ir_min));
}
template <class C>
inline void set_mac_ir(C& c, int i, s64 sum) { set_mac_ir(c, i, sum, c.ir_min); }

template <class C>
inline void check_mac0(C& c, s64 v) {
  if (v > 0x7FFFFFFFLL)
    c.flag |= gte_flag::mac0_pos;
  else if (v < -0x80000000LL)
    c.flag |= gte_flag::mac0_neg;
}
template <class C>
inline void set_mac0(C& c, s64 v) {
  check_mac0(c, v);
  g.mac[0] = static_cast<s32>(v);
}

template <class C>
inline u8 color_byte(C& c, s32 mac, u32 bit) {
  s32 v = mac >> 4;
  if (v < 0) {
    c.flag |= bit;
    return 0;
  }
  if (v > 255) {
    c.flag |= bit;
    return 255;
  }
  return static_cast<u8>(v);
}

template <class C>
inline void push_color(C& c) {
  std::memcpy(g.rgb[0], g.rgb[1], 8);
  g.rgb[2][0] = color_byte(c, g.mac[1], gte_flag::color_r);
  g.rgb[2][1] = color_byte(c, g.mac[2], gte_flag::color_r >> 1);
  g.rgb[2][2] = color_byte(c, g.mac[3], gte_flag::color_r >> 2);
  g.rgb[2][3] = g.rgbc[3];
}

// A translation this small keeps every partial sum of a row (three products of at most 2^30
// each) inside the 44-bit range, so the row needs no checks: the usual case, and the fast one.
inline bool row_cannot_overflow(s32 t) { return t > -0x7FF00000 && t < 0x7FF00000; }

[[gnu::noinline]] s64 row_sum_checked(u32& flag, int i, s32 t, const s16* m, s32 v0, s32 v1, s32 v2) {
  Cmd<0> c{flag, 0};
  s64 s = acc(c, i, (static_cast<s64>(t) << 12) + static_cast<s64>(m[0] * v0));
  s = acc(c, i, s + static_cast<s64>(m[1] * v1));
  s = acc(c, i, s + static_cast<s64>(m[2] * v2));
  flag = c.flag;
  return s;
}

template <class C>
inline s64 row_sum(C& c, int i, s32 t, const s16* m, s32 v0, s32 v1, s32 v2) {
  if (__builtin_expect(!row_cannot_overflow(t), 0)) return row_sum_checked(c.flag, i, t, m, v0, v1, v2);
  return (static_cast<s64>(t) << 12) + static_cast<s64>(m[0] * v0) + static_cast<s64>(m[1] * v1) +
         static_cast<s64>(m[2] * v2);
}

// M * v (+ t << 12), each row into MACi and IRi. Vector components are 16-bit values.
template <class C>
[[gnu::always_inline]] inline void mat_vec(C& c, const s16 (*m)[3], const s32* t, s32 v0, s32 v1, s32 v2) {
  for (int i = 0; i < 3; ++i) {
    s32 ti = t ? t[i] : 0, p;
    // In 32 bits when the translation is below 2^30 and the products' sum fits (see project).
    if (__builtin_expect(ti > -0x40000000 && ti < 0x40000000 &&
                             !__builtin_add_overflow(m[i][0] * v0, m[i][1] * v1, &p) &&
                             !__builtin_add_overflow(p, m[i][2] * v2, &p),
                         1)) {
      s32 mac = C::shift ? ti + (p >> 12) : static_cast<s32>((static_cast<u32>(ti) << 12) + static_cast<u32>(p));
      g.mac[i + 1] = mac;
      g.ir[i + 1] = static_cast<s16>(clamp_ir(c, i + 1, mac, c.ir_min));
    } else {
      set_mac_ir(c, i + 1, row_sum(c, i + 1, ti, m[i], v0, v1, v2));
    }
  }
}

// Depth-cue interpolation of three unshifted values towards the far colour. Every caller's
// values lie within +-2^28, so the second step (A + IR0 * IR, at most 2^30 + 2^28) always fits
// 32 bits, and the first does too for far colours below 2^18.
template <class C>
[[gnu::always_inline]] inline void depth_cue(C& c, s32 a1, s32 a2, s32 a3) {
  const s32 a[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i) {
    s32 fc = g.fc[i], shifted;
    if (__builtin_expect(fc > -0x40000 && fc < 0x40000, 1))
      shifted = ((fc << 12) - a[i]) >> C::shift;
    else
      shifted = static_cast<s32>(acc(c, i + 1, (static_cast<s64>(fc) << 12) - a[i]) >> C::shift);
    g.ir[i + 1] = static_cast<s16>(clamp_ir(c, i + 1, shifted, -0x8000));
  }
  for (int i = 0; i < 3; ++i) {
    s32 mac = (a[i] + g.ir[0] * g.ir[i + 1]) >> C::shift;
    g.mac[i + 1] = mac;
    g.ir[i + 1] = static_cast<s16>(clamp_ir(c, i + 1, mac, c.ir_min));
  }
}

// The first two light stages on vertex k: normal times light matrix, then the light colours
// over the background colour.
template <class C>
inline void light_normal(C& c, int k) {
  mat_vec(c, g.llm, nullptr, g.v[k][0], g.v[k][1], g.v[k][2]);
}
template <class C>
inline void light_color(C& c) { mat_vec(c, g.lcm, g.bk, g.ir[1], g.ir[2], g.ir[3]); }

template <class C>
inline void color_depth_cue(C& c) {
  depth_cue(c, (g.rgbc[0] * g.ir[1]) << 4, (g.rgbc[1] * g.ir[2]) << 4,
            (g.rgbc[2] * g.ir[3]) << 4);
  push_color(c);
}
template <class C>
inline void color_plain(C& c) {
  for (int i = 0; i < 3; ++i) {
    s64 s = acc(c, i + 1, static_cast<s64>(g.rgbc[i] * g.ir[i + 1]) << 4);
    set_mac_ir(c, i + 1, s);
  }
  push_color(c);
}

void trace_depth_clamp(s64 raw, s64 clamped) {
  if (gte_dump_frame())
    std::fprintf(stderr, "push_sz f%u raw=%lld clamped_to=%lld\n", static_cast<u32>(frame_number),
                 static_cast<long long>(raw), static_cast<long long>(clamped));
}

// Screen offset + IR * quotient, whose MAC0 range is checked; returns the value >> 16. Done in
// 32 bits when nothing overflows there (the usual case).
template <class C>
inline s32 screen_axis(C& c, s32 offset, s32 ir, u32 q) {
  s32 product, x;
  if (__builtin_expect(!__builtin_mul_overflow(ir, static_cast<s32>(q), &product) &&
                           !__builtin_add_overflow(offset, product, &x),
                       1))
    return x >> 16;
  s64 wide = static_cast<s64>(offset) + static_cast<s64>(ir) * q;
  check_mac0(c, wide);
  return static_cast<s32>(wide >> 16);
}

// One vertex's perspective transform, before it enters the screen and depth FIFOs.
struct Projected {
  s16 sx, sy;
  u16 z;
  u32 q;  // the divisor quotient, for the depth cue
};

// Whether M * V for every vertex V of the command stays within 32 bits with translations below
// 2^30: then each row's MAC is TR + (P >> 12) (or the low word of (TR << 12) + P) and its depth
// exact, with no 44-bit checks. The products' sum is at most max |V| times the row's sum of
// magnitudes.
inline bool projection_fits(int vertices) {
  u32 worst = 0;
  for (int i = 0; i < 3; ++i) {
    if (g.tr[i] <= -0x40000000 || g.tr[i] >= 0x40000000) return false;
    const u32 row = static_cast<u32>(__builtin_abs(s32{g.rt[i][0]}) + __builtin_abs(s32{g.rt[i][1]}) +
                                     __builtin_abs(s32{g.rt[i][2]}));
    worst = row > worst ? row : worst;
  }
  u32 largest = 0;
  for (int k = 0; k < vertices; ++k)
    for (int j = 0; j < 3; ++j) {
      const u32 a = static_cast<u32>(__builtin_abs(s32{g.v[k][j]}));
      largest = a > largest ? a : largest;
    }
  return static_cast<u64>(worst) * largest < 0x80000000u;
}

// Perspective transform of vertex k: MAC1-3 and IR1-3 and the flags; the caller pushes the
// FIFOs (three vertices of RTPT at once: pushing one at a time would read each halfword back
// just after writing it, which the processor cannot forward). `context` is the precise-vertex
// recording's for this command, or ~0 while the recording is off; a recorded vertex is written
// at `next` (the caller sets the count once for the command's vertices).
template <class C>
[[gnu::always_inline]] inline Projected project(C& c, int k, bool fits, u32 context, bool sf,
                                                 GtePendingVertex* __restrict& next) {
  const s32 vx = g.v[k][0], vy = g.v[k][1], vz = g.v[k][2];
  s32 p[3], mac[3], depth;
  s64 sum[3];
  if (__builtin_expect(fits, 1)) {
    for (int i = 0; i < 3; ++i) {
      p[i] = g.rt[i][0] * vx + g.rt[i][1] * vy + g.rt[i][2] * vz;
      mac[i] = C::shift ? g.tr[i] + (p[i] >> 12)
                        : static_cast<s32>((static_cast<u32>(g.tr[i]) << 12) + static_cast<u32>(p[i]));
    }
    depth = g.tr[2] + (p[2] >> 12);
  } else {
    for (int i = 0; i < 3; ++i) {
      sum[i] = row_sum(c, i + 1, g.tr[i], g.rt[i], vx, vy, vz);
      mac[i] = static_cast<s32>(sum[i] >> C::shift);
    }
    depth = static_cast<s32>(sum[2] >> 12);  // a 44-bit sum: the depth fits 32 bits
  }
  for (int i = 0; i < 2; ++i) {
    g.mac[i + 1] = mac[i];
    g.ir[i + 1] = static_cast<s16>(clamp_ir(c, i + 1, mac[i], c.ir_min));
  }
  // IR3's flag judges the depth at a fixed shift of 12, whatever sf; its clamp sets no flag.
  s32 m3 = mac[2];
  g.mac[3] = m3;
  if (depth < -0x8000 || depth > 0x7FFF) c.flag |= gte_flag::ir3_sat;
  g.ir[3] = static_cast<s16>(m3 < c.ir_min ? c.ir_min : m3 > 0x7FFF ? 0x7FFF : m3);

  Projected out;
  s32 z = depth;
  if (z < 0 || z > 0xFFFF) {
    c.flag |= gte_flag::sz_otz;
    z = z < 0 ? 0 : 0xFFFF;
    trace_depth_clamp(depth, z);
  }
  out.z = static_cast<u16>(z);

  if (g.h < 2u * out.z) {
    out.q = gte_divide(g.h, out.z);
  } else {
    out.q = 0x1FFFF;
    c.flag |= gte_flag::divide;
  }

  s32 sx = screen_axis(c, g.ofx, g.ir[1], out.q), sy = screen_axis(c, g.ofy, g.ir[2], out.q);
  bool clamped = false;
  if (sx < -0x400 || sx > 0x3FF) {
    sx = sx < -0x400 ? -0x400 : 0x3FF;
    c.flag |= gte_flag::sx2;
    clamped = true;
  }
  if (sy < -0x400 || sy > 0x3FF) {
    sy = sy < -0x400 ? -0x400 : 0x3FF;
    c.flag |= gte_flag::sy2;
    clamped = true;
  }
  out.sx = static_cast<s16>(sx);
  out.sy = static_cast<s16>(sy);
  saturation_history[0] = saturation_history[1];
  saturation_history[1] = saturation_history[2];
  saturation_history[2] = clamped;

  if (__builtin_expect(gte_capturing, 0)) {
    if (fits)
      gte_capture_vertex(g.tr[0] * 4096.0 + p[0], g.tr[1] * 4096.0 + p[1], g.tr[2] * 4096.0 + p[2]);
    else
      gte_capture_vertex(static_cast<double>(sum[0]), static_cast<double>(sum[1]), static_cast<double>(sum[2]));
  }
  // Recorded for precise positions unless IR1, IR2 or the division saturated (in RTPT, for an
  // earlier vertex too), the screen position was clamped, or the depth, sum3 / 4096, is not
  // within (0, 65535]; sum3 is the depth x 4096 plus the low 12 bits of P3.
  if (context != ~0u && !(c.flag & (gte_flag::ir1_sat | gte_flag::ir2_sat | gte_flag::divide)) && !clamped) {
    const u32 key = gte_precise_key(sx, sy);
    if (__builtin_expect(fits, 1)) {
      // With the depth within 0..65535, sum3 is below 2^28 and its low 32 bits are all of it.
      const u32 sum3 = (static_cast<u32>(g.tr[2]) << 12) + static_cast<u32>(p[2]);
      if (static_cast<u32>(depth) <= 0xFFFF && sum3 - 1u < 65535u * 4096u)
        *next++ = {{p[0], p[1], p[2]}, key, context};
    } else if (sum[2] > 0 && sum[2] <= s64{65535} * 4096) {
      gte_record_wide(sum, key, sf);
    }
  }
  return out;
}

inline void push_projected(const Projected& v) {
  g.sz[0] = g.sz[1];
  g.sz[1] = g.sz[2];
  g.sz[2] = g.sz[3];
  g.sz[3] = v.z;
  gte_detail::push_screen(v.sx, v.sy);
}

// RTPT's three vertices replace both FIFOs but for SZ0, which takes the old SZ3.
inline void push_projected_three(const Projected& a, const Projected& b, const Projected& c) {
  g.sz[0] = g.sz[3];
  g.sz[1] = a.z;
  g.sz[2] = b.z;
  g.sz[3] = c.z;
  g.sx[0] = a.sx;
  g.sx[1] = b.sx;
  g.sx[2] = c.sx;
  g.sy[0] = a.sy;
  g.sy[1] = b.sy;
  g.sy[2] = c.sy;
}

template <class C>
inline void depth_cue_factor(C& c, u32 q) {
  s64 d = static_cast<s64>(g.dqb) + static_cast<s64>(g.dqa) * q;
  set_mac0(c, d);
  s64 ir0 = d >> 12;
  if (ir0 < 0 || ir0 > 0x1000) {
    c.flag |= gte_flag::ir0_sat;
    ir0 = ir0 < 0 ? 0 : 0x1000;
  }
  g.ir[0] = static_cast<s16>(ir0);
}

[[gnu::noinline, gnu::cold]] void trace_nclip(s64 area) {
  bool sat = saturation_history[0] || saturation_history[1] || saturation_history[2];
  std::fprintf(stderr, "nclip f%u (%d,%d)-(%d,%d)-(%d,%d) area=%lld%s\n", static_cast<u32>(frame_number), g.sx[0],
               g.sy[0], g.sx[1], g.sy[1], g.sx[2], g.sy[2], static_cast<long long>(area), sat ? " SATURATED" : "");
}

[[gnu::noinline, gnu::cold]] void trace_average_depth(bool four, s64 raw, u32 flag) {
  const char* sat = (flag & gte_flag::sz_otz) ? " SAT" : "";
  if (four)
    std::fprintf(stderr, "avsz4 f%u sz=%u,%u,%u,%u zsf4=%d raw=%lld otz=%u%s\n", static_cast<u32>(frame_number),
                 g.sz[0], g.sz[1], g.sz[2], g.sz[3], g.zsf4, static_cast<long long>(raw), g.otz, sat);
  else
    std::fprintf(stderr, "avsz3 f%u sz=%u,%u,%u zsf3=%d raw=%lld otz=%u%s\n", static_cast<u32>(frame_number), g.sz[1],
                 g.sz[2], g.sz[3], g.zsf3, static_cast<long long>(raw), g.otz, sat);
}

template <class C>
inline void nclip(C& c) {
  s64 x0 = g.sx[0], x1 = g.sx[1], x2 = g.sx[2];
  s64 y0 = g.sy[0], y1 = g.sy[1], y2 = g.sy[2];
  s64 area = x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1;
  set_mac0(c, area);
  if (gte_dump_frame()) trace_nclip(area);
}

// MAC0 = ZSF * (the depths), OTZ its top 16 bits, clamped. The sum of depths has 18 bits and
// the factor 16, so the product fits 32 bits unless the factor is large: then in 64.
template <class C>
inline void average_depth(C& c, bool four) {
  const s32 sum = four ? s32{g.sz[0]} + g.sz[1] + g.sz[2] + g.sz[3] : s32{g.sz[1]} + g.sz[2] + g.sz[3];
  const s32 factor = four ? g.zsf4 : g.zsf3;
  s32 product32;
  s64 raw;
  if (__builtin_expect(!__builtin_mul_overflow(factor, sum, &product32), 1)) {
    g.mac[0] = product32;
    raw = product32 >> 12;
  } else {
    const s64 product = static_cast<s64>(factor) * sum;
    set_mac0(c, product);
    raw = product >> 12;
  }
  s64 otz = raw;
  if (otz < 0 || otz > 0xFFFF) {
    c.flag |= gte_flag::sz_otz;
    otz = otz < 0 ? 0 : 0xFFFF;
  }
  g.otz = static_cast<u16>(otz);
  if (gte_dump_frame()) trace_average_depth(four, raw, c.flag);
}

template <class C>
void mvmva(C& c, u32 word) {
  u32 mx = (word >> 17) & 3, vi = (word >> 15) & 3, cv = (word >> 13) & 3;
  s16 odd[3][3];
  const s16(*m)[3];
  if (mx == 0) {
    m = g.rt;
  } else if (mx == 1) {
    m = g.llm;
  } else if (mx == 2) {
    m = g.lcm;
  } else {
    s16 r = static_cast<s16>(g.rgbc[0] << 4);
    odd[0][0] = static_cast<s16>(-r);
    odd[0][1] = r;
    odd[0][2] = g.ir[0];
    odd[1][0] = odd[1][1] = odd[1][2] = g.rt[0][2];
    odd[2][0] = odd[2][1] = odd[2][2] = g.rt[1][1];
    m = odd;
  }
  s32 v0, v1, v2;
  if (vi == 3) {
    v0 = g.ir[1];
    v1 = g.ir[2];
    v2 = g.ir[3];
  } else {
    v0 = g.v[vi][0];
    v1 = g.v[vi][1];
    v2 = g.v[vi][2];
  }
  if (cv == 2) {
    // The far-colour translation only reaches the flags: the result keeps the last two columns.
    for (int i = 0; i < 3; ++i) {
      s64 f = acc(c, i + 1, (static_cast<s64>(g.fc[i]) << 12) + static_cast<s64>(m[i][0]) * v0);
      clamp_ir(c, i + 1, static_cast<s32>(f >> c.shift), -0x8000);
      s64 s = acc(c, i + 1, static_cast<s64>(m[i][1]) * v1);
      s = acc(c, i + 1, s + static_cast<s64>(m[i][2]) * v2);
      set_mac_ir(c, i + 1, s);
    }
    return;
  }
  const s32* t = cv == 0 ? g.tr : cv == 1 ? g.bk : nullptr;
  mat_vec(c, m, t, v0, v1, v2);
}

}  // namespace

// ---- commands ---------------------------------------------------------------------------

namespace {
template <class C>
void run_command(C& c, u32 word, bool sf) {
  switch (word & 0x3F) {
    case gte_op::rtps: {
      const u32 context = gte_recording ? gte_recording_context(1, sf) : ~0u;
      const bool fits = projection_fits(1);
      GtePendingVertex* __restrict next = gte_pending + gte_pending_count;
      const Projected v = project(c, 0, fits, context, sf, next);
      if (fits && context != ~0u) gte_pending_count = static_cast<int>(next - gte_pending);
      push_projected(v);
      depth_cue_factor(c, v.q);
      break;
    }
    case gte_op::rtpt: {
      const u32 context = gte_recording ? gte_recording_context(3, sf) : ~0u;
      const bool fits = projection_fits(3);
      // (A command that does not fit records nothing here: its vertices go in at once.)
      GtePendingVertex* __restrict next = gte_pending + gte_pending_count;
      const Projected a = project(c, 0, fits, context, sf, next);
      const Projected b = project(c, 1, fits, context, sf, next);
      const Projected v = project(c, 2, fits, context, sf, next);
      if (fits && context != ~0u) gte_pending_count = static_cast<int>(next - gte_pending);
      push_projected_three(a, b, v);
      depth_cue_factor(c, v.q);
      break;
    }
    case gte_op::nclip: nclip(c); break;
    case gte_op::op: {
      s32 d1 = g.rt[0][0], d2 = g.rt[1][1], d3 = g.rt[2][2];
      s32 i1 = g.ir[1], i2 = g.ir[2], i3 = g.ir[3];
      set_mac_ir(c, 1, acc(c, 1, static_cast<s64>(d2) * i3 - static_cast<s64>(d3) * i2));
      set_mac_ir(c, 2, acc(c, 2, static_cast<s64>(d3) * i1 - static_cast<s64>(d1) * i3));
      set_mac_ir(c, 3, acc(c, 3, static_cast<s64>(d1) * i2 - static_cast<s64>(d2) * i1));
      break;
    }
    case gte_op::dpcs:
      depth_cue(c, s32{g.rgbc[0]} << 16, s32{g.rgbc[1]} << 16, s32{g.rgbc[2]} << 16);
      push_color(c);
      break;
    case gte_op::dpct:
      for (int n = 0; n < 3; ++n) {
        depth_cue(c, s32{g.rgb[0][0]} << 16, s32{g.rgb[0][1]} << 16, s32{g.rgb[0][2]} << 16);
        push_color(c);
      }
      break;
    case gte_op::intpl:
      depth_cue(c, s32{g.ir[1]} << 12, s32{g.ir[2]} << 12, s32{g.ir[3]} << 12);
      push_color(c);
      break;
    case gte_op::dcpl: color_depth_cue(c); break;
    case gte_op::mvmva: mvmva(c, word); break;
    case gte_op::ncds:
      light_normal(c, 0);
      light_color(c);
      color_depth_cue(c);
      break;
    case gte_op::ncdt:
      for (int k = 0; k < 3; ++k) {
        light_normal(c, k);
        light_color(c);
        color_depth_cue(c);
      }
      break;
    case gte_op::cdp:
      light_color(c);
      color_depth_cue(c);
      break;
    case gte_op::nccs:
      light_normal(c, 0);
      light_color(c);
      color_plain(c);
      break;
    case gte_op::ncct:
      for (int k = 0; k < 3; ++k) {
        light_normal(c, k);
        light_color(c);
        color_plain(c);
      }
      break;
    case gte_op::cc:
      light_color(c);
      color_plain(c);
      break;
    case gte_op::ncs:
      light_normal(c, 0);
      light_color(c);
      push_color(c);
      break;
    case gte_op::nct:
      for (int k = 0; k < 3; ++k) {
        light_normal(c, k);
        light_color(c);
        push_color(c);
      }
      break;
    case gte_op::sqr:
      for (int i = 1; i <= 3; ++i) set_mac_ir(c, i, acc(c, i, s64{g.ir[i]} * g.ir[i]));
      break;
    case gte_op::avsz3: average_depth(c, false); break;
    case gte_op::avsz4: average_depth(c, true); break;
    case gte_op::gpf:
      for (int i = 1; i <= 3; ++i) set_mac_ir(c, i, acc(c, i, s64{g.ir[0]} * g.ir[i]));
      push_color(c);
      break;
    case gte_op::gpl:
      for (int i = 1; i <= 3; ++i)
        set_mac_ir(c, i, acc(c, i, (s64{g.mac[i]} << c.shift) + s64{g.ir[0]} * g.ir[i]));
      push_color(c);
      break;
    default: break;  // an unknown opcode only clears FLAG
  }
}
}  // namespace

void gte_command(u32 word) {
  s32 ir_min = (word & gte_op::lm) ? 0 : -0x8000;
  u32 flag;
  if (word & gte_op::sf) {
    Cmd<12> c{0, ir_min};
    run_command(c, word, true);
    flag = c.flag;
  } else {
    Cmd<0> c{0, ir_min};
    run_command(c, word, false);
    flag = c.flag;
  }
  g.flag = flag | ((flag & gte_flag::error_bits) ? gte_flag::error : 0);
}

void gte_reset() {
  std::memset(&g, 0, sizeof g);
  saturation_history[0] = saturation_history[1] = saturation_history[2] = false;
}

u32 gte_state_size() { return sizeof(GteState); }

void* gte_save_state(void* buffer) {
  std::memcpy(buffer, &g, sizeof g);
  return buffer;
}

ZEPT_FILL_HOOK(startup_reset_gte, gte_reset);
