// The game's own 3D renderer: per-view set-up, culling, level of detail, transforms and the
// polygon emitters that fill a view's ordering table.
#pragma once

#include "game/engine/spool/spool.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct SViewport;

// The camera of one view.
struct SCamera {
  u32 word0;
  s32 position[3];      // +4 whole units
  u8 unknown16[36];
  MATRIX view;          // +52
  u8 unknown84[32];
  MATRIX gte_rotation;  // +116 the aspect-scaled view rotation loaded into the GTE
  u8 unknown148[16];
};
ZEPT_OFFSET(SCamera, position, 4);
ZEPT_OFFSET(SCamera, view, 52);
ZEPT_OFFSET(SCamera, gte_rotation, 116);
ZEPT_SIZE(SCamera, 164);

PSX_VAR(SCamera[2], SCameras, 0x800c119c);

PSX_FN(0x800831f8, M3d_RenderSetup, void(SCamera*, SViewport*, u32*));
PSX_FN(0x80083838, M3d_Render, void(Item*));
PSX_FN(0x800844b4, M3d_RenderBackground, void(Item*));
PSX_FN(0x80083774, M3d_SetViewportDrawArea, void());
PSX_FN(0x80089ddc, M3dAsm_CompactOT, s32(u32*, s32));
PSX_FN(0x80082054, M3dInit_Init, void());
PSX_FN(0x800820e4, M3dInit_SetResolution, void(u32, u32));
PSX_FN(0x80082158, M3dInit_SetFoggingParams, void(s32, s32, s32));
