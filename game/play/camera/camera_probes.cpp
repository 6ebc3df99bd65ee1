// The collision probes: one per frame in a three-frame cycle (the ground below the camera, the
// walls to its left and right), and two behind the skater, each turning the desired orientation
// by how deep its hit lies, averaged with the cycle before; and the held orientation that
// replaces the desired one while the skater is slow, so that the camera does not jitter.
#include <cstdlib>

#include "game/engine/game/game.h"
#include "game/play/camera/camera_internal.h"

using namespace camera;

namespace {

constexpr s32 kGroundProbe = 3000;   // whole units below the camera
constexpr s32 kGroundNear = 120;     // a floor nearer than this tips the camera up
constexpr s32 kAirVerticalTurn = 512;
constexpr s32 kVertProbeTurn = 300;
constexpr s32 kBackTurn = 1384;
constexpr s32 kBackProbeSide = 100;  // whole units
constexpr s32 kHoldBreak = 1900;     // |cos| between the desired down and the held look
constexpr s32 kHoldStart = 0x600, kHoldCreep = 0x5E7;

s32 squared_depth(const LineResult& r) {
  const s32 f = depth_fraction(r);
  return (f * f) >> 12;
}

// The ground below the camera (and on a vertical-ramp face the side the skater's ramp lies on).
void probe_vertical(CCamera* self, const CRindo* skater, const MATRIX& m) {
  s16* turn = self->turn;
  self->turn_prev[TURN_VERTICAL] = turn[TURN_VERTICAL];
  const CVector& p = item_position(self);
  const LineResult ground = line_query(p, p + CVector{0, kGroundProbe * 4096, 0}, false);
  if (!ground.hit) {
    if (skater->physics_state == STATE_AIR) turn[TURN_VERTICAL] = kAirVerticalTurn;
    else turn[TURN_VERTICAL] = self->turn_prev[TURN_VERTICAL];
    self->ground_distance = -1;
  } else {
    self->ground_distance = ground.distance;
    if (ground.distance < kGroundNear) {
      const s32 k = (kGroundNear - ground.distance) * 4096 / kGroundNear;
      turn[TURN_VERTICAL] = static_cast<s16>((k * k) >> 15);
    } else {
      turn[TURN_VERTICAL] = 0;
    }
  }
  if (skater->physics_state != STATE_VERT) return;
  const s32 d = CameraFrameDistance;
  const LineResult side = line_query(p, p + apply(m, {0, 2 * d * 4096, 0}), true);
  turn[TURN_VERTICAL] = 0;
  if (!side.hit) {
    self->ground_distance = d;
  } else {
    turn[TURN_VERTICAL] = static_cast<s16>((squared_depth(side) * kVertProbeTurn) >> 12);
    self->ground_distance = side.distance;
  }
}

// A wall to the left (phase 0) or the right (phase 1), from the midpoint of the tripod point and
// the camera on even cycles, from the camera on odd ones.
void probe_side(CCamera* self, const MATRIX& m, int side) {
  const CVector s = apply(m, {-2 * CameraFrameDistance * 4096, 0, 0});
  const CVector& p = item_position(self);
  const CVector start = self->probe_cycles % 2 == 0 ? (self->tripod + p) / 2 : p;
  const int which = side == 0 ? TURN_LEFT : TURN_RIGHT;
  self->turn_prev[which] = self->turn[which];
  const LineResult r = line_query(start, side == 0 ? start + s : start - s, true);
  const s32 t = r.hit ? (squared_depth(r) * self->angle_lr) >> 12 : 0;
  self->turn[which] = static_cast<s16>(side == 0 ? t : -t);
}

// Walls behind the skater, two lines crossing behind it; they turn the camera the way the side
// probes already lean.
void probe_back(CCamera* self, const CRindo* skater, const MATRIX& m) {
  s16* turn = self->turn;
  if (self->steep_count >= 1 || skater->physics_state == STATE_VERT) {
    turn[TURN_BACK] = self->turn_prev[TURN_BACK] = 0;
    return;
  }
  if (!self->back_probes) return;
  const CVector b = apply(m, {0, 0, -CameraFrameDistance * 4096});
  const CVector r = apply(m, {kBackProbeSide * 4096, 0, 0});
  const CVector& t = self->tripod;
  self->turn_prev[TURN_BACK] = turn[TURN_BACK];
  const LineResult q1 = line_query(t + r / 2, t + b * 2 - r, true);
  const LineResult q2 = line_query(t - r / 2, t + b * 2 + r, true);
  const s32 g1 = q1.hit ? squared_depth(q1) : 0, g2 = q2.hit ? squared_depth(q2) : 0;
  turn[TURN_BACK] = 0;
  if (skater->physics_state == STATE_GRIND || (g1 == 0 && g2 == 0)) return;
  const s32 right = (turn[TURN_RIGHT] + self->turn_prev[TURN_RIGHT]) >> 1;
  const s32 left = (turn[TURN_LEFT] + self->turn_prev[TURN_LEFT]) >> 1;
  if (right != 0 && -right > left) turn[TURN_BACK] = static_cast<s16>(-((g2 * kBackTurn) >> 12));
  else if (left != 0 && left > -right) turn[TURN_BACK] = static_cast<s16>((g1 * kBackTurn) >> 12);
}

s32 averaged(const CCamera* self, int which) { return (self->turn[which] + self->turn_prev[which]) >> 1; }

void turn_desired(CCamera* self, CQuat (*about)(s16), s32 angle) {
  if (angle != 0) assign(self->desired, self->desired * about(static_cast<s16>(angle)));
}

// While the skater is slow the camera holds an orientation that creeps towards the desired one.
void hold(CCamera* self, const CRindo* skater, const MATRIX& m, s32 left, s32 right, s32 back) {
  const s32 g = self->ground_distance;
  if (self->hold_active) {
    CVector y{m.m[0][1], m.m[1][1], m.m[2][1]};
    const MATRIX h = matrix_of(self->held);
    CVector z{h.m[0][2], h.m[1][2], h.m[2][2]};
    if (g < 0 || std::abs(Mips_CVecDotProd(&y, &z)) > kHoldBreak) self->hold_active = 0;
  }
  if (self->speed_term > 3 && tripod_moved(self) && !skater->bailing) {
    self->hold_active = 0;
    return;
  }
  if (!self->hold_active) {
    if (g < 0) return;
    CQuat start = self->held;
    Quat_Slerp(self->current, self->desired, kHoldStart, start);
    assign(self->held, start);
    self->hold_active = 1;
  }
  if (RunOver) return;
  if (left == 0 && right == 0 && back == 0) {
    CQuat crept = self->held;
    Quat_Slerp(self->current, self->desired, kHoldCreep, crept);
    assign(self->held, crept);
  }
  assign(self->desired, self->held);
  if (back != 0) return;
  if (right != 0 && left == 0) turn_desired(self, QFromYRot, right);
  else if (right == 0 && left != 0) turn_desired(self, QFromYRot, left);
}

}  // namespace

void CCamera_ReactToCollision(CCamera* self) {
  CRindo* skater = tripod_skater(self);
  if (GamePaused || InMenu || self->frames <= PROBE_WAIT_FRAMES || !skater) return;
  const MATRIX m = matrix_of(self->desired);
  if (++self->probe_phase > 2) {
    self->probe_phase = 0;
    ++self->probe_cycles;
  }
  if (self->probe_phase == 2) probe_vertical(self, skater, m);
  else if (self->ray_lr) probe_side(self, m, self->probe_phase == 0 ? 0 : 1);
  probe_back(self, skater, m);

  const s32 vertical = averaged(self, TURN_VERTICAL), left = averaged(self, TURN_LEFT),
            right = averaged(self, TURN_RIGHT), back = averaged(self, TURN_BACK);
  turn_desired(self, QFromXRot, vertical);
  turn_desired(self, QFromYRot, left);
  turn_desired(self, QFromYRot, right);
  turn_desired(self, QFromYRot, back);
  hold(self, skater, m, left, right, back);
}
