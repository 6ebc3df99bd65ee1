// The two held states that other handlers enter: the wall ride (state 5), where the skater rolls
// along a wall under a lighter gravity, turning to the wall's fall line, until the wall ends (into
// the air), turns into floor (onto the ground) or looks downwards (it falls off); and the hand
// plant (state 8) on a lip, held with the grind button for points and ended with a drop back in.
#include "game/play/skater/rindo_internal.h"

using namespace rindo;

namespace {

constexpr CVector kWallGravity{0, 9000, 0};
constexpr s32 kWallReach = 117;      // whole units from 70 units off the wall: still on it
constexpr s32 kDownwardFace = 3277;  // Ny above this: the face looks downwards
constexpr s32 kPlantAnim = 34, kSpecialPlantAnim = 63, kHeadFirstAnim = 56;
constexpr s32 kHeadFirstBail = 9;    // the bails' head-first sub-state
constexpr s32 kPlantPoints = 20, kPlantHoldMax = 20;

// The wall has turned into floor: the skater stands on it at once and rolls on. The floor's
// normal is stored with its s32 copy, the normal being eased to: with the wall's left there, the
// next frames would tip the skater back towards the wall.
void onto_ground(CRindo* s, const s16* n) {
  CRindo_StateTransition(s, STATE_GROUND);
  stand_on(s, n);
  set_surface(s, n);
  ProjectCVectorToPlane(&s->velocity, n);
}

// A surface met on the wall: the skater 30 units off it along its up, the item under it, eased
// to its normal.
void settle_on(CRindo* s, const SLineInfo& line) {
  item_position(s) = line.hit_point + s->up * 30;
  set_ground_item(s, line.hit_item);
  same_normal(s, line.hit_normal);
  CRindo_OrientToNormal(s);
}

// Forward along the wall: a face ahead (other than a vertical-ramp face without the first-byte
// flag) is ridden onto; one that is not a wall puts the skater on the ground.
void move_along_wall(CRindo* s) {
  if (item_position(s) == s->pos_before) return;
  SLineInfo line{};
  if (!query(line, s->pos_before, pushed_out(s->pos_before, item_position(s), s->bailing ? 100 : 30))) return;
  if (ramp_face() && !FaceFirstByte) return;
  settle_on(s, line);
  if (FaceBit24Clear) onto_ground(s, line.hit_normal);
}

// The probe into the wall along the up axis: the wall ended, the skater keeps to it, rolls onto
// ground or falls off a face that looks down; the wall's gravity pushes along it.
void probe_wall(CRindo* s) {
  SLineInfo line{};
  const CVector start = item_position(s) + s->up * 70;
  if (!query(line, start, start - s->up * 128)) {
    CRindo_LeaveGround(s);
    s->acceleration += kWallGravity;
    return;
  }
  const s16* n = line.hit_normal;
  if (line.nearest < kWallReach) {
    s->surface_launch = face_collision(line) & FACE_LAUNCH;
    settle_on(s, line);
    if (!FaceBit24Clear) {
      if (n[1] > kDownwardFace) {
        item_position(s) = s->pos_before;
        CRindo_StateTransition(s, STATE_AIR);
        s->tricks_allowed = 1;
        s->acceleration += kWallGravity;
        CRindo_ReflectHeadingVelocityInPlane(s, n, 200);
        SFX_Grunt(s);
      }
    } else {
      onto_ground(s, n);
    }
  }
  CVector push = kWallGravity;
  ProjectCVectorToPlane(&push, n);
  s->acceleration += push;
  s->slope_push = push;
  for (int i = 0; i < 3; ++i) s->physics_normal[i] = n[i];
  CVectorRotateToPlane(&s->velocity, n, &s->velocity);
}

}  // namespace

void CRindo_DoWallRidePhysics(CRindo* self) {
  if ((self->anim == 35 || self->anim == 36) && self->finished) self->frame = static_cast<s16>(PingPong(7, 9, 15));
  rindo_integrate(self);
  s32 turn = 0;
  if (self->board_spins == 0 && self->spin_queue == 0) {
    CRindo_AlignToFallLine(self, 4);
    turn = self->fall_turn;
  }
  CRindo_RotateHeadingAndVelocity(self, mips_div(mips_mul(turn, FrameScale), 256), 1, 0);
  move_along_wall(self);
  self->over_speed = self->cruise_speed < speed(self);
  CRindo_FRUVectorsFromRotMatrix(self);
  probe_wall(self);
}

void CRindo_DoHandPlantPhysics(CRindo* self) {
  self->rail_jump_cooldown = 5;
  if (self->anim != kPlantAnim && self->anim != kSpecialPlantAnim) {
    CRindo_Bail(self, 0, 0);
    return;
  }
  if (self->anim == kPlantAnim && self->frame >= 20 && self->frame <= 24 && self->plant_hold >= 0) {
    if (held(self, PAD_GRIND)) {
      self->frame = static_cast<s16>(PingPong(20, 22, 15));
      CRindo_Trick_AddToLastTrick(self, kPlantPoints);
      if (++self->plant_hold > kPlantHoldMax) {
        CRindo_Bail(self, 0, 0);
        run_anim(self, kHeadFirstAnim);
        self->bail_substate = kHeadFirstBail;
        return;
      }
    } else {
      self->plant_hold = -self->plant_hold;
    }
  }
  if (!self->finished && !(self->anim == kPlantAnim && self->frame > 30)) return;
  self->tricks_allowed = 0;
  self->velocity.y = mips_mul(mips_sub(40, mips_mul(3, self->plant_hold)), ONE);
  CRindo_StateTransition(self, STATE_GROUND);
  self->scored = 1;
  CRindo_Trick_Land(self);
  item_position(self) += self->up * 30;
  if (self->anim == kSpecialPlantAnim) {
    self->pending_switch = self->pending_flip = 0;
    turn_about(self);
    CRindo_Debug_RunAnim(self, 0);
  }
}
