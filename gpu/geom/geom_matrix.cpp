// Matrix products, transforms and rotations of the geometry library. The products run on the
// GTE with the library's command words, so the registers hold what the library leaves there.
#include <cstring>

#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"

namespace {

// GTE data register numbers. IR1..IR3 and MAC1..MAC3 are consecutive, which the loops over ir1 + i
// and mac1 + i rely on.
enum Data : u32 { vxy0 = 0, vz0 = 1, ir0 = 8, ir1 = 9, ir2 = 10, ir3 = 11, mac1 = 25 };

// Both halves pass through u16 so that a negative `lo` cannot spread its sign into the upper half:
// pack(-1, 2) is 0x0002FFFF.
inline u32 pack(s16 lo, s16 hi) { return static_cast<u16>(lo) | static_cast<u32>(static_cast<u16>(hi)) << 16; }

// m0 x m1 column by column on the GTE, into `out` (which may be either input).
void multiply(MATRIX* m0, MATRIX* m1, MATRIX* out) {
  SetRotMatrix(m0);
  // The products wait here because later columns of m1 are still to be read when `out` is m1.
  s16 r[3][3];
  for (int j = 0; j < 3; ++j) {
    gte_mtc2(vxy0, pack(m1->m[0][j], m1->m[1][j]));
    gte_mtc2(vz0, static_cast<u16>(m1->m[2][j]));
    gte_command(geom_cmd::mvmva_rt_v0);
    for (int i = 0; i < 3; ++i) r[i][j] = static_cast<s16>(gte_mfc2(ir1 + i));
  }
  // Copies just the nine elements, so the translation of `out` stays as it was.
  std::memcpy(out->m, r, sizeof r);
}

// Product of two 4.12 numbers, rounded towards minus infinity: 4096 * 2048 gives 2048, but -1 * 1
// gives -1, not 0.
inline s32 fmul(s32 a, s32 b) { return (a * b) >> 12; }

// GPF with a common factor: returns IR1..IR3.
void gpf3(s32 factor, s32 a, s32 b, s32 c, s32 out[3]) {
  gte_mtc2(ir0, static_cast<u32>(factor));
  gte_mtc2(ir1, static_cast<u32>(a));
  gte_mtc2(ir2, static_cast<u32>(b));
  gte_mtc2(ir3, static_cast<u32>(c));
  gte_command(geom_cmd::gpf_sf);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<s16>(gte_mfc2(ir1 + i));
}

}  // namespace

MATRIX* TransposeMatrix(MATRIX* m0, MATRIX* m1) {
  // The temporary lets m0 and m1 be the same matrix.
  s16 r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m0->m[j][i];
  std::memcpy(m1->m, r, sizeof r);
  return m1;
}
PSX_HLE(0x800930c0, "TransposeMatrix", TransposeMatrix);

MATRIX* TransMatrix(MATRIX* m, VECTOR* v) {
  m->t[0] = v->vx;
  m->t[1] = v->vy;
  m->t[2] = v->vz;
  return m;
}
PSX_HLE(0x80093100, "TransMatrix", TransMatrix);

MATRIX* MulMatrix(MATRIX* m0, MATRIX* m1) {
  multiply(m0, m1, m0);
  return m0;
}
PSX_HLE(0x80093130, "MulMatrix", MulMatrix);

MATRIX* MulMatrix0(MATRIX* m0, MATRIX* m1, MATRIX* m2) {
  multiply(m0, m1, m2);
  return m2;
}
PSX_HLE(0x8009738c, "MulMatrix0", MulMatrix0);

SVECTOR* ApplyMatrixSV(MATRIX* m, SVECTOR* v0, SVECTOR* v1) {
  SetRotMatrix(m);
  gte_mtc2(vxy0, pack(v0->vx, v0->vy));
  gte_mtc2(vz0, static_cast<u16>(v0->vz));
  gte_command(geom_cmd::mvmva_rt_v0);
  v1->vx = static_cast<s16>(gte_mfc2(ir1));
  v1->vy = static_cast<s16>(gte_mfc2(ir2));
  v1->vz = static_cast<s16>(gte_mfc2(ir3));
  return v1;
}
PSX_HLE(0x8009730c, "ApplyMatrixSV", ApplyMatrixSV);

// IR1..IR3 hold 16 bits, so each component is split and the matrix applied twice. With an identity
// matrix, 100000 splits into 3 and 1696; the first pass gives 3 * 4096 = 12288, the second 1696,
// and 12288 * 8 + 1696 is 100000 again.
VECTOR* ApplyMatrixLV(MATRIX* m, VECTOR* v0, VECTOR* v1) {
  // Two passes over 15-bit chunks of each 32-bit component, both keeping the sign.
  SetRotMatrix(m);
  s32 c[3] = {v0->vx, v0->vy, v0->vz};
  s32 high[3], low[3];
  for (int i = 0; i < 3; ++i) {
    // Negating as unsigned keeps INT_MIN defined. The high part fits a 16-bit register for
    // magnitudes below 2^30.
    u32 mag = c[i] < 0 ? 0u - static_cast<u32>(c[i]) : static_cast<u32>(c[i]);
    s32 h = static_cast<s32>(mag >> 15), l = static_cast<s32>(mag & 0x7FFF);
    high[i] = c[i] < 0 ? -h : h;
    low[i] = c[i] < 0 ? -l : l;
  }
  for (int i = 0; i < 3; ++i) gte_mtc2(ir1 + i, static_cast<u32>(high[i]));
  gte_command(geom_cmd::mvmva_rt_ir);
  s32 kept[3];
  // Must be read before the second command, which overwrites MAC1..MAC3.
  for (int i = 0; i < 3; ++i) kept[i] = static_cast<s32>(gte_mfc2(mac1 + i));
  for (int i = 0; i < 3; ++i) gte_mtc2(ir1 + i, static_cast<u32>(low[i]));
  gte_command(geom_cmd::mvmva_rt_ir_sf);
  s32 r[3];
  // The high chunk weighs 2^15 and its pass (sf 0) skipped the 12-bit shift, so 2^15 / 2^12 = 8 is
  // the factor left. The sum is unsigned so that an overflow wraps.
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<s32>(gte_mfc2(mac1 + i) + 8u * static_cast<u32>(kept[i]));
  v1->vx = r[0];
  v1->vy = r[1];
  v1->vz = r[2];
  return v1;
}
PSX_HLE(0x80092f60, "ApplyMatrixLV", ApplyMatrixLV);

// Builds Ry * Rx * Rz on the CPU: a column vector is turned about z first, then x, then y. The
// translation is not written and the GTE is not used.
MATRIX* RotMatrixYXZ(SVECTOR* angles, MATRIX* m) {
  SinCosEntry x = sin_cos_of(angles->vx), y = sin_cos_of(angles->vy), z = sin_cos_of(angles->vz);
  s32 sx = x.sin, cx = x.cos, sy = y.sin, cy = y.cos, sz = z.sin, cz = z.cos;
  // These shared products are already cut to 4.12 before they are multiplied again; regrouping the
  // factors could change the low bits of the result.
  s32 sysx = fmul(sy, sx), sxcy = fmul(sx, cy);
  m->m[0][0] = static_cast<s16>(fmul(cy, cz) + fmul(sz, sysx));
  m->m[0][1] = static_cast<s16>(fmul(cz, sysx) - fmul(cy, sz));
  m->m[0][2] = static_cast<s16>(fmul(sy, cx));
  m->m[1][0] = static_cast<s16>(fmul(cx, sz));
  m->m[1][1] = static_cast<s16>(fmul(cx, cz));
  m->m[1][2] = static_cast<s16>(-sx);
  m->m[2][0] = static_cast<s16>(fmul(sz, sxcy) - fmul(sy, cz));
  m->m[2][1] = static_cast<s16>(fmul(sy, sz) + fmul(cz, sxcy));
  m->m[2][2] = static_cast<s16>(fmul(cy, cx));
  return m;
}
PSX_HLE(0x80093240, "RotMatrixYXZ", RotMatrixYXZ);

MATRIX* RotMatrixYXZ_gte(SVECTOR* angles, MATRIX* m) {
  SinCosEntry x = sin_cos_of(angles->vx), y = sin_cos_of(angles->vy), z = sin_cos_of(angles->vz);
  s32 sx = x.sin, cx = x.cos, sy = y.sin, cy = y.cos, sz = z.sin, cz = z.cos;
  s32 by_cy[3], by_sy[3], by_cz[3], by_sz[3];
  gpf3(cy, sx, sz, cz, by_cy);                       // cy*sx, cy*sz, cy*cz
  gpf3(sy, sx, sz, cz, by_sy);                       // sy*sx, sy*sz, sy*cz
  // Needs element 0 of both earlier results, so those two calls come first.
  gpf3(cz, cx, by_sy[0], by_cy[0], by_cz);           // cz*cx, cz*(sy*sx), cz*(cy*sx)
  gpf3(sz, cx, by_sy[0], by_cy[0], by_sz);           // sz*cx, sz*(sy*sx), sz*(cy*sx)
  m->m[0][0] = static_cast<s16>(by_cy[2] + by_sz[1]);
  m->m[0][1] = static_cast<s16>(by_cz[1] - by_cy[1]);
  m->m[0][2] = static_cast<s16>(fmul(sy, cx));
  m->m[1][0] = static_cast<s16>(by_sz[0]);
  m->m[1][1] = static_cast<s16>(by_cz[0]);
  m->m[1][2] = static_cast<s16>(-sx);
  m->m[2][0] = static_cast<s16>(by_sz[2] - by_sy[2]);
  m->m[2][1] = static_cast<s16>(by_sy[1] + by_cz[2]);
  m->m[2][2] = static_cast<s16>(fmul(cy, cx));
  return m;
}
PSX_HLE(0x80095e50, "RotMatrixYXZ_gte", RotMatrixYXZ_gte);

// Multiplies the matrix already in `m` by a y rotation from the left, which leaves row 1 alone. At
// angle 1024 (sine 4096, cosine 0) row 0 takes the old row 2, and row 2 the negated old row 0.
MATRIX* RotMatrixY(s32 angle, MATRIX* m) {
  SinCosEntry e = sin_cos_of(angle);
  s32 s = e.sin, c = e.cos;
  for (int i = 0; i < 3; ++i) {
    // Both old values are needed for both results, so they are read before either row is written.
    s32 a = m->m[0][i], b = m->m[2][i];
    m->m[0][i] = static_cast<s16>((c * a + s * b) >> 12);
    m->m[2][i] = static_cast<s16>((c * b - s * a) >> 12);
  }
  return m;
}
PSX_HLE(0x80095cb0, "RotMatrixY", RotMatrixY);
