// Line-versus-world collision through the environments' zone grids and its cache.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x8007ef30, M3dColij_ResetCache, void());
PSX_FN(0x800827ac, M3dZone_ClearAll, void());

struct Item;
struct CBody;
struct SModel;

struct SLineInfo {
  CVector start;        // 0: set by the caller
  CVector end;          // 12: set by the caller
  CVector box_min;      // 24
  CVector box_max;      // 36
  u8 pad48[16];
  s32 nearest;          // 64: distance to the nearest hit, whole units (0x7FFFFFFF = none)
  s32 length;           // 68: whole units
  s16 frame[3][3];      // 72: rotation mapping the line onto +z
  u16 pad90;
  u8 pad92[12];
  Item* hit_item;       // 104: 0 = none
  CVector hit_point;    // 108
  s16 hit_normal[3];    // 120: world space, 4.12, y growing downward
  u16 pad126;
  u32 hit_face;         // 128
  s32 word132;          // 132: -1 at preparation
  u8 fire_triggers;     // 136: fire trigger faces (set after preparation)
  u8 vertical;          // 137: a vertical downward line
  u16 stamp;            // 138
  s32 best_fraction;    // 140: 0x4000 = whole line
};
ZEPT_OFFSET(SLineInfo, end, 12);
ZEPT_OFFSET(SLineInfo, box_min, 24);
ZEPT_OFFSET(SLineInfo, nearest, 64);
ZEPT_OFFSET(SLineInfo, frame, 72);
ZEPT_OFFSET(SLineInfo, hit_item, 104);
ZEPT_OFFSET(SLineInfo, hit_point, 108);
ZEPT_OFFSET(SLineInfo, hit_normal, 120);
ZEPT_OFFSET(SLineInfo, hit_face, 128);
ZEPT_OFFSET(SLineInfo, fire_triggers, 136);
ZEPT_OFFSET(SLineInfo, stamp, 138);
ZEPT_OFFSET(SLineInfo, best_fraction, 140);
ZEPT_SIZE(SLineInfo, 144);

// The query option words (they stay set until their caller clears them).
PSX_VAR(u16, M3dColij_InquiryStamp, 0x800d20c8);
PSX_VAR(s32, M3dColij_CameraQuery, 0x800d20cc);
PSX_VAR(s32, M3dColij_PhysicsQuery, 0x800d20d0);
PSX_VAR(s32, M3dColij_InAirQuery, 0x800d20d4);
PSX_VAR(s32, M3dColij_SightQuery, 0x800d20dc);  // set by the line-of-sight test

PSX_FN(0x8007eb08, M3dColij_InitLineInfo, void(SLineInfo*));
PSX_FN(0x800827d4, M3dZone_LineToItemNotSCached, s32(SLineInfo*, s32));
PSX_VAR(u32, M3dColij_FaceExclude, 0x800d2100);     // derived per query: faces with any of these bits are ignored
PSX_VAR(u32, M3dColij_FaceRequireNot, 0x800d20fc);  // derived per query: faces count when word | this is all ones
PSX_VAR(s32, M3dColij_TriggerModel, 0x800d210c);    // a crossed trigger face's model, -1 = none
PSX_VAR(u32, M3dColij_HitNormal, 0x800c130c);       // the accepted face's model-space normal
PSX_VAR(u32, M3dColij_HitFace, 0x800c1308);         // the accepted face
PSX_VAR(MATRIX, M3dColij_WorkMatrix, 0x800c13cc);
// The sphere test: the body hit and its distance along the line.
PSX_VAR(u32, M3dColij_SphereHit, 0x800d2108);
PSX_VAR(s32, M3dColij_SphereBest, 0x800c1324);

PSX_FN(0x8007ea94, NextInquiry, void());
PSX_FN(0x8007ee84, M3dColij_LineToItem, void(Item*, SLineInfo*));
PSX_FN(0x80080964, M3dColij_LineToThisItem, void(Item*, SLineInfo*));
PSX_FN(0x800808b0, M3dColij_GetLineInfo, s32(SLineInfo*));
PSX_FN(0x8008a658, M3dAsm_CullItemsForLine, void(Item*, s32, SLineInfo*, u16));
PSX_FN(0x8008aa50, M3dAsm_TransformToLineSpace, u32(SModel*, void*, s32, const CVector*));
PSX_FN(0x8008ab28, M3dAsm_LineToFaces, void(SModel*, void*, SLineInfo*, Item*));
PSX_FN(0x80080cf8, M3dColij_LineToSphere, CBody*(const CVector*, const CVector*, CVector*, CBody*, CBody*, s32));

// The zone grids of the two environment slots, and the cache of unrotated items' face boxes:
// ten cache records, a pool of 500 face boxes, the record to replace next and the boxes used.
PSX_VAR(u8[10 * 16], M3dColij_Cache, 0x800c13ec);
PSX_VAR(u8[500 * 28], M3dColij_FaceBoxes, 0x800c148c);
PSX_VAR(s32, M3dColij_CacheNext, 0x800d20e0);
PSX_VAR(s32, M3dColij_FaceBoxesUsed, 0x800d20e4);

PSX_FN(0x8008301c, M3dZone_SetZone, void(s32, const u32*));
PSX_FN(0x80082738, M3dZone_ClearZone, void(s32));
PSX_FN(0x80080328, M3dColij_LineToItemZoned, void(Item**, SLineInfo*));
PSX_FN(0x8007ef68, M3dColij_LineToThisItemCached, void(Item*, SLineInfo*, void*));
PSX_FN(0x8008a948, M3dAsm_CullItemsForLineZoned, void(Item**, s32, SLineInfo*, u16));
