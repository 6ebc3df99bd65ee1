// Scripted platforms: construction, the per-frame step (scale changes, script, movement towards
// the target, gravity, physics, the positional sound) and hits.
#include "game/engine/game/game.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "game/play/skater/skater.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"


// Scripted platforms are built, stepped and hit here. The constructor puts the object on
// PlatformList and starts its script; the destructor takes it off again and stops its sound. In a
// step the script runs first and may call CPlatform_MoveTo, which just stores a target and raises
// PLATFORM_MOVING. The movement helpers then turn that target into a velocity (mode 0) or an
// acceleration (modes 1 and 2), and CPlatform_DoPhysics applies it to position and angles. Arrival
// clears the flag. A bouncy platform leaves this path early for CPlatform_BouncyAI.
void CPlatform_CPlatform(void* object, const u8* data, s32 node) {
  auto* self = static_cast<CPlatform*>(object);
  CBaddy_CBaddy(self);
  self->vtable = CPlatform_vtable_addr;
  if (ObjectModelRegion) at::CItem_InitItem(self, psx_ptr<const char>(ObjectModelRegion));
  at::CBody_AttachTo(self, &PlatformList);
  self->bounce_kind = 402;
  self->flags = 0x111;
  script_start(self, data, node);
  // -1 switches off the periodic re-placing of the sound in CPlatform_AI until command 0x4508
  // stores a period.
  self->sound_period = -1;
  self->params[PLATFORM_SLOT_SPEED] = 32;
}

void CPlatform_Destructor(CPlatform* self, s32 flags) {
  self->vtable = CPlatform_vtable_addr;
  at::CBody_DeleteFrom(self, &PlatformList);
  if (self->sound_voices) at::SFX_Stop(self->sound_voices);
  at::CBaddy_Destructor(self, flags);
}
PSX_VSLOT(0x800a013c, 1, "CPlatform::~CPlatform", CPlatform_Destructor);

void CPlatform_MoveTo(CPlatform* self, const CVector& target) {
  // A repeated target returns before the flag is raised, so a platform that has already arrived
  // there is not set moving again.
  if (target.x == self->target.x && target.y == self->target.y && target.z == self->target.z) return;
  self->target = target;
  self->script_flags |= PLATFORM_MOVING;
}

s32 CPlatform_Hit(CPlatform* self, s16 damage, const CVector*, s32) {
  ++self->script_byte;
  // Hit points are compared signed, so a hit larger than what is left still destroys.
  if (self->params[PLATFORM_SLOT_DESTRUCTIBLE] && self->hit_points > 0) {
    self->hit_points = s16(self->hit_points - damage);
    if (self->hit_points <= 0) {
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self);
      Shatter_Item(self, 0, 1);
    } else {
      at::CItem_Flash(self, 3, 255, 255, 255);
    }
  }
  return 1;
}
PSX_VSLOT(0x800a013c, 6, "CPlatform::Hit", CPlatform_Hit);

namespace {

s32 step(s32 v, s32 a, s32 dead) {
  // Sums within the dead band, ends included, become 0: with dead at 0x800, 0x900 - 0x200 = 0x700
  // gives 0. From rest, an acceleration no larger than the band therefore never starts a movement.
  const s32 sum = v + a;
  return sum >= -dead && sum <= dead ? 0 : sum;
}

// The roll of a mode-1 platform eased towards `target` (wrapped), or held when it is there.
void bank_towards(CPlatform* self, s32 target) {
  const s32 left = GetDeltaAngle(self->angles[2], target);
  if (left == 0) self->angular_velocity.z = 0;
  else self->angular_acceleration.z = s16(left / 8);
}

// Modes 1 and 2 steer: turning towards the aim at a rate that grows as the target nears,
// pushed along the aim at the platform's speed; mode 1 banks into its turns.
void steer(CPlatform* self, s32 distance, s32 speed) {
  const CVector& p = item_position(self);
  CSVector aim;
  Utils_CalcAim(aim, p, self->target);
  // The quotient is 8160 / distance: 100 gives 81, while 20 gives 408 and is cut to 256. Distances
  // from 2041 to 8160 give 1 to 3 and are raised to 4; beyond that the rate is 0 and stays 0.
  s32 rate = mips_div(0x1fe0, distance);
  if (rate > 256) rate = 256;
  if (rate < -256) rate = -256;
  if (rate >= 1 && rate <= 3) rate = 4;
  if (rate <= -1 && rate >= -3) rate = -4;
  Utils_TurnTowards(item_angles(self), self->angular_velocity, self->angular_acceleration, aim, rate);
  // Pitch is put back to 0 after the turn, while the push below still follows the full aim, its
  // vertical part included.
  self->angles[0] = 0;
  Utils_GetVecFromMagDir(self->acceleration, speed, aim);
  if (self->params[PLATFORM_SLOT_MODE] != 1) return;
  s32 roll = 0;
  if (self->script_flags & PLATFORM_BANKING) {
    s32 turn = GetDeltaAngle(self->angles[1], aim.y);
    if (turn > 1024) turn = 1024;
    if (turn < -1024) turn = -1024;
    // Half the clamped turn, so the lean is at most 512, an eighth of a full turn: a turn of 600
    // gives -300.
    roll = -(turn / 2);
  }
  bank_towards(self, roll);
}

// Towards the target at the platform's speed; on it when the speed covers what is left.
void move_towards_target(CPlatform* self) {
  const u16 mode = self->params[PLATFORM_SLOT_MODE];
  CVector& p = item_position(self);
  const CVector d = {self->target.x - p.x, self->target.y - p.y, self->target.z - p.z};
  const s32 speed = self->params[PLATFORM_SLOT_SPEED];
  const s32 distance = CVector_Length(&d);
  // Snapping onto the target avoids overshooting it. Modes 0 and 1 also stop, while mode 2 keeps
  // its velocity.
  if (distance <= speed) {
    p = self->target;
    if (mode <= 1) self->velocity = {0, 0, 0};
    self->script_flags &= ~PLATFORM_MOVING;
    return;
  }
  if (mode == 0) {
    CSVector aim;
    Utils_CalcAim(aim, p, self->target);
    Utils_GetVecFromMagDir(self->velocity, speed, aim);
  } else if (mode <= 2) {
    steer(self, distance, speed);
  }
}

}  // namespace

void CPlatform_DoPhysics(CPlatform* self) {
  self->surface_normal[0] = self->surface_normal[1] = self->surface_normal[2] = 0;
  const u16 mode = self->params[PLATFORM_SLOT_MODE];
  if (mode == 1 || mode == 2) {
    // Damped by the friction shifts, small remainders dropped.
    const CFriction& friction = *reinterpret_cast<const CFriction*>(self->triple_a);
    const CFriction& spin_friction = *reinterpret_cast<const CFriction*>(self->triple_b);
    self->velocity += self->acceleration;
    self->velocity %= friction;
    CVector_KillSmall(&self->velocity);
    item_position(self) += self->velocity;
    // The angles take the spin as it stood before this step's angular acceleration, which
    // therefore shows one frame later; the position uses a velocity already accelerated and
    // damped.
    item_angles(self) += self->angular_velocity;
    CSVector_Mask(&item_angles(self));
    self->angular_velocity += self->angular_acceleration;
    self->angular_velocity %= spin_friction;
    CSVector_KillSmall(&self->angular_velocity);
    return;
  }
  if (mode != 0) return;
  s32* v = &self->velocity.x;
  const s32* a = &self->acceleration.x;
  s16* w = &self->angular_velocity.x;
  const s16* wa = &self->angular_acceleration.x;
  for (int i = 0; i < 3; ++i) {
    v[i] = step(v[i], a[i], 0x800);
    self->pos[i] += v[i];
    self->angles[i] = s16((self->angles[i] + w[i]) & 0xfff);
    w[i] = s16(step(w[i], wa[i], 1));
  }
}

void CPlatform_AI(CPlatform* self) {
  for (int i = 0; i < 3; ++i)
    if (self->scale_frames[i]) {
      --self->scale_frames[i];
      self->scale[i] = s16(self->scale[i] + self->scale_rate[i]);
    }
  self->acceleration = {0, 0, 0};
  ++self->frames;
  script_take_input(self);
  // The return skips the script, gravity and the sound, so once command 0x4309 has made a platform
  // bouncy, its script is no longer run from the next step on.
  if (self->script_flags & PLATFORM_BOUNCY) {
    CPlatform_BouncyAI(self);
    return;
  }
  script_run(self);
  if (self->script_flags & PLATFORM_MOVING) move_towards_target(self);
  else if (self->params[PLATFORM_SLOT_MODE] == 1) bank_towards(self, 0);
  // Added after the movement, since steer fills the acceleration anew and would discard it.
  if (self->gravity) {
    self->acceleration.x += GravityVector.x;
    self->acceleration.y += GravityVector.y;
    self->acceleration.z += GravityVector.z;
  }
  CPlatform_DoPhysics(self);
  // A period a script set to 0 re-places the sound at frame 0 only.
  if (self->sound_period != -1 && mips_rem(LogicSteps, self->sound_period) == 0)
    at::SFX_ModifyPos(self->sound_voices, &item_position(self), 0);
}
PSX_VSLOT(0x800a013c, 3, "CPlatform::AI", CPlatform_AI);
