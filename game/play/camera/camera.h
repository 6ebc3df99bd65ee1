// The follow camera: one per skater, updated once per displayed frame. It smooths the point it
// orbits (the tripod) and the point it looks at (the focus), works out the orientation it wants
// from the skater's motion and up vector (looking down steep faces, holding still while the
// skater stands), bends it away from walls, floors and ceilings found by line queries, turns
// towards it by quaternion blending, places itself behind the tripod point, shakes on a script's
// command, flies the competition intro, and writes its view's SCamera for the renderer.
//
// camera_object.cpp: construction, destruction, the trigger setters, zoom and shake;
// camera_ai.cpp: the per-frame update, placement and the view record;
// camera_modes.cpp: the desired orientation of each mode and the competition intro;
// camera_probes.cpp: the collision probes and the hold.
// The record (CCamera, CamPos) is the engine's (game/engine/game/players.h).
#pragma once

#include "game/engine/display/display.h"
#include "game/engine/game/players.h"
#include "game/engine/math/quat.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// ---- tables and globals --------------------------------------------------------------------------

PSX_VAR(PsxVtableEntry[8], CCamera_vtable, 0x800a3554);
PSX_VAR(PsxVtableEntry[2], CamPos_vtable, 0x800a35a4);
// The camera module's copy of CQuat's table: the camera's quaternions carry it.
PSX_VAR(PsxVtableEntry[2], CameraQuat_vtable, 0x800a35b4);

PSX_VAR(s32, CameraCount, 0x800d2040);  // cameras alive (the list is the object model's CameraList)
// The view settings the display step writes per layout (and the replay camera points): the
// display's ReplayCameraValues, by name. CameraHeight is negative upwards.
inline s32& CameraDistance = psx_ref<s32>(ReplayCameraValues_addr);      // whole units
inline s32& CameraPitch = psx_ref<s32>(ReplayCameraValues_addr + 4);     // angle
inline s32& CameraHeight = psx_ref<s32>(ReplayCameraValues_addr + 8);    // whole units
PSX_VAR(s32, CameraFrameDistance, 0x800d203c);  // this frame's copies
PSX_VAR(s32, CameraFramePitch, 0x800d2038);
PSX_VAR(CVector, CameraFocusOffset, 0x800c1154);  // (0, CameraHeight x 4096, 0), added to the focus
// The view index being processed is the display's CurViewport (0x800d2048, CurrentViewport).

// The preset view settings.
struct SCameraPreset {
  s16 height;
  s16 pitch;
  s16 distance;
  s16 zero;
  u32 name;  // char*
};
ZEPT_SIZE(SCameraPreset, 12);
inline constexpr u32 CAMERA_PRESETS = 5;
inline constexpr s32 CAMERA_PRESET_DEFAULT = 2;  // "Very Far", "Far", "Default", "Close", "Headshot"
PSX_VAR(SCameraPreset[CAMERA_PRESETS], CameraPresets, 0x800c1118);
PSX_VAR(s32, CameraPresetIndex, 0x800d2020);

// The shake of each EShakeType, set by the module's static initialiser: one set of amplitudes
// per type, the decays and frequencies shared.
PSX_VAR(CSVector, ShakeFrequencies, 0x800d241c);
PSX_VAR(CFriction, ShakeDecays, 0x800d2424);
PSX_VAR(CSVector, ShakeAmplitudes2, 0x800d242c);
PSX_VAR(CSVector, ShakeAmplitudes1, 0x800d2434);
PSX_VAR(CSVector, ShakeAmplitudes0, 0x800d243c);
inline constexpr s32 SHAKE_TYPES = 3;  // EShakeType 0, 1, 2

// ---- operations ---------------------------------------------------------------------------------

void CCamera_CCamera(CCamera* self, CBody* body, u16 viewport);
void CCamera_Destructor(CCamera* self, s32 flags);
void CamPos_Destructor(CamPos* self, s32 flags);
void CCamera_AI(CCamera* self);
void CCamera_CM_Normal(CCamera* self);
void CCamera_CM_NoBigAir(CCamera* self);
void CCamera_CM_CompetitionIntro(CCamera* self);
void CCamera_StartCompetitionIntro(CCamera* self);
s32 CCamera_InCompetitionIntro(CCamera* self);
void CCamera_MoveToDesiredPos(CCamera* self, u32 rate);  // rate: slerp fraction in 4.12
void CCamera_ReactToCollision(CCamera* self);
void CCamera_LoadIntoVarnCamera(CCamera* self);
void CCamera_ResetOrientation(CCamera* self);
void CCamera_SetZoom(CCamera* self, u16 target, u16 steps);
void CCamera_SetCollisionRayLR(CCamera* self, s32 on);
void CCamera_SetCollisionRayBack(CCamera* self, s32 value);
void CCamera_SetCollisionAngLR(CCamera* self, s16 angle);
void CCamera_SetCollisionAngBack(CCamera* self, s16 angle);
s32 CCamera_GetFreeCamValue(CCamera* self);  // the zoom
// A script's shake (type 0, 1 or 2): this camera's shake, and every baddy and platform marked
// shaken. The point is not used.
void CCamera_Shake(CCamera* self, CVector point, s32 type);
void SendShake(CVector point, CBody* first, s32 type);
void Camera_StaticInit();

PSX_FN(0x800785f0, CCamera_CCamera, void(CCamera*, CBody*, u16));
PSX_FN(0x80078b04, CCamera_LoadIntoVarnCamera, void(CCamera*));
PSX_FN(0x8007c814, CCamera_StartCompetitionIntro, void(CCamera*));
PSX_FN(0x8007cd64, CCamera_InCompetitionIntro, s32(CCamera*));
