// Bails: the start of a bail (the combo lost, the board off, the fall animation and the voice),
// the sub-states that play the fall, slide and get-up while braking the skater, the landing,
// steep-surface and upside-down tests that start one, the blood sparks and the grunt.
#include <cstdlib>
#include <initializer_list>

#include "game/engine/heap/heap.h"
#include "game/engine/utils/utils.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/rindo_internal.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"

using namespace rindo;

namespace {

// Runs a skater's bail as a state machine over bail_substate. CRindo_Bail starts it: it drops the
// trick, jump and grind state, takes the board off and picks a fall by speed. The landing,
// perpendicular and air-contact tests call it, and the last two may then replace its animation and
// sub-state, so those changes must come after the call. CRindo_BailStep advances the state by
// animation frame and the finished flag, braking on the ground, until BAIL_GET_UP clears bailing
// and puts the board back on.
enum : s32 {
  BAIL_FAST_FALL = 1, BAIL_SLIDE = 2, BAIL_SLIDING = 3, BAIL_GET_UP = 4, BAIL_SIDE_IMPACT = 5, BAIL_SLOW_FALL = 6,
  BAIL_LYING = 7, BAIL_HEAD_FIRST = 9,
};
constexpr s32 kFallAnim = 54, kSideAnim = 46, kLieAnim = 55, kHeadFirstAnim = 56;
constexpr s32 kSparksMax = 200;
constexpr u32 kSparkHeapFree = 10000;
constexpr s32 kTurnMargin = 300;

// The second voice set: special bases 0x9000 and 0xB000.
bool second_voice(const CRindo* s) {
  return (roster_row(s->roster_row).special_trick_base & ~0x2000) == 0x9000;
}

bool on_ground(const CRindo* s) { return s->physics_state == STATE_GROUND; }
bool finished_on_ground(const CRindo* s) { return s->finished && on_ground(s); }

// velocity -= (velocity >> shift) x scale / 256, on the ground only.
void brake(CRindo* s, s32 shift) {
  if (!on_ground(s)) return;
  // At FrameScale 256, shift 2 takes off a quarter and shift 5 a thirty-second: 6400 with shift 5
  // loses 200. A positive speed below 32 loses nothing at shift 5, so braking alone does not bring
  // the skater to rest; the later sub-states zero the velocity.
  for (s32* c : {&s->velocity.x, &s->velocity.y, &s->velocity.z}) *c -= mips_mul(*c >> shift, FrameScale) / 256;
}

// From frame 15 on the ground: the impact once, then braking from frame 16.
void fall(CRindo* s) {
  // bail_impact keeps this to once per bail. A touchdown after frame 15 gets both brakes in the
  // same call, the strong one here and the light one below.
  if (s->frame >= 15 && on_ground(s) && !s->bail_impact) {
    CRindo_Vibrate(s, 4, 1, 255);
    play(38);
    CRindo_BloodSplat(s, 0, 50);
    brake(s, 2);
    s->bail_impact = 1;
  }
  if (s->frame >= 16) brake(s, 5);
}

void land_bail(CRindo* s) {
  CRindo_Bail(s, 0, 0);
  ++s->landings_bailed;
}

}  // namespace

bool rindo_off_turn(const CRindo* self) {
  const s32 a = self->board_spin_angle & 4095;
  // True while the board is more than 300 short of a full turn of 4096, seen in its direction of
  // spin. Spinning forward, 3700 is off and 3900 is not; spinning backward, 400 is off and 200 is
  // not.
  return self->board_spin_rate < 0 ? a > kTurnMargin : a < 4096 - kTurnMargin;
}

void CRindo_Bail(CRindo* self, s32 kind, s32 limit) {
  (void)limit;
  self->bail_kind = kind;
  self->board_spin_angle = 0;
  ++self->bails;
  CRindo_Trick_Bail(self);
  self->bail_impact = 0;
  self->bailing = 1;
  self->jump_charging = self->jump_charge = 0;
  CRindo_ResetTrickBuffers(self);
  self->in_trick = 0;
  self->rail_offered = 0;
  CRindo_StateTransition(self, STATE_AIR);
  CRindo_BoardOff(self);
  self->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim2(self, kFallAnim, 0, 29);
  // Measured before the caller changes the velocity; a caller that wants another fall overwrites
  // the sub-state afterwards.
  self->bail_substate = speed(self) <= BAIL_SLOW_SPEED ? BAIL_SLOW_FALL : BAIL_FAST_FALL;
  CRindo_FlipToVelocity(self);
  if (second_voice(self)) {
    play(8);
    play(2);
  } else {
    play(Redbook_Rnd(2) == 0 ? 10 : 9);
  }
  self->grinding = 0;
}

void CRindo_BailStep(CRindo* self) {
  CRindo* s = self;
  s->acceleration.x = s->acceleration.z = 0;
  s->jump_charging = 0;
  s->tricks_allowed = 0;
  // Negative y is upward, so the body may fall but not rise.
  if ((s->bail_kind == 0 || s->physics_state == STATE_VERT) && s->velocity.y < 0) s->velocity.y = 0;
  switch (s->bail_substate) {
    case BAIL_FAST_FALL:
      fall(s);
      if (finished_on_ground(s)) s->bail_substate = s->anim == kSideAnim ? BAIL_GET_UP : BAIL_SLIDE;
      break;
    case BAIL_SLIDE:
      brake(s, 5);
      s->rate = ANIM_SPEED_1;
      CRindo_Debug_RunAnim1(s, kFallAnim, 30);
      s->bail_substate = BAIL_SLIDING;
      break;
    case BAIL_SLIDING:
      if (s->frame >= 51) brake(s, 2);
      // Before frame 51 the end of the animation counts only on the ground; from then on it counts
      // in the air too. The side impact and head-first states follow the same pattern from frames
      // 26 and 29.
      if (s->frame < 51 ? finished_on_ground(s) : s->finished) s->bail_substate = BAIL_GET_UP;
      break;
    case BAIL_GET_UP:
      if (on_ground(s)) s->velocity = {0, 0, 0};
      // Repeats on each step past frame 111 and once more at the end, so CRindo_BoardOn has to
      // bear repeated calls.
      if (s->frame > 111) CRindo_BoardOn(s);
      if (s->finished) {
        s->kick_cooldown = 4;
        s->rate = ANIM_SPEED_1;
        if (s->crouched && held(s, PAD_FLIP)) {
          CRindo_Debug_RunAnim3(s, 8, 0, 26, 19);
        } else {
          s->crouched = 0;
          CRindo_Debug_RunAnim(s, 0);
        }
        // From here on the landing and air-contact tests apply again; both return early while
        // bailing is set.
        s->bailing = 0;
        s->velocity = {0, 0, 0};
        CRindo_BoardOn(s);
      }
      break;
    case BAIL_SIDE_IMPACT:
      if (s->frame >= 26) brake(s, 2);
      if (s->frame < 26 ? finished_on_ground(s) : s->finished) s->bail_substate = BAIL_GET_UP;
      break;
    case BAIL_SLOW_FALL:
      fall(s);
      if (finished_on_ground(s)) {
        if (s->anim == kSideAnim) {
          s->bail_substate = BAIL_GET_UP;
        } else {
          CRindo_Debug_RunAnim(s, kLieAnim);
          s->bail_substate = BAIL_LYING;
        }
      }
      break;
    case BAIL_LYING:
      if (on_ground(s)) s->velocity = {0, 0, 0};
      if (s->finished) {
        CRindo_Debug_RunAnim1(s, kFallAnim, 99);
        s->bail_substate = BAIL_GET_UP;
      }
      break;
    case BAIL_HEAD_FIRST:
      if (s->frame >= 29) brake(s, 2);
      if (s->frame < 29 ? finished_on_ground(s) : s->finished) {
        CRindo_Debug_RunAnim1(s, kSideAnim, 36);
        s->bail_substate = BAIL_GET_UP;
      }
      break;
    default:
      break;
  }
}

void CRindo_HandleBailOnLanding(CRindo* self, s32) {
  if (self->bailing || !(self->board_spins || self->in_trick)) return;
  const u32 pending = self->pending_trick;
  const bool button = ((pending & PENDING_FLIP) && held(self, PAD_FLIP)) || ((pending & PENDING_GRAB) && held(self, PAD_GRAB));
  // The spin has to be judged before land_bail, because CRindo_Bail clears board_spin_angle.
  if (self->board_spins && rindo_off_turn(self)) return land_bail(self);
  // With the spin in order, the skater stays up only if may_chain is set and no button of a
  // pending trick is still held.
  if (self->may_chain && !button) return;
  land_bail(self);
}

void CRindo_HandleBailPerpendicular(CRindo* self, const s16* normal) {
  CVector v = self->velocity;
  ProjectCVectorToPlane(&v, normal);
  const s32 along = speed_of(v);
  if (along <= 0x1E000) return;
  // The share of the in-plane speed that runs along forward, in 4096ths; splitting the factor into
  // 64 and a shift by 6 keeps the product smaller. With along 131072 and a dot product of 32768 it
  // is 1024, a quarter. The bail needs less than 1638, about 0.4, in either direction, meaning the
  // skater moves mostly sideways.
  const s32 c = mips_div(mips_mul(dot_fixed(v, self->forward), 64), along >> 6);
  if (c <= -1638 || c >= 1638) return;
  CRindo_FlipToVelocity(self);
  // Must be taken before right is rebuilt below.
  const s32 r = dot_fixed(v, self->right);
  CRindo_Bail(self, 0, 0);
  ++self->perpendicular_bails;
  CVector m = self->pos_before - self->prev_start_pos;
  if (std::abs(m.x) + std::abs(m.y) + std::abs(m.z) > 0x8000) m = {m.x >> 4, m.y >> 4, m.z >> 4};
  m = normalised(m);
  self->forward = -m;
  self->up = vec(normal);
  self->right = cross_wrapped_fixed(self->forward, self->up);
  // The second cross product makes forward perpendicular to the surface normal, which the
  // direction of travel need not be.
  self->forward = cross_wrapped_fixed(self->up, self->right);
  CRindo_RotMatrixFromFRUVectors(self);
  // Switch stance mirrors the side. On the other side the fall chosen by CRindo_Bail stays.
  if ((switch_stance(self) ? -r : r) < 1) {
    self->rate = ANIM_SPEED_1;
    CRindo_Debug_RunAnim(self, kSideAnim);
    self->bail_substate = BAIL_SIDE_IMPACT;
  }
}

void CRindo_AirContactBail(CRindo* self, const s16* normal) {
  if (self->bailing || self->physics_state == STATE_VERT) return;
  // An upright skater has a strongly negative up.y and leaves here, so only a tipped body meeting
  // a surface that does not face along its up vector goes on.
  if (dot_fixed(self->up, vec(normal)) >= 2000 || self->up.y <= -2000) return;
  CRindo_Bail(self, 0, 0);
  self->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim(self, kHeadFirstAnim);
  self->bail_substate = BAIL_HEAD_FIRST;
  // Copies are needed because each axis is assigned from the other. The result is a quarter turn
  // about right, with the velocity then set along the old up vector's horizontal part.
  const CVector up = self->up, forward = self->forward;
  self->forward = -up;
  self->up = forward;
  CRindo_RotMatrixFromFRUVectors(self);
  self->velocity = {-10 * self->forward.x, 0, -10 * self->forward.z};
}

void CRindo_BloodSplat(CRindo* self, s32 hook, s32 count) {
  Video_BloodSplat(self, hook);
  if (Bit_LiveCount >= kSparksMax) return;
  Bit_SparkTrajectory = {-1024, 0, 0};
  Bit_SparkCone = hook == 1 ? CSVector{1600, 1600, 0} : CSVector{1200, 800, 0};
  Bit_SparkRGB[0] = 72, Bit_SparkRGB[1] = Bit_SparkRGB[2] = 0;
  Bit_SparkFadeRGB[0] = Bit_SparkFadeRGB[1] = Bit_SparkFadeRGB[2] = 0;
  CVector p{};
  CRindo_GetHookPosition(self, &p, hook);
  SLineInfo line{};
  // Looks from 40 units above the hook to 800 below it; without a hit the hook's own height serves
  // as the floor.
  const bool hit = query(line, p - CVector{0, 40 * ONE, 0}, p + CVector{0, 800 * ONE, 0});
  const s32 floor = (hit ? line.hit_point.y : p.y) - 4 * ONE;  // the sparks settle 4 units above it
  p.y -= 30 * ONE;
  const s32 room = kSparksMax - Bit_LiveCount;
  const s32 n = count < room ? count : room;
  Bit_CreationFlag = 0;
  Bit_SparkSemiTrans = 0;
  for (s32 i = 0; i < n; ++i) {
    // Leaves the loop rather than the method, so that the two flags below are set back.
    if (at::Mem_GetFree(1) < kSparkHeapFree) break;
    const u32 size = static_cast<u32>((i & 1) + 1);
    // The size goes into both halves of the word: even sparks get 0x10001, odd ones 0x20002.
    Bit_SparkSize = size | (size << 16);
    if (CSpark* spark = CSpark_New(&p, (i >> 2) + 14, i * 256 + 0x2800, (i & 7) + 50)) {
      spark->velocity += self->velocity;
      spark->floor = floor;
    }
  }
  Bit_CreationFlag = 1;
  Bit_SparkSemiTrans = 1;
}

void SFX_Grunt(CRindo* self) {
  if (FaceTerrain == 7) play(53);
  else if (FaceTerrain == 9) play(LevelIndex == 8 ? 137 : 40);
  // Plays in addition to a terrain sound, not instead of it.
  play(second_voice(self) ? 31 : 28 + Redbook_Rnd(3));
}

