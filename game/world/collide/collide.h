// Line-versus-world collision through the environments' zone grids and its cache.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x8007ef30, M3dColij_ResetCache, void());
PSX_FN(0x800827ac, M3dZone_ClearAll, void());

struct Item;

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
