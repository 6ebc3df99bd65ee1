// The skater: its object record, physics states, tricks and scoring, grinds and bails.
#pragma once

#include "game/engine/game/players.h"
#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// A gap: awarded when a skater reaches the command point of its end id; ids of 20,000 and more
// are rail gaps, awarded by the rail code when the grind ends. The table in the executable's
// data ends with id -1.
struct SGap {
  s16 id;
  s16 score;
  u32 name;  // char*
};
ZEPT_SIZE(SGap, 8);
PSX_VAR(SGap, GapTable, 0x800a8258);  // the first row
inline constexpr s32 GAP_RAIL_FIRST = 20000;
inline constexpr s32 GAP_TABLE_END = -1;
inline constexpr u32 PENDING_GAPS = 10;  // a skater's pending gaps (CRindo +652, +692)

PSX_FN(0x80041e5c, CRindo_CRindo, void(CRindo*));
PSX_FN(0x80041ce0, CRindo_GetStats, void(CRindo*, s32));
PSX_FN(0x80042988, CRindo_InitItem, void(CRindo*, const char*));
PSX_FN(0x8002efa4, CRindo_BuildDisplayTransform, void(CRindo*));
PSX_FN(0x8002f118, CRindo_TempRestore, void(CRindo*));
PSX_FN(0x8002ef24, SetGravityVector, void(CVector*));

PSX_VAR(PsxVtableEntry[8], CRindo_vtable, 0x800a0534);
