// The orientation each camera mode wants: behind the skater's motion with the skater's up
// vector (looking down steep faces in the normal mode), and the competition intro's flight from
// the level's intro point down to the skater.
#include <algorithm>
#include <cstdlib>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera_internal.h"
#include "game/play/competition/competition.h"
#include "game/play/replay/replay.h"

using namespace camera;

namespace {

constexpr s32 kTiltedUp = 3571;        // |up . y| at most this: tilted more than about 29 degrees
constexpr s32 kAlongUp = 0x7D1000;     // |motion . up| below this: the motion is not along up
constexpr s32 kSteepFollowFrames = 3;  // frames a steep face's look follows the motion
constexpr s32 kIntroFrames = 130;
constexpr s32 kIntroFastStep = 6;

// The skater's motion this frame: d, its up vector u, |u . y| (A), the motion as a vector
// 4096 units long (m) and |m . u| (B).
struct Motion {
  CVector d, u, m;
  s32 a, b;
};
Motion motion_of(const CCamera* self, const CRindo* skater) {
  Motion r;
  r.d = self->tripod - self->tripod_prev;
  r.u = skater->up;
  CVector y{0, 4096, 0};
  r.a = std::abs(Mips_CVecDotProd(&r.u, &y));
  CSVector angles;
  Utils_CalcAim(angles, CVector{0, 0, 0}, r.d);
  Utils_GetVecFromMagDir(r.m, 4096, angles);
  r.b = std::abs(Mips_CVecDotProd(&r.m, &r.u));
  return r;
}

bool moving_across_up(Motion& motion) { return motion.b < kAlongUp && CVector_Length(&motion.d) > 4; }

// Off a steep face (and always without the big-air mode's steep look): the look follows motion
// across the up vector; leaving a steep face while still tilted restarts the frames since it.
void look_off_steep_face(CCamera* self, Motion& motion) {
  if (moving_across_up(motion)) self->raw_look = motion.m;
  self->steep_frames = 0;
  if (motion.a <= kTiltedUp && self->steep == 1) self->since_steep = 0;
  self->steep = 0;
}

void smooth_look(CCamera* self, const CVector& d) {
  self->smoothed_prev = self->smoothed;
  if (d != CVector{0, 0, 0}) self->smoothed = (self->smoothed_prev + self->raw_look) >> 1;
}

// The desired orientation from the smoothed look and the up vector: x = down x look, y = down,
// z = x x down, turned by the yaw offset.
void desire_along_look(CCamera* self, const CVector& up) {
  self->raw_look = self->smoothed;
  const CVector look = self->raw_look >> 12;
  const CVector down = -up;
  const CVector x = outer_product(down, look);
  const CQuat q = orientation_of(x, down, outer_product(x, down));
  assign(self->desired, q * QFromYRot(static_cast<s16>(self->orbit)));
}

}  // namespace

void CCamera_CM_Normal(CCamera* self) {
  CRindo* skater = tripod_skater(self);
  if (!skater) return;
  Motion motion = motion_of(self, skater);
  ++self->since_steep;
  if (motion.a <= kTiltedUp && (skater->physics_state == STATE_VERT || skater->physics_state == STATE_HAND_PLANT)) {
    if (!self->steep && skater->tricks_allowed) ++skater->steep_air_entries;
    ++self->steep_frames;
    self->raw_look = self->steep_frames <= kSteepFollowFrames ? motion.m : CVector{0, 0x1000000, 0};
    self->steep = 1;
    self->since_steep = 0;
  } else {
    look_off_steep_face(self, motion);
  }
  smooth_look(self, motion.d);
  // At the start the camera looks along its own skater's heading.
  if (self->frames <= SNAP_FRAMES) self->smoothed = self->smoothed_prev = -skater->forward << 12;
  desire_along_look(self, motion.u);
}

void CCamera_CM_NoBigAir(CCamera* self) {
  CRindo* skater = tripod_skater(self);
  if (!skater) return;
  Motion motion = motion_of(self, skater);
  ++self->since_steep;
  look_off_steep_face(self, motion);
  smooth_look(self, motion.d);
  desire_along_look(self, motion.u);
}

void CCamera_CM_CompetitionIntro(CCamera* self) {
  const GLevelRecord& level = current_level();
  if (self->intro_frame == 0) {
    // Settle the camera behind the skater, then start from the level's intro point.
    self->mode = CAMERA_NORMAL;
    CRindo* first = Skater1;
    if (first) first->velocity = first->forward * 20;
    for (int i = 0; i < 10; ++i) at::Ob_AI(&CameraList);
    if (first) first->velocity = {0, 0, 0};
    self->mode = CAMERA_COMPETITION_INTRO;
    self->distance = CameraFrameDistance / 2;
    const MATRIX r = matrix_of(self->current);
    item_position(self) = self->tripod + apply(r, {0, 0, -self->distance * 4096});
    self->height_offset = apply(r, CameraFocusOffset);
    self->intro_end = item_position(self);
  }
  const s16* a = level.intro_angles;
  const CQuat start = QFromYRot(a[1]) * QFromXRot(a[0]) * QFromZRot(a[2]);
  // The frames that end the intro (fast-forward passes 130) blend no further than the end.
  const s32 t = std::min<s32>(static_cast<s32>(self->intro_frame * 4096 / kIntroFrames), 4096);
  CQuat blended = self->current;
  Quat_Slerp(start, self->desired, t, blended);
  assign(self->current, blended);
  if (self->intro_frame > static_cast<u32>(kIntroFrames)) {
    at::Video_Start(static_cast<CRindo*>(SkaterList), VIDEO_RECORD, 1, 0x7FFFFFFF);
    self->mode = CAMERA_NORMAL;
    return;
  }
  Competition_MarqueeDisplay();
  const CVector from{level.intro_camera[0] * 4096, level.intro_camera[1] * 4096, level.intro_camera[2] * 4096};
  const CVector step = (from - self->intro_end) / kIntroFrames;
  item_position(self) = self->intro_end + (step * kIntroFrames - step * static_cast<s32>(self->intro_frame));
  const bool accept = Controls[0].button[PAD_ACCEPT].held || Controls[1].button[PAD_ACCEPT].held;
  if (accept) self->intro_fast = 1;
  self->intro_frame += self->intro_fast ? kIntroFastStep : 1;
}
