// The skater: its object record, physics states, tricks and scoring, grinds and bails.
#pragma once

#include "game/engine/game/players.h"
#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x80041e5c, CRindo_CRindo, void(CRindo*));
PSX_FN(0x80041ce0, CRindo_GetStats, void(CRindo*, s32));
PSX_FN(0x80042988, CRindo_InitItem, void(CRindo*, const char*));
PSX_FN(0x8002efa4, CRindo_BuildDisplayTransform, void(CRindo*));
PSX_FN(0x8002f118, CRindo_TempRestore, void(CRindo*));
PSX_FN(0x8002ef24, SetGravityVector, void(CVector*));

PSX_VAR(PsxVtableEntry[8], CRindo_vtable, 0x800a0534);
