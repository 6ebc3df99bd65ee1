// The camera object: construction and destruction with its position records, the mode queries
// of the competition intro, the trigger commands' setters, the zoom, the script's shake and the
// module's static initialiser.
#include <initializer_list>

#include "game/engine/pad/pad.h"
#include "game/play/competition/competition.h"
#include "game/play/script/script.h"
#include "game/play/camera/camera_internal.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/startup/exe_tables.h"


using namespace camera;

namespace {

constexpr s32 kZoom = 192;
// 512 is 45 degrees, the largest turn a side probe can give. probe_back tests kBackProbes only for
// being nonzero.
constexpr s32 kAngleLR = 512, kAngleBack = 784, kBackProbes = 1384;
// Well past the 2 to 19 frames that count as just after a steep face, so a new camera does not
// start with that fast turn.
constexpr s32 kSinceSteepAtStart = 1000;

void CamPos_CamPos(CamPos* self) {
  self->vtable = CamPos_vtable_addr;
  for (CQuat* q : {&self->q28, &self->q68, &self->q120}) set_identity(*q);
}

// The viewport of a skater's camera follows its controller record.
u16 viewport_of(CBody* body, u16 viewport) {
  // The body must be a skater: the cast is not checked, and the constructor keeps null out.
  const SControl* control = static_cast<CRindo*>(body)->control;
  if (control == &Controls[0]) return 0;
  if (control == &Controls[1]) return 1;
  return viewport;
}

}  // namespace

void CCamera_CCamera(CCamera* self, CBody* body, u16 viewport) {
  at::CBody_CBody(self);
  self->vtable = CCamera_vtable_addr;
  for (CamPos& p : self->positions) CamPos_CamPos(&p);
  self->flags = 1;
  self->object_type = 99;
  self->state_flags &= static_cast<u16>(~BODY_SUSPENDABLE);
  self->radius = 0;
  self->viewport = body ? viewport_of(body, viewport) : viewport;

  // One body serves as tripod and focus. With null the camera is a fixed point, and
  // CCamera_MoveToDesiredPos looks from the tripod point at the focus.
  self->followed = self->followed2 = body;
  self->tripod_follow = self->focus_follow = 1;
  const CVector at = body ? item_position(body) : CVector{0, 0, 0};
  // Current and previous points start equal, so the first frame sees no motion from an unset
  // point.
  self->tripod = self->tripod_prev = self->focus = self->focus_prev = at;
  self->zoom = kZoom;
  self->zoom_steps = 0;
  self->zoom_step = 0;
  self->vertical_factor[0] = self->vertical_factor[1] = 0;
  // assign() copies only the components, so each quaternion must get its table address here; later
  // turns never supply it.
  for (CQuat* q : {&self->current, &self->desired, &self->previous, &self->identity1276, &self->held,
                   &self->identity1436, &self->wall_orientation})
    set_identity(*q);
  // Any nonzero value switches the side probes on.
  self->ray_lr = self->ray_back = -1;
  self->angle_lr = kAngleLR;
  self->angle_back = kAngleBack;
  self->back_probes = kBackProbes;
  self->word1420 = 15;
  // Starts the 12 frames of snapping and the 13 frames without probes.
  self->frames = 0;
  self->frames_address = psx_addr(&self->frames);
  self->since_steep = kSinceSteepAtStart;
  self->raw_look = {0, 0, 4096};

  // The preset values are globals: creating a camera puts them back to the default for the other
  // viewport's camera too.
  const SCameraPreset& preset = CameraPresets[CAMERA_PRESET_DEFAULT];
  CameraHeight = preset.height;
  CameraPitch = preset.pitch;
  CameraDistance = preset.distance;
  CameraPresetIndex = CAMERA_PRESET_DEFAULT;
  at::CCamera_LoadIntoVarnCamera(self);
  at::CBody_AttachTo(self, &CameraList);
  ++CameraCount;
}
PSX_C(0x800785f0, "CCamera::CCamera", CCamera_CCamera);

void CamPos_Destructor(CamPos* self, s32 flags) {
  self->vtable = CamPos_vtable_addr;
  // The quaternions lie inside the object, so they are destroyed without being freed, in reverse
  // order. Only the base destructor gets the caller's flags.
  for (CQuat* q : {&self->q120, &self->q68, &self->q28}) CQuat_Destructor(q, DESTROY_ONLY);
  at::CClass_Destructor(reinterpret_cast<CClass*>(self), flags);
}
PSX_VSLOT(0x800a35a4, 1, "CamPos::~CamPos", CamPos_Destructor);
PSX_VSLOT(0x800a35b4, 1, "CQuat::~CQuat (camera)", CQuat_Destructor);

void CCamera_Destructor(CCamera* self, s32 flags) {
  self->vtable = CCamera_vtable_addr;
  // Taken off the list and the count before its parts go, so that a walk over the list cannot meet
  // a half-destroyed camera.
  at::CBody_DeleteFrom(self, &CameraList);
  --CameraCount;
  for (int i = 3; i >= 0; --i) CamPos_Destructor(&self->positions[i], DESTROY_ONLY);
  at::CBody_Destructor(self, flags);
}
PSX_VSLOT(0x800a3554, 1, "CCamera::~CCamera", CCamera_Destructor);

void CCamera_StartCompetitionIntro(CCamera* self) {
  // Frame 0 makes CCamera_CM_CompetitionIntro settle the camera behind the skater and note where
  // the flight ends.
  self->intro_frame = 0;
  self->mode = CAMERA_COMPETITION_INTRO;
  Competition_ResetMarquee();
}
PSX_C(0x8007c814, "CCamera::StartCompetitionIntro", CCamera_StartCompetitionIntro);

s32 CCamera_InCompetitionIntro(CCamera* self) { return self->mode == CAMERA_COMPETITION_INTRO; }
PSX_C(0x8007cd64, "CCamera::InCompetitionIntro", CCamera_InCompetitionIntro);

// ---- the trigger commands' setters -----------------------------------------------------------

void CCamera_SetZoom(CCamera* self, u16 target, u16 steps) {
  // Zero steps sets the zoom at once, and also keeps the division below from dividing by zero.
  if (steps == 0) {
    self->zoom = target;
    self->zoom_steps = 0;
    return;
  }
  self->zoom_steps = steps;
  // The remainder is dropped: from 192 to 300 in 50 steps gives 2 a frame and ends at 292. A
  // caller that needs the exact value picks steps that divide the difference.
  self->zoom_step = (target - self->zoom) / steps;
}

void CCamera_SetCollisionRayLR(CCamera* self, s32 on) { self->ray_lr = on; }
void CCamera_SetCollisionRayBack(CCamera* self, s32 value) { self->ray_back = value; }
void CCamera_SetCollisionAngLR(CCamera* self, s16 angle) { self->angle_lr = angle; }
void CCamera_SetCollisionAngBack(CCamera* self, s16 angle) { self->angle_back = angle; }
s32 CCamera_GetFreeCamValue(CCamera* self) { return self->zoom; }


// ---- shake --------------------------------------------------------------------------------------

void SendShake(CVector, CBody* first, s32) {
  // Point and type play no part here: every body on the list gets the flag, however far away.
  for (CBody* b = first; b; b = next_body(b)) b->input_flags |= BODY_SHAKEN;
}

void CCamera_Shake(CCamera* self, CVector point, s32 type) {
  const CSVector* amplitudes[SHAKE_TYPES] = {&ShakeAmplitudes0, &ShakeAmplitudes1, &ShakeAmplitudes2};
  if (type >= 0 && type < SHAKE_TYPES) {
    // A new shake replaces the amplitudes of one still running; they do not add up. An unknown
    // type leaves the camera's shake alone but still flags the bodies below.
    self->shake_amplitude = *amplitudes[type];
    self->shake_decay = ShakeDecays;
    self->shake_frequency = ShakeFrequencies;
  }
  SendShake(point, BaddyList, type);
  SendShake(point, PlatformList, type);
}

void Camera_StaticInit() {
  // Against the decay of 3 a frame, 50 lasts 17 frames, 30 lasts 10 and 25 lasts 9. y has no
  // decay, so a y amplitude added here would never die away. Frequency 600 makes a swing of about
  // 7 steps.
  ShakeAmplitudes0 = {25, 0, 50};
  ShakeAmplitudes1 = {0, 0, 30};
  ShakeAmplitudes2 = {0, 0, 25};
  ShakeDecays = {3, 0, 3};
  ShakeFrequencies = {600, 0, 600};
}
PSX_STATIC_INIT(Camera_StaticInit);

namespace {
void walk_presets(ExeTableWalk& walk) {
  // Steps through the preset records by their size and hands the walk the address of each one's
  // name field.
  for (u32 i = 0; i < CAMERA_PRESETS; ++i) walk.text(CameraPresets_addr + i * sizeof(SCameraPreset) + offsetof(SCameraPreset, name));
}
}  // namespace
EXE_TABLE_CHECK("table of camera presets", walk_presets);
