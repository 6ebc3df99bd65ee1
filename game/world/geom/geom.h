// The renderer's fixed-point geometry, shared by the renderer, the line queries, the effects and
// the game objects: the integer square root, rotation matrices from angles and back, matrix
// products, scaling and transposes, normalisation, small routines on the GTE's registers, the
// closest points of two segments, the visibility test of a world-space segment, the world
// position of a hook on an animated object and the key-frame in-betweens of its parts. Every
// routine is the game's, bound at its PS1 address; results are the game's integers.
#pragma once

#include "game/engine/anim/anim.h"
#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct Item;
struct CSuper;
struct SAnimTable;     // game/engine/object/object.h

// ---- records ----------------------------------------------------------------------------

// An attachment point on a part, in the part's space at the part data's 16x precision.
struct SHook {
  s16 x, y, z;
  u16 part;
};
ZEPT_SIZE(SHook, 8);

// The segment test's record: the caller fills both ends, the test the rest.
struct SSegmentTest {
  CVector a;             // 20.12 world units
  CVector b;
  u32 screen_start;      // x in the low s16, y in the high s16
  u32 screen_end;
  s32 t_start;           // along A to B: 0 = A, 4096 = B
  s32 t_end;
  s32 depth_start;
  s32 depth_end;
  s32 planes_a[6];       // against view planes 0, 1, 2, 3, 6, 7
  s32 planes_b[6];
};
ZEPT_OFFSET(SSegmentTest, screen_start, 24);
ZEPT_OFFSET(SSegmentTest, t_start, 32);
ZEPT_OFFSET(SSegmentTest, depth_start, 40);
ZEPT_OFFSET(SSegmentTest, planes_a, 48);
ZEPT_OFFSET(SSegmentTest, planes_b, 72);
ZEPT_SIZE(SSegmentTest, 96);

// ---- tables and buffers -----------------------------------------------------------------

// The root table: entry i (i = 1024..4095, the top 12 bits of a normalised value) is
// floor(sqrt((i + 0.5) * 2^20)), at 0x800c7490 + 2i: SquareRootTable[i - 1024]. The space of
// entries 0..1023 holds the wibble table and the view planes.
PSX_VAR(u16[3072], SquareRootTable, 0x800c7c90);
inline constexpr u32 SQUARE_ROOT_TABLE_FIRST = 1024;

// The part transforms that the key-frame interpolation writes: room for 30 parts.
inline constexpr u32 inbetween_parts = anim_in_between_parts;
PSX_VAR(PartTransform[inbetween_parts], M3dUtils_InBetweenBuffer, 0x800c4b3c);

// ---- routines ---------------------------------------------------------------------------

// The integer square root through the GTE's leading-zero count and the root table (0 for 0),
// and the identity (the 3 x 3 part only).
u32 M3dAsm_SquareRoot(u32 value);
void M3dAsm_SetIdentity(MATRIX* m);
PSX_FN(0x8008b5dc, M3dAsm_SquareRoot, u32(u32));
PSX_FN(0x8008b238, M3dAsm_SetIdentity, void(MATRIX*));

u32 M3dAsm_MulDiv(u32 a, u32 b, u32 c);
PSX_FN(0x8008b62c, M3dAsm_MulDiv, u32(u32, u32, u32));

// Matrices (geom_matrix.cpp).
void M3dAsm_RotMatrix(const SVECTOR* angles, MATRIX* out);
PSX_FN(0x8008b3d4, M3dAsm_RotMatrix, void(const SVECTOR*, MATRIX*));
void M3dUtils_AnglesFromMatrix(SVECTOR* out, const MATRIX* m);
PSX_FN(0x800816cc, M3dUtils_AnglesFromMatrix, void(SVECTOR*, const MATRIX*));
void M3dAsm_MulMatrix(const MATRIX* m, MATRIX* out);
PSX_FN(0x8008b254, M3dAsm_MulMatrix, void(const MATRIX*, MATRIX*));
void M3dAsm_MulMatrix2(const MATRIX* m, MATRIX* out);
PSX_FN(0x8008b314, M3dAsm_MulMatrix2, void(const MATRIX*, MATRIX*));
void M3dAsm_ScaleMatrix(const Item* item, MATRIX* m);
PSX_FN(0x8008b4e0, M3dAsm_ScaleMatrix, void(const Item*, MATRIX*));
void M3dAsm_ZeroMatrix(MATRIX* m);
PSX_FN(0x8008b670, M3dAsm_ZeroMatrix, void(MATRIX*));
void M3dAsm_CopyMatrix(const MATRIX* src, MATRIX* dst);
PSX_FN(0x8008b68c, M3dAsm_CopyMatrix, void(const MATRIX*, MATRIX*));
void M3dAsm_TransposeMatrix(const MATRIX* src, MATRIX* dst);
PSX_FN(0x8008b6bc, M3dAsm_TransposeMatrix, void(const MATRIX*, MATRIX*));
void M3dAsm_TransposeInPlace(MATRIX* m);
PSX_FN(0x8008b5a4, M3dAsm_TransposeInPlace, void(MATRIX*));

// Vectors and the GTE's registers (geom_vector.cpp). The IR routines work on IR1-IR3 (and
// MAC1-MAC3) as they stand.
void M3dUtils_NormaliseVector(CVector* v);
PSX_FN(0x80081f24, M3dUtils_NormaliseVector, void(CVector*));
void M3dAsm_CrossProduct(const SVECTOR* v);
PSX_FN(0x8008b7b8, M3dAsm_CrossProduct, void(const SVECTOR*));
void M3dAsm_ApplyMatrixIR(const MATRIX* m);
PSX_FN(0x8008b71c, M3dAsm_ApplyMatrixIR, void(const MATRIX*));
void M3dAsm_ApplyMatrixV0(const MATRIX* m);
PSX_FN(0x8008b75c, M3dAsm_ApplyMatrixV0, void(const MATRIX*));
u32 M3dAsm_VectorLength();
PSX_FN(0x8008b79c, M3dAsm_VectorLength, u32());
void M3dAsm_NormaliseIR();
PSX_FN(0x8008b7ec, M3dAsm_NormaliseIR, void());
void M3dAsm_ScaleIR(s32 s);
PSX_FN(0x8008b844, M3dAsm_ScaleIR, void(s32));
void M3dAsm_AddScaledIR(const SVECTOR* v, s32 s);
PSX_FN(0x8008b860, M3dAsm_AddScaledIR, void(const SVECTOR*, s32));
void M3dAsm_SetTransVector(const CVector* v);
PSX_FN(0x80089f54, M3dAsm_SetTransVector, void(const CVector*));

// Segments (geom_segments.cpp). The visibility test needs the view set up (M3d_RenderSetup)
// and the view's drawing rotation with a zero translation in the GTE; it returns -1 for a
// segment that is not drawn, else its ordering-table entry 0..4095.
s32 M3dUtils_LineLineClosestPoints(const CVector* a0, const CVector* a1, const CVector* b0, const CVector* b1,
                                   CVector* pa, s32* ta, CVector* pb, s32* tb);
PSX_FN(0x80081778, M3dUtils_LineLineClosestPoints,
       s32(const CVector*, const CVector*, const CVector*, const CVector*, CVector*, s32*, CVector*, s32*));
s32 M3dAsm_SegmentVisibility(SSegmentTest* test);
PSX_FN(0x8008ae04, M3dAsm_SegmentVisibility, s32(SSegmentTest*));

// Hooks and in-betweens of animated objects (geom_hooks.cpp).
void M3dUtils_ReadHooksPacket(CSuper* obj, const void* packet);
PSX_FN(0x8008123c, M3dUtils_ReadHooksPacket, void(CSuper*, const void*));
void M3dUtils_GetHookPosition(VECTOR* out, CSuper* obj, s32 hook);
PSX_FN(0x8008125c, M3dUtils_GetHookPosition, void(VECTOR*, CSuper*, s32));
void M3dAsm_TransformHookPoint(const SHook* hook, const PartTransform* part, const MATRIX* object);
PSX_FN(0x80089eac, M3dAsm_TransformHookPoint, void(const SHook*, const PartTransform*, const MATRIX*));
void M3dUtils_InBetween(CSuper* obj);
PSX_FN(0x80081448, M3dUtils_InBetween, void(CSuper*));
void M3dUtils_InterpolateVectors(s32 count, s32 spacing, const SAnimTable* table, CSuper* obj, s32 part,
                                 s32 part_count);
PSX_FN(0x800814b0, M3dUtils_InterpolateVectors, void(s32, s32, const SAnimTable*, CSuper*, s32, s32));
