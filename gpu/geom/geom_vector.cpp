// Normalisation and square roots of the geometry library: the argument is normalised with the
// GTE's leading-bit count to an index of 64..255 into a table, and the result scaled back.
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"

namespace {

enum Data : u32 { ir0 = 8, ir1 = 9, mac1 = 25, lzcs = 30, lzcr = 31 };

struct Normalised {
  u32 index;  // 64..255, or 0 for a zero argument
  u32 shift;  // (31 - n) >> 1, the halved exponent
};

// The argument is loaded into LZCS as the library does (the registers keep it). For sums of
// 2^31 and more, which LZCR counts as leading ones, the count of leading zeros of the
// unsigned value is used instead: the same index for most of them and never one outside
// the table.
Normalised normalise(u32 value) {
  gte_mtc2(lzcs, value);
  if (value == 0) return {0, 0};
  u32 count = gte_mfc2(lzcr);
  if (value & 0x80000000u) count = 0;
  u32 n = count & ~1u;
  u32 index = n < 24 ? value >> (24 - n) : value << (n - 24);
  return {index, (31 - n) >> 1};
}

inline s32 table_entry(const s16* table, u32 index) {
  if (index < sqrt_table_first || index >= sqrt_table_first + sqrt_table_entries) return 0;
  return table[index - sqrt_table_first];
}

// Writes the three normalised components of (x, y, z) and returns the square sum.
s32 normalize(s32 x, s32 y, s32 z, s32 out[3]) {
  const s32 c[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) gte_mtc2(ir1 + i, static_cast<u32>(c[i]));
  gte_command(geom_cmd::sqr_lm);
  u32 sum = gte_mfc2(mac1) + gte_mfc2(mac1 + 1) + gte_mfc2(mac1 + 2);
  Normalised nz = normalise(sum);
  gte_mtc2(ir0, static_cast<u32>(table_entry(ReciprocalSqrtTable, nz.index)));
  for (int i = 0; i < 3; ++i) gte_mtc2(ir1 + i, static_cast<u32>(c[i]));
  gte_command(geom_cmd::gpf);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<s32>(gte_mfc2(mac1 + i)) >> nz.shift;
  return static_cast<s32>(sum);
}

}  // namespace

s32 VectorNormal(VECTOR* v0, VECTOR* v1) {
  s32 r[3];
  s32 sum = normalize(v0->vx, v0->vy, v0->vz, r);
  v1->vx = r[0];
  v1->vy = r[1];
  v1->vz = r[2];
  return sum;
}
PSX_HLE(0x800934e4, "VectorNormal", VectorNormal);

s32 VectorNormalSS(SVECTOR* v0, SVECTOR* v1) {
  s32 r[3];
  s32 sum = normalize(v0->vx, v0->vy, v0->vz, r);
  v1->vx = static_cast<s16>(r[0]);
  v1->vy = static_cast<s16>(r[1]);
  v1->vz = static_cast<s16>(r[2]);
  return sum;
}
PSX_HLE(0x80093514, "VectorNormalSS", VectorNormalSS);

s32 SquareRoot0(s32 a) {
  Normalised nz = normalise(static_cast<u32>(a));
  if (nz.index == 0) return 0;
  u32 root = static_cast<u32>(table_entry(SqrtTable, nz.index)) << nz.shift;
  return static_cast<s32>(root / 4096);
}
PSX_HLE(0x8009722c, "SquareRoot0", SquareRoot0);
