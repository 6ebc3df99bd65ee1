// The skater's physics frame: the input handlers, timers, stopping, the state handler, contact
// with the other skater, the movement line that fires command points, integration and the speed
// limits; the state writer, and the check that keeps the skater above the world's floor.
#include <initializer_list>

#include "game/engine/game/run_state.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/skater/rindo_internal.h"
#include "runtime/bind/psx_bind.h"

using namespace rindo;

namespace {

constexpr s32 kSpinBit = 0x1000;  // a board spin is used each time this bit of its angle changes

void count_timers(CRindo* s) {
  s->snap_extra = s->snap_extra - 5 > 0 ? s->snap_extra - 5 : 0;
  s->special_meter = s->special_meter - 2 > 0 ? s->special_meter - 2 : 0;
  s->special_time -= 2;
  if (s->special_time <= 0) s->special_time = 0;
}

void keep_up_hold(CRindo* s) {
  const bool up = up_held(s);
  if (!up || held(s, PAD_LEFT) || held(s, PAD_RIGHT) || s->stick_x != 0) s->up_hold_time = 0;
  else if (s->up_hold_time == 0) s->up_hold_time = game_ticks();
}

void spin_board(CRindo* s) {
  if (!s->board_spins) return;
  const s32 before = s->board_spin_angle;
  // A FrameScale of 256 is a full step. From 4000 at a rate of 200 the angle reaches 4200, bit
  // 0x1000 changes and one spin is used up. A step longer than 0x1000 could change the bit twice
  // and use none.
  s->board_spin_angle = mips_add(before, mips_div(mips_mul(s->board_spin_rate, FrameScale), 256));
  if ((before ^ s->board_spin_angle) & kSpinBit) --s->board_spins;
  if (s->board_spins == 0) s->board_spin_angle = s->board_spin_rate = 0;
}

// Braking against the motion: by a 16th with the d-pad, by the stick's deflection otherwise.
void brake(CRindo* s) {
  if (s->anim != 49) {
    s->rate = 2 * ANIM_SPEED_1;
    play(2);
    CRindo_Debug_RunAnim(s, 49);
  }
  CVector& v = s->velocity;
  if (held(s, PAD_DOWN)) {
    v -= (v / 16) * FrameScale / 256;
  } else {
    const s32 deflection = s->stick_y >> 4;
    v -= ((v * deflection) / 128) * FrameScale / 256;
  }
}

void end_brake_anim(CRindo* s) {
  if (s->anim == 49) run_anim(s, 0);
}

void stop_or_brake(CRindo* s) {
  const bool down_only =
      (held(s, PAD_DOWN) && !held(s, PAD_LEFT) && !held(s, PAD_RIGHT)) || (s->stick_y >= 1 && s->stick_x == 0);
  if (!down_only) {
    if (s->physics_state == STATE_STOPPED) CRindo_StateTransition(s, STATE_GROUND);
    end_brake_anim(s);
    return;
  }
  // A stopped skater who keeps down held leaves here as well, and so stays stopped.
  if (s->bailing || s->physics_state != STATE_GROUND) {
    end_brake_anim(s);
    return;
  }
  // The upward part of the normal, as y grows downwards, held to at least 768 so a wall counts as
  // the steepest slope. An n of 2710 or more, a slope of up to about 48 degrees, gives t below
  // 0x820000 and lets the skater stop at a speed of 0xA000 or less.
  s32 n = -s->surface_normal[1];
  if (n < 768) n = 768;
  const s32 t = (ONE - n) * 6144;
  const s32 v = speed(s);
  if (t < 0x820000) {
    if (v <= 0xA000) {
      CRindo_StateTransition(s, STATE_STOPPED);
      s->velocity = {0, 0, 0};
      end_brake_anim(s);
    } else {
      brake(s);
    }
  } else if (t / 208 < v) {
    // On steeper ground braking works just above a speed that grows with the slope, from about
    // 0xA000 up to 20447232 / 208 = 98304 at n = 768.
    brake(s);
  } else if (t < 0x8200D0) {
    CRindo_StateTransition(s, STATE_STOPPED);
    s->velocity = {0, 0, 0};
    end_brake_anim(s);
  }
  s->kick_cooldown = 2;
}

void decay_speeds(CRindo* s) {
  // The first timer runs out before the second starts. After that the second is set to 30 each
  // time, so a raised cruise or push speed falls by one unit every 30 frames until it is back at
  // its attribute.
  s32* t = s->decay_timer;
  if (t[0] > 0) --t[0];
  else if (t[1] > 0) --t[1];
  if (t[0] > 0 || t[1] > 0) return;
  t[1] = 30;
  if (s->cruise_speed > rindo_attribute_speed(s, 39)) s->cruise_speed -= ONE;
  if (s->push_speed > rindo_attribute_speed(s, 17)) s->push_speed -= ONE;
}

// One unit per frame along the velocity (nothing at rest: the speed in units is 0 there).
CVector unit_along_velocity(const CRindo* s) {
  const s32 units = speed(s) / ONE;
  if (units == 0) return {0, 0, 0};
  return s->velocity / units;
}

void score_rail_gap(CRindo* s) {
  // rail_gap holds the address of a gap record. Clearing it after scoring pays the gap once rather
  // than on each frame of the grind.
  if (s->rail_gap) {
    const SGap& gap = psx_ref<SGap>(s->rail_gap);
    CRindo_Trick_Trick(s, 77, psx_ptr<const char>(gap.name), -gap.score, 0);
    play(161);
    s->rail_gap = 0;
  }
  for (s32 i = 0; i < s->gap_count && i < 10; ++i)
    if (s->gap_ids[i] < 10000) s->gap_end_ids[i] = 12345;
}

void run_state(CRindo* s) {
  switch (s->physics_state) {
    case STATE_GROUND:
      s->balance_angle = s->balance_drift = s->word2284 = s->rail_time = 0;
      s->grinds_in_air = 0;
      s->gap_count = 0;
      s->rail_gap = 0;
      s->ground_pos = item_position(s);
      CRindo_DoOnGroundPhysics(s);
      break;
    case STATE_AIR:
      CRindo_DoInAirPhysics(s);
      break;
    case STATE_VERT:
      CRindo_DoOnGroundPhysics(s);
      break;
    case STATE_SHORT_AIR:
      CRindo_DoInAirPhysics(s);
      if (s->physics_state == STATE_SHORT_AIR && game_ticks() - s->short_air_time > 25)
        CRindo_StateTransition(s, STATE_AIR);
      break;
    case STATE_GRIND:
      score_rail_gap(s);
      CRindo_DoOnRailPhysics(s);
      break;
    case STATE_WALL_RIDE:
      CRindo_DoWallRidePhysics(s);
      break;
    case STATE_STOPPED:
      CRindo_DoOnGroundPhysics(s);
      // The ground handler still runs for a stopped skater, and its movement is undone here.
      item_position(s) = s->pos_before;
      break;
    case STATE_HAND_PLANT:
      CRindo_DoHandPlantPhysics(s);
      break;
    default:
      break;
  }
}

// The line from just behind the start of the frame to the position: command points on it fire.
void cast_movement_line(CRindo* s) {
  const CVector d = item_position(s) - s->pos_before;
  if (d == CVector{0, 0, 0}) return;
  LastMovement = d;
  CVector u{};
  Utils_CalcUnit(u, d);
  SLineInfo line{};
  // Starting 16 units back makes the lines of two frames overlap, so a command point right at the
  // joint is not passed over.
  line.start = s->pos_before - u * 16;
  line.end = item_position(s);
  at::M3dColij_InitLineInfo(&line);
  line.fire_triggers = 1;
  const u8 player = player_number(s);
  Trig_ResetCPCollisionFlags(player);
  ActiveSkater = s;
  at::M3dZone_LineToItemNotSCached(&line, 1);
  Trig_ResetCPExecutedFlags(player);
  ActiveSkater = nullptr;
}

void limit_speed(CRindo* s) {
  CVector& v = s->velocity;
  s32 now = speed(s);
  const s32 max = rindo_attribute_speed(s, 50);
  // Scaling by whole units keeps the products small: with a limit of 100 units at a speed of 125,
  // a component of 409600 becomes 409600 * 100 / 125 = 327680.
  if (now > max) {
    const s32 whole = now >> 12;
    v = {mips_div(mips_mul(max >> 12, v.x), whole), mips_div(mips_mul(max >> 12, v.y), whole),
         mips_div(mips_mul(max >> 12, v.z), whole)};
  }
  if (rindo_auto_kick(s) || now >= 0x10000) return;
  for (s32* c : {&v.x, &v.y, &v.z}) {
    *c -= *c / 32;
    if (now < 0x2000) {
      *c -= *c / 4;
      // Integer division stops shrinking small values, 3 / 4 being 0, so the last remnant is set
      // to zero.
      if (*c > -16 && *c < 16) *c = 0;
    }
  }
}

}  // namespace

// The input handlers run on the state left by the last frame; then the start of the frame is
// recorded, the state handler moves the skater, and the acceleration gathered on the way goes into
// the velocity at the end.
void CRindo_DoPhysics(CRindo* self) {
  WorldUp = {0, -ONE, 0};
  self->gravity = {0, 13000, 0};
  CRindo_CopyTrickSet(self);
  count_timers(self);
  keep_up_hold(self);
  self->start_velocity = self->velocity;
  M3dColij_PhysicsQuery = 1;
  M3dColij_InAirQuery = 0;
  CRindo_Trick_PlayerInit(self, 0);
  if (GameMode != GAMEMODE_FREE_SKATE && game_ticks() > self->run_end_time && !RunOver) {
    if (competition_run()) play(160);
    at::Game_Over();
  }
  spin_board(self);

  CRindo_FRUVectorsFromRotMatrix(self);
  CRindo_HandleSpin(self);
  if (self->physics_state != STATE_AIR) self->last_car = nullptr;
  self->acceleration = {0, 0, 0};
  CRindo_HandleKick(self);
  CRindo_HandleJump(self);
  if ((self->anim == 35 || self->anim == 36) && self->finished && self->physics_state != STATE_WALL_RIDE)
    run_anim(self, self->physics_state == STATE_GROUND ? 0 : 14);
  CRindo_HandleTricksNew(self);
  stop_or_brake(self);
  if ((self->anim == 11 || self->anim == 12) && self->finished) {
    if (self->crouched) CRindo_Debug_RunAnim3(self, 8, 19, 26, 19);
    else CRindo_Debug_RunAnim(self, 0);
  }

  self->prev_state = self->physics_state;
  self->start_matrix = self->matrix;
  // Takes the old pos_before, so it must precede the next line. The contact lines and a stopped
  // skater's position depend on pos_before being the place where this frame began.
  self->prev_start_pos = self->pos_before;
  self->pos_before = item_position(self);
  CRindo_HandleContinuousSounds(self);
  if (self->crouched) self->push_speed = rindo_attribute_speed(self, 22);
  if (self->boost_frames > 0) {
    self->acceleration += unit_along_velocity(self);
    --self->boost_frames;
  }
  self->over_speed = self->cruise_speed < speed(self);
  decay_speeds(self);
  // Comes before safe_pos is saved, so the fallback in UberFrig is a position that went through
  // this check in an earlier call.
  UberFrig(self, &item_position(self));
  self->safe_pos = item_position(self);
  if (!self->bailing) CRindo_BoardOn(self);
  if (self->physics_state != STATE_HAND_PLANT) CRindo_HandleStickToRail(self);
  if (self->bailing && self->anim == 46) {
    // The cast turns a negative row into a large number, so one comparison catches both ends and
    // uses row 0.
    const u32 slot = static_cast<u32>(self->roster_row) < ROSTER_ROWS ? static_cast<u32>(self->roster_row) : 0;
    if (self->frame == BailBloodFrames[slot]) CRindo_BloodSplat(self, 0, 50);
  }

  ++self->rail_time;
  run_state(self);
  if (self->bailing) CRindo_BailStep(self);
  CRindo_CollideWithOtherSkater(self);
  if (SkaterPhysicsRan == 0) SkaterPhysicsRan = 1;
  cast_movement_line(self);
  const s32 state = self->physics_state;
  if (state >= STATE_AIR && state <= STATE_SHORT_AIR) {
    if (self->air_time == 0) self->air_time = game_ticks();
  } else {
    self->air_time = 0;
  }
  self->velocity += (self->acceleration * FrameScale) >> 8;
  limit_speed(self);
}

void CRindo_StateTransition(CRindo* self, s32 state) {
  const s32 old = self->physics_state;
  if (old == STATE_GRIND && state == STATE_AIR) {
    // Taps made on the rail must not complete a special after it.
    self->tap_before_press = self->tap_before_release = 0;
    self->tap_prev_press = self->tap_prev_release = 0;
    self->tap_latest_press = self->tap_latest_release = 0;
    self->tap_armed = 0;
    ++self->air_entries;
  } else if (old != state && ((old != STATE_VERT && state == STATE_AIR) || (old != STATE_AIR && state == STATE_VERT))) {
    // Passing between the air and the vertical state counts as the same flight.
    ++self->air_entries;
  }
  if (state == STATE_VERT && old != STATE_VERT) {
    const CVector& f = self->forward;
    self->slope_push = {-fixmul(f.x, 13000), fixmul(f.y, 13000), -fixmul(f.z, 13000)};
  } else if (old == STATE_WALL_RIDE && state == STATE_AIR) {
    CRindo_Trick_Trick(self, 64, "WALL RIDE", 500, 0);
    const CVector up = self->up, right = self->right;
    // Rolls the axes a quarter turn about forward. wall_ride swaps its animation in switch stance,
    // and this comparison undoes the swap, leaving just the side the wall was on.
    if ((self->anim == 35) != switch_stance(self)) {
      self->right = up;
      self->up = -right;
    } else {
      self->right = -up;
      self->up = right;
    }
  }
  CRindo_RotMatrixFromFRUVectors(self);
  self->physics_state = state;
}

// Ground anywhere within 8000 units below is enough. Otherwise the skater may have slipped
// through, and a face found between 300 above and 100 below puts it 30 units over the surface;
// failing that, the last safe position is restored.
void UberFrig(CRindo* self, CVector* position) {
  if (self->grinding) return;
  SLineInfo line{};
  if (query(line, *position, *position + CVector{0, 8000 << 12, 0})) {
    CRindo_CalculateDynamicLighting(self, line.hit_face, line.hit_item);
    return;
  }
  if (query(line, *position - CVector{0, 300 << 12, 0}, *position + CVector{0, 100 << 12, 0})) {
    *position = line.hit_point - CVector{0, 30 << 12, 0};
    self->pos_before = *position;
    return;
  }
  *position = self->pos_before = self->safe_pos;
  const s32 vz = self->velocity.z;
  self->velocity.x = -vz / 2;
  self->velocity.z = -vz / 4;
}

void CRindo_CollideWithOtherSkater(CRindo* self) {
  CRindo* other = self->partner;
  if (!other || self->bailing || other->bailing) return;
  CVector apart = item_position(other) - item_position(self);
  if (CVector_Length(&apart) >= 60) return;
  const CVector n = normalised(item_position(other) - self->pos_before);
  const s32 a = dot_fixed(self->velocity, n), b = dot_fixed(other->velocity, n);
  CRindo* bails = nullptr;
  // a and b are the speeds along the line to the other skater. Running into someone from behind
  // fells the one in front, head-on the slower one falls (the other on a tie), and skaters moving
  // apart are left alone.
  if (a <= 0 && b <= 0) bails = self;
  else if (a > 0 && b <= 0) bails = CVector_Length(&self->velocity) < CVector_Length(&other->velocity) ? self : other;
  else if (a > 0 && b > 0) bails = other;
  if (bails) CRindo_Bail(bails, 0, 0);
}
