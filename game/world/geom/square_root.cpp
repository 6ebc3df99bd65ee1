// The integer square root through the GTE's leading-zero count and the root table, and the
// identity matrix.
#include "game/world/geom/geom.h"

#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"

u32 M3dAsm_SquareRoot(u32 value) {
  if (value == 0) return 0;
  gte_mtc2(30, value);  // LZCS
  u32 leading = gte_mfc2(31);  // LZCR: leading bits equal to bit 31
  // An even shift brings the top set bit to bit 30 or 31; a value with bit 31 set stays.
  u32 shift = (value & 0x80000000u) ? 0 : (leading & ~1u);
  u32 index = (value << shift) >> 20;
  return static_cast<u32>(SquareRootTable[index - SQUARE_ROOT_TABLE_FIRST]) >> (shift >> 1);
}
PSX_C(0x8008b5dc, "M3dAsm_SquareRoot", M3dAsm_SquareRoot);

void M3dAsm_SetIdentity(MATRIX* m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m->m[r][c] = static_cast<s16>(r == c ? 4096 : 0);
}
PSX_C(0x8008b238, "M3dAsm_SetIdentity", M3dAsm_SetIdentity);
