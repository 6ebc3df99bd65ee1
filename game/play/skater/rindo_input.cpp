// The skater's input handlers, run every physics frame before the state handler: steering on the
// ground and turning, button spins and pitch in the air with the lean animations; pushing; and
// the crouch, charge and release of a jump (ollie, nollie, fast plant) with the landing's upkeep.
#include "game/engine/utils/utils.h"
#include "game/play/panel/panel.h"
#include "game/play/skater/rindo_internal.h"

using namespace rindo;

namespace {

// Turns pad and stick state into a steering rate, pushes and jumps, through three handlers that
// share the skater's animation, crouch flag and acceleration. CRindo_HandleSpin serves queued half
// turns first and otherwise picks limits by state, moves the rate within them and poses the lean
// from it. CRindo_HandleKick cycles the kick animations and pushes on chosen frames.
// CRindo_HandleJump settles animation and landing, then charges while the button is held and jumps
// on release. Angles count 4096 to a full turn, and rates carry 12 more fraction bits.
constexpr s32 kHalfTurn = 2048;

// Values are written for a FrameScale of 256: 150 stays 150 there and becomes 75 at 128.
s32 scaled(s32 v) { return mips_div(mips_mul(v, FrameScale), 256); }

// Clears the press as it reads it, so one press queues one half turn.
bool take_press(CRindo* s, int b) {
  SButton& button = s->control->button[b];
  if (!button.pressed) return false;
  button.pressed = 0;
  return true;
}

// Button spins in the air: true while half turns are queued (nothing else steers then).
bool button_spin(CRindo* s) {
  if (s->physics_state != STATE_AIR && s->physics_state != STATE_VERT) {
    s->spin_queue = 0;
    return false;
  }
  if (!s->spins_locked) {
    if (take_press(s, PAD_TAP_SPIN_LEFT)) {
      // The sign of the queue is the direction and its size the half turns left. A press the other
      // way drops what was queued: from 2, a left press gives -1.
      if (s->spin_queue > 0) s->spin_queue = 0;
      --s->spin_queue;
    }
    if (take_press(s, PAD_TAP_SPIN_RIGHT)) {
      if (s->spin_queue < 0) s->spin_queue = 0;
      ++s->spin_queue;
    }
  }
  if (s->spin_queue != 0) {
    const s32 step = scaled(s->spin_queue > 0 ? 150 : -150);
    CRindo_RotateHeadingAndVelocity(s, step, 0, 0);
    s->spin_angle = mips_add(s->spin_angle, step);
    const bool done = s->spin_queue > 0 ? s->spin_angle >= kHalfTurn : s->spin_angle <= -kHalfTurn;
    if (done) {
      // The overshoot is carried into the next half turn: at 150 a step, 14 steps reach 2100 and
      // leave 52. This must come before the queue is changed, because both lines test its sign.
      s->spin_angle += s->spin_queue > 0 ? -kHalfTurn : kHalfTurn;
      s->spin_queue += s->spin_queue > 0 ? -1 : 1;
      if (!s->half_turns_uncounted) ++s->half_turns;
    }
  }
  if (s->spin_queue == 0) return false;
  s->steer_rate = 0;
  return true;
}

// The limits for one call: step is how much the rate may change, max its bound either way.
struct Steering {
  s32 step, max;
  bool left, right;
};

Steering ground_steering(CRindo* s) {
  // Cleared on the ground so that a direction already held at take-off steers at once in the air.
  s->air_turn_release = 0;
  const u8 setting = s->attributes ? s->attributes[4] : 0;
  Steering st{scaled(setting == 1 ? 0x2800 : setting == 3 ? 0x3E00 : 0x7800), 0x2D000, held(s, PAD_LEFT),
              held(s, PAD_RIGHT)};
  if (s->stick_y > 30 || held(s, PAD_DOWN)) {
    s->braking = 1;
    const s32 units = speed(s) / ONE;
    // Dividing the velocity by its own length in units leaves a vector about one unit long, so
    // braking is equally strong at any speed. The test avoids dividing by 0 below one unit.
    if (units != 0) s->acceleration -= s->velocity / units;
    st.step *= 2;
    st.max = 0x5A000;
  }
  return st;
}

Steering air_steering(CRindo* s) {
  const bool b4 = held(s, PAD_SPIN_LEFT), b6 = held(s, PAD_SPIN_RIGHT);
  Steering st{scaled(b4 || b6 ? 0x64000 : 0xA000), 0xA0000, held(s, PAD_LEFT) || b4, held(s, PAD_RIGHT) || b6};
  s->braking = 0;
  if (!st.left && !st.right) {
    s->air_turn_release = game_ticks();
  } else if (game_ticks() - s->air_turn_release < 8) {
    st.left = !s->spins_locked && b4;
    st.right = !s->spins_locked && b6;
  }
  // Rotation in the air stops at once here, where on the ground the rate fades out.
  if ((s->spins_locked || (!st.left && !st.right)) && s->stick_x == 0) {
    s->steer_rate = 0;
    st.left = st.right = false;
  }
  return st;
}

s32 steer_rate(CRindo* s, const Steering& st) {
  s32 r = s->steer_rate;
  if (st.left || st.right || s->stick_x == 0) {
    if (st.left) {
      r -= st.step;
      if (r < -st.max) r = -st.max;
      s->steering = 1;
    } else if (st.right) {
      r += st.step;
      if (r > st.max) r = st.max;
      s->steering = 1;
    } else {
      // With no input the rate loses a quarter each call, or half while braking, and becomes 0
      // once it is under about half an angle unit, so it doesn't linger near zero.
      r -= s->braking ? r / 2 : r / 4;
      if (((r + 0x800) >> 12) == 0) r = 0;
    }
    return r;
  }
  // The stick sets a target and the step grows with the distance to it. With stick_x 64, max
  // 0x2D000 and step 0x7800, the target is 0x16800; from 0 the first call gives 0xF000 and the
  // second is clamped to the target.
  s32 target = mips_div(mips_mul(s->stick_x, st.max), 128);
  if (target > st.max) target = st.max;
  if (target < -st.max) target = -st.max;
  const s32 half = st.max >> 13;
  if (target > r) {
    r = mips_div(mips_mul((target - r) >> 12, st.step), half) + st.step + r;
    if (r > target) r = target;
  } else if (target < r) {
    r = mips_div(mips_mul((r - target) >> 12, st.step), -half) + (r - st.step);
    if (r < target) r = target;
  }
  s->steering = 1;
  return r;
}

// Start and end frame are the same, so the animation stands still as a pose chosen by the
// steering.
void hold_lean(CRindo* s, u32 anim, s32 frame) {
  s->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim2(s, anim, frame, frame);
}

// Only animations 0 and 6 to 10 may be replaced, so a lean never cuts into a kick or a landing.
// The frame follows the rate: upright, half of max aims for frame 11 of 22. The stance bit swaps
// the two sides.
void lean(CRindo* s, s32 r, s32 max) {
  const u32 anim = s->anim;
  if (anim != 0 && (anim < 6 || anim > 10)) return;
  if (r == 0) {
    if (anim == 6 || anim == 7) run_anim(s, 0);
    else if (anim == 9 || anim == 10) CRindo_Debug_RunAnim3(s, 8, 19, 26, 19);
    return;
  }
  const s32 size = mips_abs(r);
  if (!s->crouched) {
    u32 want = r < 0 ? 6 : 7;
    if (switch_stance(s)) want = want == 6 ? 7 : 6;
    s32 target = size * 22 / max;
    if (target > 22) target = 22;
    s32 frame = s->frame;
    if (anim != want) {
      frame = 0;
      if (switch_stance(s) && want == 6) frame += target > 0 ? 1 : 0;
    }
    hold_lean(s, want, InterpolateFrame(frame, target));
    return;
  }
  u32 want = r < 0 ? 9 : 10;
  if (switch_stance(s)) want = want == 9 ? 10 : 9;
  const s32 top = want == 9 ? 15 : 12;
  s32 target = size * top / max;
  if (target > top) target = top;
  s32 frame = 0;
  if (anim == want) frame = InterpolateFrame(s->frame, target);
  else if (anim == 6 || anim == 7) frame = target;
  hold_lean(s, want, frame);
}

// ---- the jump ----------------------------------------------------------------------------------

s32 charge_cap(const CRindo* s) { return 15 - (rindo_attribute(s, 0) + rindo_attribute(s, 2)) / 2; }

void crouch_loop(CRindo* s) { CRindo_Debug_RunAnim3(s, 8, 19, 26, 19); }

// The first part answers a change of the crouch flag at once; the switch waits until an animation
// has finished. It reads s->anim afresh, as the calls above may have changed it.
void keep_anim(CRindo* s) {
  const u32 anim = s->anim;
  if (!s->crouched) {
    if (anim == 8) {
      if (s->next_target >= 0) CRindo_Debug_RunAnim2(s, 8, 19, 0);
      else if (s->frame == 0) CRindo_Debug_RunAnim(s, 0);
    }
  } else if (anim == 0) {
    CRindo_Debug_RunAnim3(s, 8, 0, 26, 19);
  }
  if (!s->finished) return;
  switch (s->anim) {
    case 0:
    case 5:
    case 25:
      if (s->crouched) crouch_loop(s);
      else CRindo_Debug_RunAnim(s, 0);
      break;
    case 4:
    case 13:
      if (!s->crouched) CRindo_Debug_RunAnim(s, 14);
      break;
    case 8:
      if (s->frame == 0) CRindo_Debug_RunAnim(s, 0);
      break;
    case 14:
      CRindo_Debug_RunAnim(s, 14);
      break;
    case 34:
      if (s->crouched) crouch_loop(s);
      else CRindo_Debug_RunAnim2(s, 8, 19, 0);
      break;
    default:
      break;
  }
}

void landed(CRindo* s) {
  // Clearing tricks_allowed makes this run once per landing; a jump or leaving the ground sets it
  // again.
  if (!(s->tricks_allowed && s->prev_state != STATE_GROUND && s->physics_state == STATE_GROUND)) return;
  s->tricks_allowed = 0;
  s->launch_jump = 0;
  if (!s->bailing) {
    switch (s->terrain) {
      case 6:
        break;
      case 2:
        play(38 + Redbook_Rnd(2));
        break;
      case 10:
      case 12:
        play(35);
        break;
      default:
        play(5);
        break;
    }
    CRindo_Vibrate(s, 2, 1, 255);
    if (s->crouched) CRindo_Debug_RunAnim1(s, 25, 3);
    else CRindo_Debug_RunAnim1(s, 5, 0);
    CRindo_HandleBailOnLanding(s, 0);
    // Tested again because the landing check just above may have started a bail, and then neither
    // the boost nor the trick landing is given.
    if (!s->bailing) {
      const s32 total = Panel_SumTrickScores(&s->panel);
      // One boost frame per 100 points, at most 20: 750 points give 7.
      const s32 boost = total >= 2100 ? 20 : total / 100;
      s->decay_timer[0] = s->decay_timer[1] = 30;
      s->boost_frames += boost;
      CRindo_Trick_Land(s);
    }
  }
  s->in_trick = 0;
}

void jump_off_rail(CRindo* s) {
  s->rail_jump_cooldown = 5;
  s->grinding = 0;
  s->rail_offered = 0;
  s->in_trick = 0;
  s->forward = s->rail_direction;
  CRindo_AlignHeadingOnRail(s);
  const CVector& d = s->rail_direction;
  const s32 along = dot_fixed(d, s->velocity);
  // Keeps only the speed along the rail. The 200-unit turn, about 18 degrees, has to come after,
  // or this projection would remove its sideways part.
  s->velocity = {fixmul(d.x, along), fixmul(d.y, along), fixmul(d.z, along)};
  if (held(s, PAD_RIGHT)) CRindo_RotateHeadingAndVelocity(s, 200, 1, 0);
  else if (held(s, PAD_LEFT)) CRindo_RotateHeadingAndVelocity(s, -200, 1, 0);
}

// The upward impulse of a jump (negative: up).
s32 impulse(const CRindo* s, s32 charge) {
  const s32 up_y = s->up.y;
  const s32 x = up_y > -2500 && up_y < 2500 ? rindo_attribute(s, 2) : rindo_attribute(s, 0);
  const s32 h = (10 - x) / 2, t = (10 - x) / 3;
  // Attributes averaging 15 make the divisor 0: the charge then adds nothing.
  const s32 divisor = (rindo_attribute(s, 0) + rindo_attribute(s, 2)) / 2 - 15;
  const s32 charged = divisor == 0 ? 0 : mips_div(mips_mul((14 - h + t) * 1024, charge), divisor);
  return charged - (32 - h) * 1024;
}

void start_air_trick(CRindo* s) {
  const u32 pending = s->pending_trick;
  // A pending trick is left in charge of the animation unless bits 12 to 15 of its number hold 1.
  if (pending != 0 && ((pending >> 12) & 15) != 1) return;
  s->rate = ANIM_SPEED_1;
  const s32 now = game_ticks();
  if (s->wall_jump || s->tap_latest_dir != 1 || now - s->tap_latest_press > 19) {
    CRindo_Trick_StartSequence(s);
    CRindo_Debug_RunAnim(s, 4);
    return;
  }
  s->spin_queue = s->spin_angle = s->half_turns = 0;
  // The double tap is judged before the sequence starts: starting it clears the earlier tap.
  const bool fast_plant = s->tap_prev_dir == 1 && now - s->tap_prev_press < 35;
  CRindo_Trick_StartSequence(s);
  if (fast_plant) {
    CRindo_Trick_Trick(s, 65, "FASTPLANT", 250, 0);
    s->velocity.y -= 0x5000;
    CRindo_Debug_RunAnim1(s, 45, 16);
  } else {
    CRindo_Trick_Trick(s, 75, "NOLLIE", 200, 0);
    CRindo_Debug_RunAnim(s, 13);
  }
  s->scored = 1;
}

void jump(CRindo* s) {
  const s32 state = s->physics_state;
  // Once RunOver is 1 a jump is dropped, except from a grind or a wall ride, which still need one
  // to get off.
  if (RunOver == 1 && state != STATE_GRIND && state != STATE_WALL_RIDE) {
    s->jump_charging = 0;
    CRindo_Debug_RunAnim(s, 0);
    s->jump_charge = 0;
    return;
  }
  s->jump_charging = 0;
  s->tricks_allowed = 1;
  s->last_charge = s->jump_charge;
  // Taken before jump_off_rail, which cuts the velocity down to its part along the rail.
  s->jump_speed = speed(s);
  if (s->grinding) jump_off_rail(s);
  s->rate = ANIM_SPEED_1;
  s->launch_jump = s->surface_launch;
  s->wall_jump = state == STATE_WALL_RIDE;
  if (state == STATE_WALL_RIDE) {
    // A wall jump always counts as fully charged. This must be set before impulse reads it, and it
    // also keeps such jumps out of short_jumps.
    s->jump_charge = charge_cap(s);
    s->acceleration += vec(s->physics_normal) * 2;
    s->velocity.y -= 0xF000;
  }
  play(state == STATE_GRIND && s->grind_kind == 0 && s->rail_sound == 1 ? 16 : 6);
  s->velocity.y += 3 * impulse(s, s->jump_charge);
  ++s->jumps;
  if (s->jump_charge < charge_cap(s)) ++s->short_jumps;
  s->spin_angle = s->half_turns = 0;
  if (state != STATE_VERT) {
    if (state == STATE_GROUND && s->launch_jump) {
      CRindo_StateTransition(s, STATE_SHORT_AIR);
      s->short_air_time = game_ticks();
    } else {
      CRindo_StateTransition(s, STATE_AIR);
    }
  }
  start_air_trick(s);
  s->jump_time = game_ticks();
}

// Runs every frame the button is up, so it jumps only if a charge was begun. A charge begun on a
// surface still counts for up to 20 ticks after air_time.
void release(CRindo* s) {
  s->pause_time = 0;
  s->crouched = 0;
  const bool early = s->air_time == 0 || game_ticks() - s->air_time < 21;
  if (early && s->jump_charging) {
    jump(s);
    s->jump_charge = 0;
    return;
  }
  s->jump_charging = 0;
  s->jump_charge = 0;
}

void charge(CRindo* s) {
  // The cap is 15 less the average of the two attributes, so better skaters charge faster: two 10s
  // need 5 calls, two 6s need 9.
  const s32 cap = charge_cap(s);
  if (++s->jump_charge > cap) s->jump_charge = cap;
  switch (s->physics_state) {
    case STATE_GROUND:
      if (s->pause_time) return;
      s->jump_charging = 1;
      // While turning hard the steering is kept, and lean moves to the crouched pose by itself
      // once crouched is set.
      if (!s->crouched && mips_abs(s->steer_rate) < 0xA000) {
        s->steer_rate = 0;
        s->rate = ANIM_SPEED_1;
        CRindo_Debug_RunAnim3(s, 8, 0, 26, 19);
      }
      s->crouched = 1;
      break;
    case STATE_GRIND:
    case STATE_WALL_RIDE:
      if (s->pause_time) return;
      s->jump_charging = 1;
      s->crouched = 1;
      break;
    default:
      if (!s->pause_time) s->crouched = 1;
      break;
  }
}

// ---- the kick ----------------------------------------------------------------------------------

bool kick_anim(const CRindo* s) { return s->anim == 0 || (s->anim >= 5 && s->anim <= 7); }

void start_kick(CRindo* s, s32 add) {
  s->push_speed = rindo_attribute_speed(s, add);
  s->kick_cooldown = 20;
  s->rate = 0x14000;
  s->kick_sound_due = 1;
  CRindo_Debug_RunAnim1(s, 1, 0);
}

// Assigns the acceleration instead of adding to it, so a repeated push in one frame doesn't
// double, and whatever was gathered earlier, such as braking, is replaced. The minus sign is there
// because forward points backwards.
void push(CRindo* s, s32 k) { s->acceleration = -s->forward * k; }

bool pushing_frames(const CRindo* s) {
  return s->frame >= 11 && s->frame <= 15 && speed(s) < s->push_speed && s->physics_state != STATE_VERT;
}

}  // namespace

void CRindo_HandleSpin(CRindo* self) {
  if (button_spin(self)) return;
  self->steering = 0;
  const Steering st = self->physics_state == STATE_GROUND ? ground_steering(self) : air_steering(self);
  const s32 r = steer_rate(self, st);
  self->steer_rate = self->steer_copy = r;
  lean(self, r, st.max);
  self->pitch_rate = 0;
  if (self->physics_state == STATE_AIR && !held(self, PAD_FLIP) && !held(self, PAD_GRAB)) {
    if (up_held(self)) self->pitch_rate = -scaled(20);
    else if (down_held(self)) self->pitch_rate = scaled(20);
  }
}

void CRindo_HandleKick(CRindo* self) {
  if (self->physics_state != STATE_GROUND) return;
  if (self->anim == 1 && self->finished) run_anim(self, 3, 0x14000);
  else if (self->anim == 3 && self->finished) run_anim(self, 0);
  if (self->kick_cooldown > 0) --self->kick_cooldown;
  CVector v = self->velocity;
  ProjectCVectorToPlane(&v, self->physics_normal);
  // Negative when the skater moves against the slope push, that is uphill.
  const s32 u = dot_fixed(self->slope_push, v);
  const bool auto_kick = rindo_auto_kick(self) != 0;
  const bool kick_held = held(self, PAD_FLIP);
  const s32 k = kick_held ? 8 : 4;
  if ((kick_held || auto_kick) && !(self->braking && self->steering)) {
    if (self->kick_cooldown == 0) {
      if ((u < -1228 || speed(self) <= self->push_speed / 2) && !self->crouched && kick_anim(self)) start_kick(self, 17);
      else self->kick_cooldown = 20;
    }
    if (self->anim == 3) {
      if (self->frame >= 11 && self->kick_sound_due) {
        play(34);
        self->kick_sound = 34;
        self->kick_sound_due = 0;
      }
      if (pushing_frames(self)) push(self, k);
    } else if (self->kick_cooldown >= 11 && self->kick_cooldown <= 15 && speed(self) < self->push_speed &&
               self->physics_state != STATE_VERT) {
      push(self, 4);
    }
    // Off an uphill, holding the button starts a kick whatever the cooldown. kick_anim is false
    // during animations 1 and 3, so a running kick isn't restarted.
    if (!auto_kick && kick_held && u > -1229 && !self->crouched && kick_anim(self)) start_kick(self, 22);
  }
  if (self->anim == 3 && pushing_frames(self)) push(self, k);
}

void CRindo_HandleJump(CRindo* self) {
  if (self->bailing) return;
  keep_anim(self);
  // Must precede release: a jump would change the state from STATE_GROUND first, and the landing
  // would go unnoticed.
  landed(self);
  if (!held(self, PAD_OLLIE)) release(self);
  else charge(self);
}
