// Quaternions for rotations that blend smoothly (the follow camera's orientation): 4.12 fixed
// point, identity (0, 0, 0, 4096), with the game's exact integer steps.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// Derives from CClass: the table pointer first.
struct CQuat {
  u32 vtable;
  s32 x, y, z;  // vector part
  s32 w;        // scalar part
};
ZEPT_OFFSET(CQuat, x, 4);
ZEPT_OFFSET(CQuat, w, 16);
ZEPT_SIZE(CQuat, 20);

PSX_VAR(PsxVtableEntry[2], CQuat_vtable, 0x800a3474);

CQuat QFromXRot(s16 angle);
CQuat QFromYRot(s16 angle);
CQuat QFromZRot(s16 angle);
CQuat QFromV(const CVector& rotation);  // direction = axis, length = angle
CQuat operator*(const CQuat& a, const CQuat& b);
void QToM(const CQuat& q, MATRIX& m);
void MToQ(const MATRIX& m, CQuat& q);
void Quat_Slerp(CQuat from, CQuat to, s32 t, CQuat& out);  // t in 0..4096
// The destructor (row 1 of the table): back to CClass's table, freed with flag bit 0.
void CQuat_Destructor(CQuat* self, s32 flags);
