// The game's fixed-point value types and their operators, with the game's exact integer
// results (32-bit wrap, truncating division with the MIPS result for a zero divisor, shift
// counts & 31, arithmetic right shifts). The operators are the game's own functions: the
// ones returning a vector use the i386 hidden result pointer, so a call compiled here and a
// call through a PS1 address agree.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// 20.12 fixed point: 4096 is one world unit; y grows downwards.
struct CVector {
  s32 x, y, z;
};
ZEPT_OFFSET(CVector, z, 8);
ZEPT_SIZE(CVector, 12);

// Angles (4096 per turn; x pitch, y heading) or small 16-bit vectors; arithmetic wraps at 16 bits.
struct CSVector {
  s16 x, y, z;
};
ZEPT_OFFSET(CSVector, z, 4);
ZEPT_SIZE(CSVector, 6);

// Shift counts per component: v %= f takes v >> shift away (exponential damping per frame).
struct CFriction {
  u8 x, y, z;
};
ZEPT_SIZE(CFriction, 3);

CVector operator+(const CVector& a, const CVector& b);
CVector operator-(const CVector& a, const CVector& b);
CVector operator*(const CVector& c, const int& n);
CVector operator*(const int& n, const CVector& c);
CVector operator/(const CVector& c, const int& n);
CVector operator>>(const CVector& c, const int& n);
CVector operator<<(const CVector& c, const int& n);
CVector operator-(const CVector& c);
CVector& operator+=(CVector& c, const CVector& other);
CVector& operator-=(CVector& c, const CVector& other);
CVector& operator*=(CVector& c, const int& n);
CVector& operator/=(CVector& c, const int& n);
CVector& operator>>=(CVector& c, const int& n);
CVector& operator<<=(CVector& c, const int& n);
CVector& operator%=(CVector& c, const CFriction& f);
bool operator==(const CVector& a, const CVector& b);
bool operator!=(const CVector& a, const CVector& b);
void CVector_KillSmall(CVector* self);        // CVector::KillSmall(void)
s32 CVector_Length(const CVector* self);      // CVector::Length(void) const, whole units
void CVector_Normalize(CVector* self);        // CVector::Normalize(void), unit vector x 4096

CSVector operator-(const CSVector& a, const CSVector& b);
CSVector operator*(const int& n, const CSVector& c);
CSVector operator>>(const CSVector& c, const int& n);
CSVector& operator+=(CSVector& c, const CSVector& other);
CSVector& operator/=(CSVector& c, const int& n);
CSVector& operator%=(CSVector& c, const CFriction& f);
void CSVector_Mask(CSVector* self);       // CSVector::Mask(void): angles into 0..4095
void CSVector_KillSmall(CSVector* self);  // CSVector::KillSmall(void)

// Fixed-point products: full 64-bit products and sums, shifted right 12, low 32 bits.
s32 Mips_FixMul(s32 a, s32 b);
s32 Mips_DotProd2(s32 a, s32 b, s32 c, s32 d);
s32 Mips_DotProd2Sign(s32 a, s32 b, s32 c, s32 d);  // -1, 0 or 1 of the unshifted sum
s32 Mips_CVecDotProd(const CVector* a, const CVector* b);

// The small products of three s32 components, each named by its arithmetic:
// - dot_fixed: a . b of 20.12 vectors, the 64-bit sum shifted right 12 (Mips_CVecDotProd);
// - dot_wide: a . b exact in 64 bits, unshifted;
// - cross_wrapped: a x b with the game's wrapping 32-bit products and differences, unshifted;
// - cross_wrapped_fixed: the same, each component then shifted right 12 (4.12 vectors).
// The GTE's own products are the geometry code's (game/world/geom).
inline s32 dot_fixed(const CVector& a, const CVector& b) { return Mips_CVecDotProd(&a, &b); }
inline s64 dot_wide(const s32 (&a)[3], const s32 (&b)[3]) {
  return s64{a[0]} * b[0] + s64{a[1]} * b[1] + s64{a[2]} * b[2];
}
inline s64 dot_wide(const CVector& a, const CVector& b) { return s64{a.x} * b.x + s64{a.y} * b.y + s64{a.z} * b.z; }
CVector cross_wrapped(const CVector& a, const CVector& b);
CVector cross_wrapped_fixed(const CVector& a, const CVector& b);

// The renderer's integer square root, which the vector, quaternion and geometry code call.
PSX_FN_ABOVE(0x8008b5dc, M3dAsm_SquareRoot, u32(u32));
