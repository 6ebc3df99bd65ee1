// Distances, angles and direction vectors in the game's fixed point (20.12 positions, 4096
// angle units per turn, 4.12 sines and cosines from the geometry library's table).
#include <utility>

#include "game/engine/utils/utils.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_call.h"

// The world's geometry, at its address: the integer square root.

namespace {

s32 sin_of(s32 angle) { return SinCosTable[angle & 0xFFF].sin; }
s32 cos_of(s32 angle) { return SinCosTable[angle & 0xFFF].cos; }
// Negating as unsigned avoids signed overflow; the lowest s32 comes back unchanged, still
// negative.
s32 abs32(s32 v) { return v < 0 ? static_cast<s32>(0u - static_cast<u32>(v)) : v; }
u32 square(s32 v) { return static_cast<u32>(v) * static_cast<u32>(v); }

// 16-bit angle difference brought into -2048..2048.
s32 wrapped(s16 d) {
  // A difference of 4000 becomes -96, the short way round.
  if (d < -2048) return d + 4096;
  if (d > 2048) return d - 4096;
  return d;
}

}  // namespace

s32 Utils_Dist(const CVector& a, const CVector& b) {
  // Dropping the fraction before squaring keeps ordinary distances within 32 bits; the sum still
  // wraps for very long ones.
  s32 dx = (a.x - b.x) >> 12, dy = (a.y - b.y) >> 12, dz = (a.z - b.z) >> 12;
  return static_cast<s32>(above::M3dAsm_SquareRoot(square(dx) + square(dy) + square(dz)));
}

s32 Utils_XZDist(const CVector& a, const CVector& b) {
  s32 dx = (a.x - b.x) >> 12, dz = (a.z - b.z) >> 12;
  return static_cast<s32>(above::M3dAsm_SquareRoot(square(dx) + square(dz)));
}

s32 Utils_CrapDist(const CVector& a, const CVector& b) {
  s32 l = abs32(a.x - b.x), m = abs32(a.y - b.y), s = abs32(a.z - b.z);
  // Three swaps sort the differences so that l >= m >= s. Offsets of 3, 4 and 0 units give 4 + 1.5
  // + 0, returned as 5.
  if (l < m) std::swap(l, m);
  if (m < s) std::swap(m, s);
  if (l < m) std::swap(l, m);
  return (l + (m >> 1) + (s >> 2)) >> 12;
}

s32 Utils_ArcCos(s32 cosine) {
  s32 m = abs32(cosine), b = 512;
  // Halving search over the first quarter turn, where the cosine falls as the angle grows, so a
  // cosine that is too large moves b up. Input 0 ends at 512 + 511 = 1023. Negative input is
  // mirrored about 1024 at the end.
  for (s32 step = 256; step != 0; step >>= 1) {
    s32 c = cos_of(b);
    if (m < c) b += step;
    else if (m == c) break;
    else b -= step;
  }
  return cosine < 0 ? 2048 - b : b;
}

// out.x is written before in is read again (as the game does): out and in are different.
void Utils_RotateY(CVector& out, const CVector& in, s32 angle) {
  s32 c = cos_of(angle), s = sin_of(angle);
  // Shifting by 3 before and 9 after makes up the 12 fraction bits of the sine while leaving the
  // products more headroom.
  out.x = ((in.x >> 3) * c + (in.z >> 3) * s) >> 9;
  out.y = in.y;
  out.z = ((in.z >> 3) * c - (in.x >> 3) * s) >> 9;
}

void Utils_GetVecFromMagDir(CVector& out, s32 magnitude, const CSVector& angles) {
  s32 flat = (magnitude * cos_of(angles.x)) >> 12;
  // The products are not shifted down, so a whole-unit magnitude gives a 20.12 vector. Zero angles
  // point along -z.
  out.x = -(flat * sin_of(angles.y));
  out.y = magnitude * sin_of(angles.x);
  out.z = -(flat * cos_of(angles.y));
}

void Utils_CalcUnit(CVector& out, const CVector& in) {
  s32 length = CVector_Length(&in);
  if (length == 0) {
    out = {0, 0, 0};
    return;
  }
  out = {in.x / length, in.y / length, in.z / length};
}

void Utils_CalcAim(CSVector& out, const CVector& from, const CVector& to) {
  CVector d{to.x - from.x, to.y - from.y, to.z - from.z};
  s32 x = d.x >> 12, y = d.y >> 12, z = d.z >> 12;
  s32 heading;
  // The quarter turns match Utils_GetVecFromMagDir, where heading 1024 points along -x. This case
  // also keeps z from being a zero divisor.
  if (z == 0) heading = x <= 0 ? 1024 : -1024;
  else if (z > 0) heading = 2048 - at::catan((d.x & ~0xFFF) / -z);
  else heading = at::catan((d.x & ~0xFFF) / z);
  u32 h = above::M3dAsm_SquareRoot(square(x) + square(z));
  s32 pitch;
  // h is unsigned, so the division needs a numerator that is not negative; a downward y is negated
  // first and the sign put back on the angle.
  if (h == 0) pitch = y <= 0 ? -1024 : 1024;
  else if (y > 0) pitch = at::catan(static_cast<s32>(static_cast<u32>(d.y & ~0xFFF) / h));
  else pitch = -at::catan(static_cast<s32>((static_cast<u32>(-y) << 12) / h));
  out = {static_cast<s16>(pitch & 0xFFF), static_cast<s16>(heading & 0xFFF), 0};
}

void Utils_TurnTowards(CSVector current, CSVector& rest, CSVector& rate, CSVector target, s32 factor) {
  s32 dx = wrapped(static_cast<s16>(target.x - current.x));
  s32 dy = wrapped(static_cast<s16>(target.y - current.y));
  // Once aligned, only rest is cleared and rate keeps its old value. Otherwise only rate changes:
  // a difference of -96 with factor 64 gives -24.
  if (dx == 0 && dy == 0) {
    rest.x = rest.y = 0;
    return;
  }
  rate.x = static_cast<s16>((dx * factor) >> 8);
  rate.y = static_cast<s16>((dy * factor) >> 8);
}
