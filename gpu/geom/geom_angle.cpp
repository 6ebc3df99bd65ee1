// Arctangents of the geometry library: a twelve-step rotation for catan, an octant table for
// ratan2.
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/core/mips_arith.h"
#include "runtime/bind/psx_bind.h"

s32 catan(s32 a) {
  s32 x = 4096, y = a, angle = 0;
  for (u32 i = 0; i < atan_steps; ++i) {
    s32 step = AtanStepTable[i];
    s32 nx, ny;
    if (y < 0) {
      angle = mips_sub(angle, step);
      ny = mips_add(y, x >> i);
      nx = mips_sub(x, y >> i);
    } else {
      angle = mips_add(angle, step);
      ny = mips_sub(y, x >> i);
      nx = mips_add(x, y >> i);
    }
    x = nx;
    y = ny;
  }
  return angle;
}
PSX_HLE(0x80093604, "catan", catan);

namespace {

// The table entry at a quotient. A division by zero (possible only with a magnitude of
// INT_MIN) gives the MIPS quotient -1, whose halfword before the table is the upper half
// of the last catan step; it is read from there rather than past the table's start.
s32 atan_entry(s32 index) {
  if (index < 0) return static_cast<s16>(static_cast<u32>(AtanStepTable[atan_steps - 1]) >> 16);
  if (index >= static_cast<s32>(atan_table_entries)) index = atan_table_entries - 1;
  return AtanTable[index];
}

s32 octant(s32 small, s32 big) {
  if (small & 0x7FE00000) return atan_entry(mips_div(small, big >> 10));
  return atan_entry(mips_div(mips_sll(small, 10), big));
}

inline s32 magnitude(s32 v) { return v < 0 ? mips_neg(v) : v; }

// The angle of (x, y) for y >= 0 (y already made non-negative).
s32 upper_half(s32 y, s32 x) {
  if (x >= 0) return y < x ? octant(y, x) : 1024 - octant(x, y);
  s32 ax = magnitude(x);
  return y < ax ? 2048 - octant(y, ax) : 1024 + octant(ax, y);
}

}  // namespace

s32 ratan2(s32 y, s32 x) {
  if (x == 0 && y == 0) return 0;
  if (y >= 0) return upper_half(y, x);
  return -upper_half(magnitude(y), x);
}
PSX_HLE(0x800936d4, "ratan2", ratan2);
