// CVector and CSVector operators.
#include "game/engine/math/vector.h"

#include "gpu/gte/gte.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/mips_arith.h"
#include "runtime/memory/psx_memory.h"

// The world's geometry, at its address: the integer square root.

namespace {

template <class F>
inline CVector each(const CVector& c, F f) {
  return {f(c.x), f(c.y), f(c.z)};
}
// The function works on components widened to 32 bits; only the low 16 bits of its result are
// kept.
template <class F>
inline CSVector each16(const CSVector& c, F f) {
  return {static_cast<s16>(f(c.x)), static_cast<s16>(f(c.y)), static_cast<s16>(f(c.z))};
}
// Takes off v / 2^shift. With shift 4, 160 becomes 150. The shift rounds down, so a positive value
// below 16 stays where it is while a negative one creeps up to 0.
inline s32 damp(s32 v, u8 shift) { return mips_sub(v, mips_sra(v, shift)); }

}  // namespace

// These operators go through the mips_ helpers because signed overflow is undefined for C++'s own
// arithmetic.
CVector operator+(const CVector& a, const CVector& b) {
  return {mips_add(a.x, b.x), mips_add(a.y, b.y), mips_add(a.z, b.z)};
}
CVector operator-(const CVector& a, const CVector& b) {
  return {mips_sub(a.x, b.x), mips_sub(a.y, b.y), mips_sub(a.z, b.z)};
}
// n is a plain integer factor, with no 4.12 shift afterwards: 4096 times 2 is 8192.
CVector operator*(const CVector& c, const int& n) {
  s32 k = n;
  return each(c, [k](s32 v) { return mips_mul(v, k); });
}
CVector operator*(const int& n, const CVector& c) { return c * n; }
CVector operator/(const CVector& c, const int& n) {
  s32 k = n;
  return each(c, [k](s32 v) { return mips_div(v, k); });
}
// Rounds down, where the division above truncates toward zero: -5 >> 1 is -3, but -5 / 2 is -2.
CVector operator>>(const CVector& c, const int& n) {
  s32 k = n;
  return each(c, [k](s32 v) { return mips_sra(v, k); });
}
CVector operator<<(const CVector& c, const int& n) {
  s32 k = n;
  return each(c, [k](s32 v) { return mips_sll(v, k); });
}
CVector operator-(const CVector& c) {
  return each(c, [](s32 v) { return mips_neg(v); });
}
// The whole result is built before it is assigned, so both sides may be the same vector.
CVector& operator+=(CVector& c, const CVector& other) { return c = c + other; }
CVector& operator-=(CVector& c, const CVector& other) { return c = c - other; }
CVector& operator*=(CVector& c, const int& n) { return c = c * n; }
CVector& operator/=(CVector& c, const int& n) { return c = c / n; }
CVector& operator>>=(CVector& c, const int& n) { return c = c >> n; }
CVector& operator<<=(CVector& c, const int& n) { return c = c << n; }
// Friction, not a remainder: each axis loses the fraction given by its own shift, and a shift of 0
// stops that axis at once.
CVector& operator%=(CVector& c, const CFriction& f) {
  c = {damp(c.x, f.x), damp(c.y, f.y), damp(c.z, f.z)};
  return c;
}
bool operator==(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool operator!=(const CVector& a, const CVector& b) { return !(a == b); }

// Zeroes components within half a unit of 0, limits included: 2048 goes, 2049 stays. This clears
// the small remainders that friction's shift can no longer reduce.
void CVector_KillSmall(CVector* self) {
  *self = each(*self, [](s32 v) { return v >= -2048 && v <= 2048 ? 0 : v; });
}

s32 CVector_Length(const CVector* self) {
  // Whole units into IR1-IR3 (the registers keep 16 bits: beyond 32767 units it wraps).
  gte_mtc2(9, static_cast<u32>(self->x >> 12));
  gte_mtc2(10, static_cast<u32>(self->y >> 12));
  gte_mtc2(11, static_cast<u32>(self->z >> 12));
  gte_command(0x00A00428);  // SQR, sf 0, lm 1
  // The three squares are added as unsigned. The result is in whole units, not 4.12: (12288,
  // 16384, 0) has length 5.
  u32 sum = gte_mfc2(25) + gte_mfc2(26) + gte_mfc2(27);
  return static_cast<s32>(above::M3dAsm_SquareRoot(sum));
}

// Dividing 4.12 components by a length in whole units leaves a 4.12 unit vector: (12288, 16384, 0)
// / 5 is (2457, 3276, 0).
void CVector_Normalize(CVector* self) {
  // A length of 0 divides by zero: the MIPS quotient (-1 or 1 by sign) is what the game gets.
  s32 length = CVector_Length(self);
  *self = *self / length;
}

// The difference is cut to 16 bits and wraps: 32767 minus -1 gives -32768.
CSVector operator-(const CSVector& a, const CSVector& b) {
  return {static_cast<s16>(a.x - b.x), static_cast<s16>(a.y - b.y), static_cast<s16>(a.z - b.z)};
}
CSVector operator*(const int& n, const CSVector& c) {
  s32 k = n;
  return each16(c, [k](s32 v) { return mips_mul(k, v); });
}
CSVector operator>>(const CSVector& c, const int& n) {
  s32 k = n;
  return each16(c, [k](s32 v) { return mips_sra(v, k); });
}
CSVector& operator+=(CSVector& c, const CSVector& other) {
  c = {static_cast<s16>(c.x + other.x), static_cast<s16>(c.y + other.y), static_cast<s16>(c.z + other.z)};
  return c;
}
CSVector& operator/=(CSVector& c, const int& n) {
  s32 k = n;
  return c = each16(c, [k](s32 v) { return mips_div(v, k); });
}
CSVector& operator%=(CSVector& c, const CFriction& f) {
  c = {static_cast<s16>(damp(c.x, f.x)), static_cast<s16>(damp(c.y, f.y)), static_cast<s16>(damp(c.z, f.z))};
  return c;
}
// Wraps each component into 0..4095, as for angles: -1 becomes 4095.
void CSVector_Mask(CSVector* self) {
  *self = each16(*self, [](s32 v) { return v & 0xFFF; });
}
// The limit here is 1, against 2048 for CVector: -1, 0 and 1 become 0, and 2 stays.
void CSVector_KillSmall(CSVector* self) {
  *self = each16(*self, [](s32 v) { return v >= -1 && v <= 1 ? 0 : v; });
}

// The 64-bit product cannot overflow before the shift: 6144 times 8192, or 1.5 times 2, gives
// 12288.
s32 Mips_FixMul(s32 a, s32 b) { return static_cast<s32>((s64{a} * b) >> 12); }
// The products are summed before the one shift, so fractions are not lost twice: 1 * 2048 + 1 *
// 2048 gives 1, where separate shifts would give 0.
s32 Mips_DotProd2(s32 a, s32 b, s32 c, s32 d) { return static_cast<s32>((s64{a} * b + s64{c} * d) >> 12); }
s32 Mips_DotProd2Sign(s32 a, s32 b, s32 c, s32 d) {
  // The sign comes from the unshifted sum, so a result too small for Mips_DotProd2 still counts: 1
  // * 1 + 0 gives 1.
  s64 s = s64{a} * b + s64{c} * d;
  return s > 0 ? 1 : s < 0 ? -1 : 0;
}
s32 Mips_CVecDotProd(const CVector* a, const CVector* b) { return static_cast<s32>(dot_wide(*a, *b) >> 12); }

// The products stay unshifted: two 4.12 unit axes, x and y, give a z of 16777216, not 4096.
CVector cross_wrapped(const CVector& a, const CVector& b) {
  return {mips_sub(mips_mul(a.y, b.z), mips_mul(a.z, b.y)), mips_sub(mips_mul(a.z, b.x), mips_mul(a.x, b.z)),
          mips_sub(mips_mul(a.x, b.y), mips_mul(a.y, b.x))};
}

CVector cross_wrapped_fixed(const CVector& a, const CVector& b) {
  // The shift comes after the 32-bit wrap and cannot undo it, so the inputs must be small enough
  // for the unshifted components to fit.
  const CVector c = cross_wrapped(a, b);
  return {c.x >> 12, c.y >> 12, c.z >> 12};
}
