// The world's fixed-point geometry utilities: the integer square root through the GTE's
// leading-zero count and the root table, and matrix helpers.
#pragma once

#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/memory/psx_memory.h"

// The root table: entry i (i = 1024..4095, the top 12 bits of a normalised value) is
// floor(sqrt((i + 0.5) * 2^20)), at 0x800c7490 + 2i: SquareRootTable[i - 1024].
PSX_VAR(u16[3072], SquareRootTable, 0x800c7c90);
inline constexpr u32 SQUARE_ROOT_TABLE_FIRST = 1024;

u32 M3dAsm_SquareRoot(u32 value);  // 0 for 0
void M3dAsm_SetIdentity(MATRIX* m);  // the 3 x 3 part only

PSX_FN(0x8008b5dc, M3dAsm_SquareRoot, u32(u32));
PSX_FN(0x8008b238, M3dAsm_SetIdentity, void(MATRIX*));
