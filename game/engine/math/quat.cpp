// Quaternion builders, product, matrix conversions and the spherical blend, in the game's
// 4.12 integer steps.
#include "game/engine/math/quat.h"

#include <initializer_list>

#include "game/engine/object/object.h"
#include "game/engine/utils/utils.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"

// The world's geometry, at its address: the integer square root.

namespace {

// The mask wraps any angle into the table's 4096 steps, negative ones included: -1024 reads entry
// 3072.
s32 sin_of(s32 angle) { return SinCosTable[angle & 0xFFF].sin; }
s32 cos_of(s32 angle) { return SinCosTable[angle & 0xFFF].cos; }
// The shift keeps the sign before the mask wraps it, so -1024 becomes -512 and then 3584.
s32 half_angle(s16 angle) { return (angle >> 1) & 0xFFF; }
s32 mul(s32 a, s32 b) { return mips_mul(a, b); }

CQuat make(s32 x, s32 y, s32 z, s32 w) { return {CQuat_vtable_addr, x, y, z, w}; }

s32* component(CQuat& q, int i) { return i == 0 ? &q.x : i == 1 ? &q.y : &q.z; }

// (c << 12) / |q| for every component, |q| taken as 1 when it is 0.
void normalise(CQuat& q) {
  s32 sum = mul(q.x, q.x) + mul(q.y, q.y) + mul(q.z, q.z) + mul(q.w, q.w);
  s32 n = at::SquareRoot0(sum);
  if (n == 0) n = 1;
  // Scales the quaternion to a length of 4096, which is 1.0: a lone w of 8192 has length 8192 and
  // becomes 4096.
  for (s32* c : {&q.x, &q.y, &q.z, &q.w}) *c = mips_div(mips_sll(*c, 12), n);
}

}  // namespace

// A quaternion holds the sine and cosine of half its rotation: a quarter turn, 1024, looks up 512
// and gives x and w of about 2896.
CQuat QFromXRot(s16 angle) {
  s32 h = half_angle(angle);
  return make(sin_of(h), 0, 0, cos_of(h));
}
CQuat QFromYRot(s16 angle) {
  s32 h = half_angle(angle);
  return make(0, sin_of(h), 0, cos_of(h));
}
CQuat QFromZRot(s16 angle) {
  s32 h = half_angle(angle);
  return make(0, 0, sin_of(h), cos_of(h));
}

CQuat QFromV(const CVector& rotation) {
  u32 sum = static_cast<u32>(mul(rotation.x, rotation.x) + mul(rotation.y, rotation.y) + mul(rotation.z, rotation.z));
  s32 length = static_cast<s32>(above::M3dAsm_SquareRoot(sum));
  // No rotation means no axis to normalise, so the identity is returned.
  if (length == 0) return make(0, 0, 0, 4096);
  VECTOR in{rotation.x, rotation.y, rotation.z, 0}, n{};
  at::VectorNormal(&in, &n);
  // The length is the angle in the table's steps: (0, 2048, 0) is half a turn about y, h is 1024,
  // and the result is (0, 4096, 0, 0).
  s32 h = (length >> 1) & 0xFFF, s = sin_of(h);
  return make(mul(s, n.vx) >> 12, mul(s, n.vy) >> 12, mul(s, n.vz) >> 12, cos_of(h));
}

// The cross terms have the opposite sign to the usual Hamilton product, which amounts to swapping
// the operands. It matches QToM's layout: the matrix of a * b is a's matrix times b's, up to
// rounding. The result is not normalised.
CQuat operator*(const CQuat& a, const CQuat& b) {
  CQuat r;
  r.vtable = b.vtable;
  r.x = (mul(a.w, b.x) + mul(a.x, b.w) + mul(a.z, b.y) - mul(a.y, b.z)) >> 12;
  r.y = (mul(a.w, b.y) + mul(a.y, b.w) + mul(a.x, b.z) - mul(a.z, b.x)) >> 12;
  r.z = (mul(a.w, b.z) + mul(a.z, b.w) + mul(a.y, b.x) - mul(a.x, b.y)) >> 12;
  r.w = (mul(a.w, b.w) - mul(a.x, b.x) - mul(a.y, b.y) - mul(a.z, b.z)) >> 12;
  return r;
}

void QToM(const CQuat& q, MATRIX& m) {
  // Shifting by 11 instead of 12 doubles the product, for the factor 2 in each term of the matrix.
  // The quaternion must have unit length: (0, 4096, 0, 0) gives the diagonal -4096, 4096, -4096.
  auto p = [](s32 a, s32 b) { return mul(a, b) >> 11; };
  const s32 x = q.x, y = q.y, z = q.z, w = q.w;
  const s32 rows[3][3] = {{4096 - p(z, z) - p(y, y), p(w, z) + p(x, y), p(x, z) - p(w, y)},
                          {p(x, y) - p(w, z), 4096 - p(z, z) - p(x, x), p(y, z) + p(w, x)},
                          {p(x, z) + p(w, y), p(y, z) - p(w, x), 4096 - p(y, y) - p(x, x)}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<s16>(rows[r][c]);
  m.t[0] = m.t[1] = m.t[2] = 0;
}

// The inverse of QToM. It reads only the rotation part and leaves q's vtable alone, so the caller
// must have set that.
void MToQ(const MATRIX& m, CQuat& q) {
  auto e = [&](int r, int c) { return static_cast<s32>(m.m[r][c]); };
  s32 trace = e(0, 0) + e(1, 1) + e(2, 2);
  if (trace > 0) {
    // s is twice w. For the identity the trace is 12288, s is the root of 16384 << 12, which is
    // 8192, and w is 4096. The factor r is half the reciprocal of s in 4.12, here 1024.
    s32 s = at::SquareRoot0(mips_sll(trace + 4096, 12));
    s32 r = s ? 0x800000 / s : 0;
    q.w = s >> 1;
    q.x = mul(e(1, 2) - e(2, 1), r) >> 12;
    q.y = mul(e(2, 0) - e(0, 2), r) >> 12;
    q.z = mul(e(0, 1) - e(1, 0), r) >> 12;
    return;
  }
  static constexpr int kNext[3] = {1, 2, 0};
  // With no positive trace w may be near 0, so the largest diagonal element picks the component to
  // solve first, which keeps the divisor s large. j and k follow i in cyclic order.
  int i = e(0, 0) < e(1, 1) ? 1 : 0;
  if (e(2, 2) > e(i, i)) i = 2;
  int j = kNext[i], k = kNext[j];
  s32 s = at::SquareRoot0(mips_sll(e(i, i) - e(j, j) - e(k, k) + 4096, 12));
  s32 r = s ? 0x800000 / s : 0;
  *component(q, i) = s >> 1;
  q.w = mul(e(j, k) - e(k, j), r) >> 12;
  *component(q, j) = mul(e(i, j) + e(j, i), r) >> 12;
  *component(q, k) = mul(e(i, k) + e(k, i), r) >> 12;
}

// Both inputs are copies, so normalising and negating them does not touch the caller's. Only the
// four components of out are written, not its vtable.
void Quat_Slerp(CQuat from, CQuat to, s32 t, CQuat& out) {
  normalise(from);
  normalise(to);
  s32 d = (mul(from.x, to.x) + mul(from.y, to.y) + mul(from.z, to.z) + mul(from.w, to.w)) >> 12;
  if (d < 0) {  // the shorter arc
    // A quaternion and its negative are the same rotation, so one end can be flipped.
    for (s32* c : {&from.x, &from.y, &from.z, &from.w}) *c = -*c;
    d = -d;
  }
  s32 wa, wb;
  // This branch also keeps a d that rounding has pushed above 4096 away from the arc cosine.
  if (d >= 3968) {  // nearly the same rotation: a linear blend
    wa = 4096 - t;
    wb = t;
  } else {  // d < 3968 gives an angle of at least 164, so its sine is not 0
    s32 theta = Utils_ArcCos(d);
    s32 s = sin_of(theta);
    // Each weight is the sine of its share of the angle over the sine of the whole: with theta
    // 1024 and t 2048 both are about 2896.
    wa = mips_div(mips_sll(sin_of(mul(4096 - t, theta) >> 12), 12), s);
    wb = mips_div(mips_sll(sin_of(mul(t, theta) >> 12), 12), s);
  }
  out.x = (mul(wa, from.x) + mul(wb, to.x)) >> 12;
  out.y = (mul(wa, from.y) + mul(wb, to.y)) >> 12;
  out.z = (mul(wa, from.z) + mul(wb, to.z)) >> 12;
  out.w = (mul(wa, from.w) + mul(wb, to.w)) >> 12;
  // The linear weights cut across the arc and the integer steps round, so the length is restored
  // here.
  normalise(out);
}

void CQuat_Destructor(CQuat* self, s32 flags) {
  self->vtable = CClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a3474, 1, "CQuat::~CQuat", CQuat_Destructor);
