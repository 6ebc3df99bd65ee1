// The renderer's way of driving the GTE: command words built from their fields, register
// numbers by name, and loads and saves of the three control matrices. Shared by the geometry
// routines and the renderer's transforms; every result stays the coprocessor's own.
#pragma once

#include "gpu/geom/geom_types.h"
#include "gpu/gte/gte.h"
#include "runtime/core/types.h"

namespace m3d_gte {

// Data registers.
enum Data : u32 {
  VXY0 = 0, VZ0 = 1, VXY1 = 2, VZ1 = 3, VXY2 = 4, VZ2 = 5,
  IR0 = 8, IR1 = 9, IR2 = 10, IR3 = 11,
  SXY0 = 12, SXY1 = 13, SXY2 = 14,
  MAC0 = 24, MAC1 = 25, MAC2 = 26, MAC3 = 27,
  LZCS = 30, LZCR = 31,
};
// Control registers: the first of each matrix's five words and of each vector's three.
enum Control : u32 { RT = 0, TR = 5, LLM = 8, BK = 13, LCM = 16, FC = 21, FLAG = 31 };

// MVMVA's fields.
enum Matrix : u32 { MX_RT = 0, MX_LLM = 1, MX_LCM = 2 };
enum Vector : u32 { V_V0 = 0, V_V1 = 1, V_V2 = 2, V_IR = 3 };
enum Translation : u32 { CV_TR = 0, CV_BK = 1, CV_FC = 2, CV_NONE = 3 };

inline constexpr u32 mvmva(bool sf, Matrix mx, Vector v, Translation cv, bool lm = false) {
  return gte_op::mvmva | (sf ? gte_op::sf : 0) | (lm ? gte_op::lm : 0) | static_cast<u32>(mx) << 17 |
         static_cast<u32>(v) << 15 | static_cast<u32>(cv) << 13;
}
inline constexpr u32 cmd(u32 op, bool sf, bool lm = false) {
  return op | (sf ? gte_op::sf : 0) | (lm ? gte_op::lm : 0);
}

inline u32 pack16(s32 lo, s32 hi) { return static_cast<u16>(lo) | static_cast<u32>(static_cast<u16>(hi)) << 16; }
inline s16 lo16(u32 w) { return static_cast<s16>(w); }
inline s16 hi16(u32 w) { return static_cast<s16>(w >> 16); }

// A 3 x 3 matrix of s16 into the five control words of a matrix group, and back.
inline void load_matrix(u32 first, const s16 (&m)[3][3]) {
  gte_ctc2(first + 0, pack16(m[0][0], m[0][1]));
  gte_ctc2(first + 1, pack16(m[0][2], m[1][0]));
  gte_ctc2(first + 2, pack16(m[1][1], m[1][2]));
  gte_ctc2(first + 3, pack16(m[2][0], m[2][1]));
  gte_ctc2(first + 4, static_cast<u32>(static_cast<s32>(m[2][2])));
}
inline void store_matrix(u32 first, s16 (&m)[3][3]) {
  u32 w0 = gte_cfc2(first + 0), w1 = gte_cfc2(first + 1), w2 = gte_cfc2(first + 2), w3 = gte_cfc2(first + 3);
  m[0][0] = lo16(w0);
  m[0][1] = hi16(w0);
  m[0][2] = lo16(w1);
  m[1][0] = hi16(w1);
  m[1][1] = lo16(w2);
  m[1][2] = hi16(w2);
  m[2][0] = lo16(w3);
  m[2][1] = hi16(w3);
  m[2][2] = lo16(gte_cfc2(first + 4));
}
inline void load_vector(u32 first, s32 x, s32 y, s32 z) {
  gte_ctc2(first + 0, static_cast<u32>(x));
  gte_ctc2(first + 1, static_cast<u32>(y));
  gte_ctc2(first + 2, static_cast<u32>(z));
}

// Vector registers 0-2 (16 bits a component) and IR1-IR3.
inline void set_v(u32 k, s32 x, s32 y, s32 z) {
  gte_mtc2(VXY0 + 2 * k, pack16(x, y));
  gte_mtc2(VZ0 + 2 * k, static_cast<u32>(static_cast<u16>(z)));
}
inline void set_ir(s32 x, s32 y, s32 z) {
  gte_mtc2(IR1, static_cast<u32>(x));
  gte_mtc2(IR2, static_cast<u32>(y));
  gte_mtc2(IR3, static_cast<u32>(z));
}
inline s32 ir(u32 i) { return static_cast<s32>(gte_mfc2(IR0 + i)); }    // i = 0..3
inline s32 mac(u32 i) { return static_cast<s32>(gte_mfc2(MAC0 + i)); }  // i = 0..3

// The largest component whose square, taken three times, stays below 2^31.
inline constexpr s32 three_square_limit = 26754;
inline bool three_squares_fit(s32 x, s32 y, s32 z) {
  auto fits = [](s32 v) { return v >= -three_square_limit && v <= three_square_limit; };
  return fits(x) && fits(y) && fits(z);
}
// x^2 + y^2 + z^2 of three 16-bit values through SQR (no shift).
inline u32 sum_of_squares(s32 x, s32 y, s32 z) {
  set_ir(x, y, z);
  gte_command(cmd(gte_op::sqr, false));
  return static_cast<u32>(mac(1)) + static_cast<u32>(mac(2)) + static_cast<u32>(mac(3));
}

}  // namespace m3d_gte
