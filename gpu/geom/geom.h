// Host replacements of the PS1 geometry library, bound at the library's PS1 addresses. The
// functions that the library runs through the coprocessor use the emulated GTE with the same
// command words, so the registers hold afterwards what the library would leave there.
#pragma once

#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

void InitGeom();
void SetRotMatrix(MATRIX* m);
void SetTransMatrix(MATRIX* m);
void SetGeomScreen(s32 h);
void SetGeomOffset(s32 x, s32 y);
void SetFarColor(s32 r, s32 g, s32 b);

MATRIX* TransposeMatrix(MATRIX* m0, MATRIX* m1);
MATRIX* TransMatrix(MATRIX* m, VECTOR* v);
MATRIX* MulMatrix(MATRIX* m0, MATRIX* m1);
MATRIX* MulMatrix0(MATRIX* m0, MATRIX* m1, MATRIX* m2);
SVECTOR* ApplyMatrixSV(MATRIX* m, SVECTOR* v0, SVECTOR* v1);
VECTOR* ApplyMatrixLV(MATRIX* m, VECTOR* v0, VECTOR* v1);
MATRIX* RotMatrixYXZ(SVECTOR* angles, MATRIX* m);
MATRIX* RotMatrixYXZ_gte(SVECTOR* angles, MATRIX* m);
MATRIX* RotMatrixY(s32 angle, MATRIX* m);

s32 VectorNormal(VECTOR* v0, VECTOR* v1);
s32 VectorNormalSS(SVECTOR* v0, SVECTOR* v1);
s32 SquareRoot0(s32 a);
s32 catan(s32 a);
s32 ratan2(s32 y, s32 x);

// Command words the library issues.
namespace geom_cmd {
inline constexpr u32 mvmva_rt_v0 = 0x486012;     // sf 1, rotation, V0, no translation
inline constexpr u32 mvmva_rt_ir = 0x41E012;     // sf 0, rotation, IR, no translation
inline constexpr u32 mvmva_rt_ir_sf = 0x49E012;  // the same with sf 1
inline constexpr u32 sqr_lm = 0xA00428;          // SQR, sf 0, lm 1
inline constexpr u32 gpf = 0x190003D;            // GPF, sf 0
inline constexpr u32 gpf_sf = 0x198003D;         // GPF, sf 1
}  // namespace geom_cmd

// Game code calls the library at its PS1 addresses.
PSX_FN(0x800971a4, InitGeom, void());
PSX_FN(0x80093100, TransMatrix, MATRIX*(MATRIX*, VECTOR*));
PSX_FN(0x800934e4, VectorNormal, s32(VECTOR*, VECTOR*));
PSX_FN(0x8009722c, SquareRoot0, s32(s32));
PSX_FN(0x80093604, catan, s32(s32));
PSX_FN(0x800936d4, ratan2, s32(s32, s32));
