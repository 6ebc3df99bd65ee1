// The follow camera and its collision probes.
#pragma once

#include "game/engine/game/players.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x800785f0, CCamera_CCamera, void(CCamera*, CBody*, u16));
PSX_FN(0x8007cd64, CCamera_InCompetitionIntro, s32(CCamera*));
PSX_FN(0x8007c814, CCamera_StartCompetitionIntro, void(CCamera*));

// The cameras alive and the view settings the follow camera uses.
PSX_VAR(s32, CameraCount, 0x800d2040);
// The three view-setting words from 0x800d1ff4 (pitch at [1], height at [2]) are the display's
// ReplayCameraValues (game/engine/display/display.h): the frame display writes them per layout.
PSX_VAR(s32, CameraFrameDistance, 0x800d203c);  // this frame's copies
PSX_VAR(s32, CameraFramePitch, 0x800d2038);
PSX_VAR(CVector, CameraFocusOffset, 0x800c1154);
PSX_VAR(u8[5 * 12], CameraPresets, 0x800c1118);  // {s16 height, pitch, distance, 0; char* name}
PSX_VAR(s32, CameraPresetIndex, 0x800d2020);
PSX_FN(0x80078b04, CCamera_LoadIntoVarnCamera, void(CCamera*));  // writes the viewport's SCamera
PSX_VAR(PsxVtableEntry[8], CCamera_vtable, 0x800a3554);
