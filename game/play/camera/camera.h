// The follow camera and its collision probes.
#pragma once

#include "game/engine/object/object.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// Camera modes (+1412).
inline constexpr s32 CAMERA_NORMAL = 1;
inline constexpr s32 CAMERA_COMPETITION_INTRO = 23;
inline constexpr u32 CAMERA_SIZE = 1712;

struct CCamera : CBody {
  u8 pad308[748];
  CBody* followed;         // 1056
  u8 pad1060[52];
  CBody* followed2;        // 1112
  u8 pad1116[84];
  s16 vertical_factor[2];  // 1200
  u8 pad1204[208];
  s32 mode;                // 1412
  u8 pad1416[104];
  s32 orbit;               // 1520: angle around the followed body (a y rotation)
  u8 pad1524[188];
};
ZEPT_OFFSET(CCamera, followed, 1056);
ZEPT_OFFSET(CCamera, followed2, 1112);
ZEPT_OFFSET(CCamera, vertical_factor, 1200);
ZEPT_OFFSET(CCamera, mode, 1412);
ZEPT_OFFSET(CCamera, orbit, 1520);
ZEPT_SIZE(CCamera, CAMERA_SIZE);

PSX_FN(0x800785f0, CCamera_CCamera, void(CCamera*, CBody*, u16));
PSX_FN(0x8007cd64, CCamera_InCompetitionIntro, s32(CCamera*));
PSX_FN(0x8007c814, CCamera_StartCompetitionIntro, void(CCamera*));
