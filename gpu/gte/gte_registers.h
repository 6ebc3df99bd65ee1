// The GTE's register moves, inline: the game moves values in and out with constant register
// numbers in about 1,600 places, so each move compiles down to a load or a store of the
// register file.
#pragma once

#include <cstring>

#include "gpu/gte/gte_state.h"

namespace gte_detail {

// Each half goes through u16 before widening, or a negative low half would sign-extend over the
// high one: lo = -1, hi = 2 gives 0x0002FFFF.
inline u32 pack16(s16 lo, s16 hi) { return static_cast<u16>(lo) | static_cast<u32>(static_cast<u16>(hi)) << 16; }

// Leading bits equal to bit 31, counted from bit 31 down: 1 to 31, 32 for 0 and -1.
inline u32 leading_count(s32 v) {
  // Inverting a negative value turns its leading ones into leading zeros, so one count serves both
  // signs: 0xFFFF0000 becomes 0x0000FFFF, which gives 16.
  u32 x = static_cast<u32>(v < 0 ? ~v : v);
  // 0 and -1 both arrive here as zero, for which __builtin_clz is undefined.
  return x == 0 ? 32u : static_cast<u32>(__builtin_clz(x));
}

// IR1-IR3 as 5-bit colours: shifted right 7 and clamped to 0..31.
inline u32 orgb_value() {
  auto c = [](s16 ir) -> u32 {
    // The shift keeps the sign, so a negative IR clamps to 0; 0x0F80 gives 31, and 0x1000 gives
    // 32, which clamps to 31.
    s32 v = ir >> 7;
    return static_cast<u32>(v < 0 ? 0 : v > 31 ? 31 : v);
  };
  return c(gte_state.ir[1]) | c(gte_state.ir[2]) << 5 | c(gte_state.ir[3]) << 10;
}

// Drops the oldest screen point and appends the new one at index 2. The moves must run from the
// oldest slot up, or the newest point would overwrite the others before they had shifted.
inline void push_screen(s16 x, s16 y) {
  GteState& g = gte_state;
  g.sx[0] = g.sx[1];
  g.sx[1] = g.sx[2];
  g.sx[2] = x;
  g.sy[0] = g.sy[1];
  g.sy[1] = g.sy[2];
  g.sy[2] = y;
}

}  // namespace gte_detail

inline u32 gte_mfc2(u32 reg) {
  reg &= 31;
  switch (reg) {
    // Halving the register number selects the vector: 2 and 3 both give V1, the even one holding X
    // and Y, the odd one Z.
    case 0: case 2: case 4: return gte_detail::pack16(gte_state.v[reg >> 1][0], gte_state.v[reg >> 1][1]);
    case 1: case 3: case 5: return static_cast<u32>(static_cast<s32>(gte_state.v[reg >> 1][2]));
    case 6: { u32 w; std::memcpy(&w, gte_state.rgbc, 4); return w; }
    case 7: return gte_state.otz;
    case 8: case 9: case 10: case 11: return static_cast<u32>(static_cast<s32>(gte_state.ir[reg - 8]));
    case 12: case 13: case 14: return gte_detail::pack16(gte_state.sx[reg - 12], gte_state.sy[reg - 12]);
    // Reads the same entry as register 14; the two differ only on a write, where 15 pushes.
    case 15: return gte_detail::pack16(gte_state.sx[2], gte_state.sy[2]);
    case 16: case 17: case 18: case 19: return gte_state.sz[reg - 16];
    case 20: case 21: case 22: { u32 w; std::memcpy(&w, gte_state.rgb[reg - 20], 4); return w; }
    case 23: return gte_state.res1;
    case 24: case 25: case 26: case 27: return static_cast<u32>(gte_state.mac[reg - 24]);
    // Nothing is stored for these two: the colour is packed from the current IR1-IR3 on every
    // read.
    case 28: case 29: return gte_detail::orgb_value();
    case 30: return static_cast<u32>(gte_state.lzcs);
    default: return static_cast<u32>(gte_state.lzcr);
  }
}

inline void gte_mtc2(u32 reg, u32 value) {
  reg &= 31;
  s16 lo = static_cast<s16>(value), hi = static_cast<s16>(value >> 16);
  switch (reg) {
    case 0: case 2: case 4: gte_state.v[reg >> 1][0] = lo; gte_state.v[reg >> 1][1] = hi; break;
    case 1: case 3: case 5: gte_state.v[reg >> 1][2] = lo; break;
    case 6: std::memcpy(gte_state.rgbc, &value, 4); break;
    case 7: gte_state.otz = static_cast<u16>(value); break;
    case 8: case 9: case 10: case 11: gte_state.ir[reg - 8] = lo; break;
    case 12: case 13: case 14: gte_state.sx[reg - 12] = lo; gte_state.sy[reg - 12] = hi; break;
    // Registers 12-14 overwrite their entry in place, while this one shifts the FIFO.
    case 15: gte_detail::push_screen(lo, hi); break;
    case 16: case 17: case 18: case 19: gte_state.sz[reg - 16] = static_cast<u16>(value); break;
    case 20: case 21: case 22: std::memcpy(gte_state.rgb[reg - 20], &value, 4); break;
    case 23: gte_state.res1 = value; break;
    case 24: case 25: case 26: case 27: gte_state.mac[reg - 24] = static_cast<s32>(value); break;
    case 28:
      // Each 5-bit field lands where orgb_value takes it from, so a written colour reads back
      // unchanged: 31 becomes 0xF80 and returns as 31. Bits 15 and up are ignored.
      gte_state.ir[1] = static_cast<s16>((value & 0x1F) << 7);
      gte_state.ir[2] = static_cast<s16>(((value >> 5) & 0x1F) << 7);
      gte_state.ir[3] = static_cast<s16>(((value >> 10) & 0x1F) << 7);
      break;
    case 29: break;  // ORGB is read-only
    case 30:
      gte_state.lzcs = static_cast<s32>(value);
      // The count is worked out on the write, so reading LZCR is a plain load; code that sets lzcs
      // directly must update lzcr too.
      gte_state.lzcr = static_cast<s32>(gte_detail::leading_count(gte_state.lzcs));
      break;
    default: break;  // LZCR is read-only
  }
}

namespace gte_detail {
// The three groups of eight control registers: a matrix and a vector each.
inline s16* group_matrix(u32 group) { return group == 0 ? &gte_state.rt[0][0] : group == 1 ? &gte_state.llm[0][0] : &gte_state.lcm[0][0]; }
// Any group other than 0 or 1 falls to the far colour, so callers must first check that the
// register is below 24.
inline s32* group_vector(u32 group) { return group == 0 ? gte_state.tr : group == 1 ? gte_state.bk : gte_state.fc; }
}  // namespace gte_detail

inline u32 gte_cfc2(u32 reg) {
  reg &= 31;
  if (reg < 24) {
    // Register 13, for example, is group 1 with e = 5, the first background colour component.
    u32 group = reg >> 3, e = reg & 7;
    const s16* m = gte_detail::group_matrix(group);
    // The matrix is walked as nine consecutive values, so a pair can straddle rows: e = 1 reads
    // [0][2] and [1][0].
    if (e < 4) return gte_detail::pack16(m[2 * e], m[2 * e + 1]);
    if (e == 4) return static_cast<u32>(static_cast<s32>(m[8]));
    return static_cast<u32>(gte_detail::group_vector(group)[e - 5]);
  }
  switch (reg) {
    case 24: return static_cast<u32>(gte_state.ofx);
    case 25: return static_cast<u32>(gte_state.ofy);
    case 26: return static_cast<u32>(static_cast<s32>(static_cast<s16>(gte_state.h)));  // the console sign-extends H
    case 27: return static_cast<u32>(static_cast<s32>(gte_state.dqa));
    case 28: return static_cast<u32>(gte_state.dqb);
    case 29: return static_cast<u32>(static_cast<s32>(gte_state.zsf3));
    case 30: return static_cast<u32>(static_cast<s32>(gte_state.zsf4));
    default: return gte_state.flag;
  }
}

inline void gte_ctc2(u32 reg, u32 value) {
  reg &= 31;
  s16 lo = static_cast<s16>(value), hi = static_cast<s16>(value >> 16);
  if (reg < 24) {
    u32 group = reg >> 3, e = reg & 7;
    s16* m = gte_detail::group_matrix(group);
    if (e < 4) {
      m[2 * e] = lo;
      m[2 * e + 1] = hi;
    } else if (e == 4) {
      m[8] = lo;
    } else {
      gte_detail::group_vector(group)[e - 5] = static_cast<s32>(value);
    }
    return;
  }
  switch (reg) {
    case 24: gte_state.ofx = static_cast<s32>(value); break;
    case 25: gte_state.ofy = static_cast<s32>(value); break;
    case 26: gte_state.h = static_cast<u16>(value); break;
    case 27: gte_state.dqa = lo; break;
    case 28: gte_state.dqb = static_cast<s32>(value); break;
    case 29: gte_state.zsf3 = lo; break;
    case 30: gte_state.zsf4 = lo; break;
    default: {
      // The error summary is never taken from the caller but derived from the other bits:
      // 0x00020000 is stored as 0x80020000, 0x00400000 stays as it is, and 0x80000000 alone stores
      // 0.
      u32 f = value & gte_flag::writable;
      gte_state.flag = f | ((f & gte_flag::error_bits) ? gte_flag::error : 0);
      break;
    }
  }
}

