// The geometry library's value types as they lie in PS1 memory; the game's records embed them.
#pragma once

#include "runtime/core/types.h"

struct MATRIX {
  s16 m[3][3];  // 4.12 fixed point, row by row
  u16 pad;
  s32 t[3];     // translation
};
ZEPT_OFFSET(MATRIX, pad, 18);
ZEPT_OFFSET(MATRIX, t, 20);
ZEPT_SIZE(MATRIX, 32);

struct SVECTOR {
  s16 vx, vy, vz, pad;
};
ZEPT_OFFSET(SVECTOR, vz, 4);
ZEPT_SIZE(SVECTOR, 8);

struct VECTOR {
  s32 vx, vy, vz, pad;
};
ZEPT_OFFSET(VECTOR, vz, 8);
ZEPT_SIZE(VECTOR, 16);

struct CVECTOR {
  u8 r, g, b, cd;
};
ZEPT_OFFSET(CVECTOR, cd, 3);
ZEPT_SIZE(CVECTOR, 4);
