// The camera's frame: following the tripod and focus points, the reactions to vertical motion,
// the turn towards the desired orientation and the placement behind the tripod point (with the
// steep-face reaction), the shake, and the view record the renderer draws from; the trace of
// the view record, and putting the camera behind its skater at once.
#include <cstdlib>

#include "game/engine/game/game.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera_internal.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom_tables.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

namespace camera {

CVector outer_product(const CVector& a, const CVector& b) {
  using namespace m3d_gte;
  const s16 diagonal[3][3] = {{static_cast<s16>(a.x), 0, 0}, {0, static_cast<s16>(a.y), 0}, {0, 0, static_cast<s16>(a.z)}};
  load_matrix(RT, diagonal);
  set_ir(b.x, b.y, b.z);
  gte_command(cmd(gte_op::op, true));
  return {mac(1), mac(2), mac(3)};
}

CQuat orientation_of(const CVector& x, const CVector& y, const CVector& z) {
  const CVector* columns[3] = {&x, &y, &z};
  MATRIX m{};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = static_cast<s16>(columns[c]->x);
    m.m[1][c] = static_cast<s16>(columns[c]->y);
    m.m[2][c] = static_cast<s16>(columns[c]->z);
  }
  CQuat q;
  // The identity also gives q the camera's table address; the components then come from the
  // matrix.
  set_identity(q);
  MToQ(m, q);
  return q;
}

// On a miss only `hit` has a meaning: callers test it before they use the distance.
LineResult line_query(const CVector& a, const CVector& b, bool camera_faces) {
  SLineInfo line{};
  line.start = a;
  line.end = b;
  at::M3dColij_InitLineInfo(&line);
  line.fire_triggers = 0;
  // The flag is global, so it is raised for this one query and lowered straight after; left up, it
  // would mark later queries by others as the camera's.
  if (camera_faces) M3dColij_CameraQuery = 1;
  at::M3dZone_LineToItemNotSCached(&line, 1);
  if (camera_faces) M3dColij_CameraQuery = 0;
  return {line.hit_item != nullptr, line.nearest, line.length};
}

}  // namespace camera

using namespace camera;

namespace {

// Angles count 4096 to the full turn: -450 is about 40 degrees, and the 200 below about 18.
constexpr s16 kSteepLookDown = -450;    // the look tilted down a steep face
constexpr s16 kAirPitch = 200;          // tilted down in the air
constexpr u32 kSteepTurn = 222;         // slerp fraction during the steep reaction
constexpr s32 kLaunchSlowdown = 20;     // frames of the slowed turn after a launch-face jump
constexpr s32 kLaunchSlowdownStep = 13;
constexpr s32 kRecentSteepFirst = 2, kRecentSteepLast = 19;
constexpr s32 kSteepFullAfter = 7;      // reaction frames before the full reaction
constexpr s32 kSteepSpeedMax = 30;
constexpr s32 kMaxCountedSpeed = 100;   // whole units per frame
constexpr u32 kAirFramesBeforeSlowTurn = 17;
constexpr u32 kFixedPointTurn = 2047;

CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }

// Moves the point two thirds of the way to the body: from 0 towards 300 it goes to 200, then 266,
// then 288. The old point is saved first, because the modes and tripod_moved take the frame's
// motion as the difference of the two.
void follow(CVector& point, CVector& previous, const CBody* body, bool snap) {
  previous = point;
  const CVector& target = item_position(body);
  point = snap ? target : (target * 2 + previous) / 3;
}

// The height and pitch reactions to the skater's vertical motion (trigger-set factors).
void react_to_vertical_motion(CCamera* self, const CRindo* skater) {
  const s32 vy = skater->velocity.y;
  const s16 height = self->vertical_factor[1];
  if (skater->idle_frames != 0 && height != 0) {
    // y grows downwards, so vy < 0 is rising. The balance counts rising frames against the others,
    // and the accumulated height reaches the tripod point only while rising frames lead.
    self->height_balance += vy < 0 ? 1 : -1;
    self->height_accum += (-vy >> 12) * height;
    if (self->height_balance >= 1) self->tripod.y += self->height_accum;
  } else {
    self->height_balance = 0;
    self->height_accum = 0;
  }
  const s16 pitch = self->vertical_factor[0];
  if (pitch != 0) {
    // Rising takes off the whole factor, falling half of it. CCamera_AI reloads the frame's pitch
    // beforehand, so nothing adds up over frames. The mask wraps the angle: 50 - 100 becomes 4046.
    if (vy < 0) CameraFramePitch -= pitch;
    else if (vy > 0) CameraFramePitch -= static_cast<s16>(pitch >> 1);
    CameraFramePitch &= 4095;
  }
}

// The order matters: a bail gets the fast rate even when the tripod point stands still. The result
// is only the default, which CCamera_MoveToDesiredPos replaces around steep faces and launches.
u32 turn_rate(const CCamera* self, const CRindo* skater) {
  if (skater && skater->bailing) return RATE_FAST;
  if (!tripod_moved(self) || self->speed_term <= 3) return RATE_SLOW;
  if (skater && skater->physics_state == STATE_AIR && self->frames > kAirFramesBeforeSlowTurn) return RATE_SLOW;
  return RATE_FAST;
}

s16 shake_angle(s16 frequency, s16 amplitude) {
  // The mask wraps the phase into the 4096-entry turn: at frequency 600, step 7 gives 4200 and so
  // entry 104. The angle swings between -amplitude and +amplitude.
  return static_cast<s16>(SinCosTable[(frequency * LogicSteps) & 4095].sin * amplitude / 4096);
}
void decay(s16& amplitude, u8 step) {
  // Stops at zero instead of crossing it: 50 in steps of 3 falls to 2 after 16 frames and to 0 on
  // the next. A step of 0 keeps the amplitude for good.
  if (amplitude > 0) amplitude = amplitude > step ? static_cast<s16>(amplitude - step) : 0;
  else if (amplitude < 0) amplitude = -amplitude > step ? static_cast<s16>(amplitude + step) : 0;
}

void shake(CCamera* self) {
  CSVector& a = self->shake_amplitude;
  if (a.x == 0 && a.y == 0 && a.z == 0) return;
  const CSVector& f = self->shake_frequency;
  const s16 ax = shake_angle(f.x, a.x), ay = shake_angle(f.y, a.y), az = shake_angle(f.z, a.z);
  // The y turn is multiplied from the left, about the world's axis; the x and z turns from the
  // right, about the camera's own. The shaken orientation stays in `current`, so the next frame's
  // slerp starts from it and works it off.
  assign(self->current, ((QFromYRot(ay) * self->current) * QFromXRot(ax)) * QFromZRot(az));
  decay(a.x, self->shake_decay.x);
  decay(a.y, self->shake_decay.y);
  decay(a.z, self->shake_decay.z);
}

// A camera without a tripod body (a fixed camera point): it looks from the tripod point at the
// focus point. Straight above or below the focus (or on it) the look gives no sideways axis:
// the orientation stays as it was.
void look_from_fixed_point(CCamera* self) {
  CVector dir;
  Utils_CalcUnit(dir, self->focus - self->tripod);
  const CVector a = outer_product({0, 4096, 0}, dir);
  if (a != CVector{0, 0, 0}) {
    const CQuat q = orientation_of(a, outer_product(dir, a), dir);
    // The first usable look is taken whole. Clearing snap here also ends the snapping in follow();
    // later frames close just under half of the remaining turn (2047 of 4096).
    if (self->snap) {
      assign(self->current, q);
      self->snap = 0;
    } else {
      CQuat blended = self->current;
      Quat_Slerp(self->previous, q, kFixedPointTurn, blended);
      assign(self->current, blended);
    }
  }
  item_position(self) = self->tripod;
}

// Speed history and speed term (0..60) from the skater's velocity on the ground or a rail.
void update_speed(CCamera* self, CRindo* skater) {
  // In other states the history stands still, so a jump keeps the speed the skater had when
  // leaving the ground or rail.
  if (skater->physics_state == STATE_GROUND || skater->physics_state == STATE_GRIND) {
    for (int i = 5; i > 0; --i) self->speed_history[i] = self->speed_history[i - 1];
    CVector v = skater->velocity;
    // Only the length is used below, so any direction will do for the capped vector.
    if (CVector_Length(&v) > kMaxCountedSpeed) v = units(kMaxCountedSpeed, 0, 0);
    // The dot product comes back >> 12, which makes its root 64 times too small; << 6 restores it.
    // For 100 units: 409600 squared >> 12 is 40960000, the root 6400, and << 6 gives 409600.
    self->speed_history[0] = static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(Mips_CVecDotProd(&v, &v)))) << 6;
  }
  s32 sum = 0;
  for (s32 h : self->speed_history) sum += h;
  // Six samples at the cap sum to 2457600; / 204 is 12047, times 108000 is 1301076000, / 5278 is
  // 246509, and >> 12 gives 60. The cap on speed also keeps the product within 32 bits.
  self->speed_term = static_cast<u32>(((sum / 204) * 108000 / 5278) >> 12);
}

// The steep-face reaction: the camera pulls in and the focus drops while the skater tricks on a
// steep face, winding down over up to seven frames when it leaves.
void steep_reaction(CCamera* self, CVector& offset) {
  // The probes turn `desired`, so they must run before the slerp at the end.
  CCamera_ReactToCollision(self);
  s32& n = self->steep_count;
  // The speed is taken once, on the first frame, so that the pull does not waver as the skater
  // slows on the face.
  if (n == 0) self->steep_speed = static_cast<s32>(self->speed_term);
  if (self->steep_speed > kSteepSpeedMax) self->steep_speed = kSteepSpeedMax;
  const s32 speed = self->steep_speed;
  s32 k = -1;
  if (self->steep) {
    self->wind_down = 0;
    if (n >= kSteepFullAfter) {
      // The ramp's curve at seven frames: 49 * 8000 = 392000 and 49 * 600 = 29400, so the full
      // reaction joins it without a jump. At speed 30 the focus drops about 96 units and the
      // camera comes about 215 closer.
      CameraFocusOffset.y += speed * 392000 / 30;
      offset.z += speed * 29400;
      ++self->steep_full_frames;
    } else if (n >= 0) {
      self->steep_full_frames = 0;
      k = n * n * speed;
    }
  } else {
    s32 left = 0;
    if (n > 0) {
      // The wind-down starts from the frames reached, at most 7, and runs the squared curve
      // backwards: leaving at n = 3 gives 9, 4 and 1 times the speed, then ends. Meanwhile n stays
      // above 0, which keeps CCamera_MoveToDesiredPos calling this.
      if (self->wind_down == 0) {
        self->wind_down = n < kSteepFullAfter ? n : kSteepFullAfter;
        left = self->wind_down;
      } else {
        left = self->wind_down - 1;
        self->wind_down = left;
      }
    }
    if (left == 0) {
      self->wind_down = 0;
      // The increment at the end turns this into 0, which hands the next frame back to the normal
      // turn unless a new trick on a steep face begins.
      n = -1;
      self->steep_full_frames = 0;
      k = 0;
    } else {
      k = left * left * speed;
    }
  }
  if (k >= 0) {
    CameraFocusOffset.y += k * 8000 / 30;
    offset.z += k * 600;
  }
  CQuat blended = self->current;
  Quat_Slerp(self->previous, self->desired, kSteepTurn, blended);
  assign(self->current, blended);
  ++n;
}

}  // namespace

// Runs one frame: points, frame settings, mode, move, shake, view record. The viewport is set
// first because the view record is chosen by it.
void CCamera_AI(CCamera* self) {
  CurViewport = self->viewport;
  if (self->tripod_follow && self->followed) follow(self->tripod, self->tripod_prev, self->followed, self->snap);
  if (self->focus_follow && self->followed2) follow(self->focus, self->focus_prev, self->followed2, self->snap);
  CameraFocusOffset = {0, CameraHeight * 4096, 0};
  CameraFrameDistance = CameraDistance;
  CameraFramePitch = CameraPitch;
  // A paused frame still follows its points and reloads the frame settings, but leaves the
  // orientation and the view record alone.
  if (GamePaused) return;

  ++self->frames;
  if (self->zoom_steps) {
    --self->zoom_steps;
    self->zoom += self->zoom_step;
  }
  if (SViewport* viewport = M3d_CurrentViewport) viewport->projection_distance = static_cast<s16>(self->zoom);
  // The intro returns before the second aim below, so this one is what it keeps.
  Utils_CalcAim(item_angles(self), item_position(self), self->focus);

  CRindo* skater = tripod_skater(self);
  if (skater) {
    // Must come before the mode and the move, which read the tripod point and the frame's pitch it
    // changes.
    react_to_vertical_motion(self, skater);
    switch (self->mode) {
      case CAMERA_NO_BIG_AIR: CCamera_CM_NoBigAir(self); break;
      case CAMERA_COMPETITION_INTRO:
        // The intro places and turns the camera itself, so the move and the shake are skipped. On
        // its first frame it runs the camera list again, with the mode set to normal so that it
        // does not re-enter itself.
        CCamera_CM_CompetitionIntro(self);
        at::CCamera_LoadIntoVarnCamera(self);
        return;
      case CAMERA_NORMAL: CCamera_CM_Normal(self); break;
      default: break;
    }
  }
  CCamera_MoveToDesiredPos(self, turn_rate(self, skater));
  Utils_CalcAim(item_angles(self), item_position(self), self->focus);
  shake(self);
  at::CCamera_LoadIntoVarnCamera(self);
}
PSX_VSLOT(0x800a3554, 3, "CCamera::AI", CCamera_AI);

void CCamera_MoveToDesiredPos(CCamera* self, u32 rate) {
  // Every slerp below starts from this copy of the last frame's orientation.
  assign(self->previous, self->current);
  CRindo* skater = tripod_skater(self);
  if (!skater) {
    look_from_fixed_point(self);
    return;
  }
  const CVector old = item_position(self);
  update_speed(self, skater);
  // Goes half way to the target each frame: at distance 400 with a base of 300 and speed term 60
  // the target is 540 and the result 470. Full speed adds 240 units.
  self->distance = (self->distance + CameraFrameDistance + 4 * static_cast<s32>(self->speed_term)) >> 1;
  CVector offset{0, 0, -self->distance * 4096};

  // After three frames on a steep face the look tilts further down, but only if the line from the
  // tripod point to the camera's place there is free.
  if (self->steep_frames > 3) {
    CQuat candidate = self->desired * QFromXRot(kSteepLookDown);
    const CVector reach = apply(matrix_of(candidate), {0, 0, -CameraFrameDistance * 4096});
    if (!line_query(self->tripod, self->tripod + reach, true).hit) assign(self->desired, candidate);
  }

  // A count above 0 keeps the reaction running through its wind-down after the face or the trick
  // has ended.
  if ((self->steep && skater->in_trick) || self->steep_count > 0) {
    steep_reaction(self, offset);
  } else {
    bool slowed = false;
    if (self->launch_slowdown > 0) {
      --self->launch_slowdown;
      slowed = true;
    }
    // The pitch goes in before the probes, which measure along the desired orientation.
    assign(self->desired, self->desired * QFromXRot(static_cast<s16>(CameraFramePitch)));
    CCamera_ReactToCollision(self);
    const bool tricking = skater->tricks_allowed != 0;
    // Applied after the probes: they may replace the desired orientation with the held one, and
    // the tilt would be lost.
    if (tricking && skater->physics_state == STATE_AIR) assign(self->desired, self->desired * QFromXRot(kAirPitch));
    s32 t;
    if (self->since_steep >= kRecentSteepFirst && self->since_steep <= kRecentSteepLast) {
      t = RATE_FAST;
    } else if (tricking && skater->physics_state == STATE_SHORT_AIR) {
      self->launch_slowdown = kLaunchSlowdown;
      // 311 - 13 * 20 = 51, a very slow turn. Once the short air ends, the count falls by one a
      // frame and the fraction climbs by 13, from 64 back to 311.
      t = RATE_FAST - kLaunchSlowdownStep * kLaunchSlowdown;
    } else {
      t = slowed ? RATE_FAST - kLaunchSlowdownStep * self->launch_slowdown : static_cast<s32>(rate);
    }
    CQuat blended = self->current;
    Quat_Slerp(self->previous, self->desired, t, blended);
    assign(self->current, blended);
  }

  // A new camera cuts straight to its orientation instead of swinging in from the identity.
  if (self->frames <= SNAP_FRAMES) {
    assign(self->current, self->desired);
    assign(self->previous, self->desired);
  }
  const MATRIX r = matrix_of(self->current);
  // The place comes from the blended orientation, not the desired one, so the tripod point stays
  // on the camera's own z axis during a turn.
  item_position(self) = self->tripod + apply(r, offset);
  self->height_offset = apply(r, CameraFocusOffset);
  self->velocity = item_position(self) - old;
}

void CCamera_LoadIntoVarnCamera(CCamera* self) {
  SCamera& view = SCameras[CurViewport & 1];
  const CRindo* skater = tripod_skater(self);
  CVector at;
  if (skater && skater->physics_state == STATE_WALL_RIDE) {
    // During a wall ride the camera keeps the offset and orientation of the last frame before it:
    // it moves with the tripod point but does not turn. Writing them back to `current` lets the
    // turn resume from there.
    at = (self->wall_offset + self->tripod) >> 12;
    assign(self->current, self->wall_orientation);
  } else {
    at = (item_position(self) + self->height_offset) >> 12;
    assign(self->wall_orientation, self->current);
    // Built from the whole-unit position, so that the first wall-ride frame gives back the same
    // place if the tripod point has not moved.
    self->wall_offset = (at << 12) - self->tripod;
  }
  view.position[0] = at.x;
  view.position[1] = at.y;
  view.position[2] = at.z;
  const CVector focus = (CameraFocusOffset + self->focus) >> 12;
  view.focus[0] = focus.x;
  view.focus[1] = focus.y;
  view.focus[2] = focus.z;
  view.view = matrix_of(self->current);
  VECTOR translation{at.x, at.y, at.z, 0};
  at::TransMatrix(&view.view, &translation);
}
PSX_C(0x80078b04, "CCamera::LoadIntoVarnCamera", CCamera_LoadIntoVarnCamera);

namespace {

// With ZEPT_TRACE_CULL in the environment: where the camera is, every 50 frames.
void trace_camera_load(CCamera* self) {
  static const auto game_load = c_implementation(at::CCamera_LoadIntoVarnCamera);
  static u32 last_frame = 0;
  const u32 frame = frame_number;
  // The last_frame test allows one line a frame, so with two cameras only the first to load is
  // logged.
  if (env_present("ZEPT_TRACE_CULL") && frame != last_frame && frame % 50 == 1) {
    last_frame = frame;
    const CVector p = item_position(self) >> 12, t = self->tripod >> 12, f = self->focus >> 12;
    const CRindo* skater = tripod_skater(self);
    log_line("camera obj %08x mPos %d %d %d tripod %08x state %d tripodpos %d %d %d focus %d %d %d", psx_addr(self),
             p.x, p.y, p.z, psx_addr(skater), skater ? skater->physics_state : -1, t.x, t.y, t.z, f.x, f.y, f.z);
  }
  game_load(self);
}

}  // namespace
// Bound at the address of CCamera_LoadIntoVarnCamera, which the trace then calls through its C
// implementation.
PSX_OVERRIDE(0x80078b04, "trace_camera_load", trace_camera_load);

void CCamera_ResetOrientation(CCamera* self) {
  CRindo* skater = tripod_skater(self);
  if (!skater) return;
  self->raw_look = apply(skater->matrix, {0, 0, -4096});
  // The smoothed look carries 12 more fraction bits than raw_look has here; desire_along_look
  // shifts them off again.
  self->smoothed = self->smoothed_prev = self->raw_look << 12;
  // Equal points mean no motion, so CCamera_CM_Normal leaves the smoothed look just set as it is.
  self->tripod = self->tripod_prev = item_position(skater);
  // This can run outside CCamera_AI, and the view record is chosen by CurViewport.
  CurViewport = self->viewport;
  CCamera_CM_Normal(self);
  assign(self->current, self->desired);
  // With all the orientations equal the next slerp has no old turn left to finish, and a slow
  // skater's camera holds this one.
  assign(self->previous, self->desired);
  assign(self->held, self->desired);
  self->hold_active = 1;
  at::CCamera_LoadIntoVarnCamera(self);
}
