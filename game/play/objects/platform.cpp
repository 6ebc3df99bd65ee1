// Scripted platforms: construction, the per-frame step (scale changes, script, movement towards
// the target, gravity, physics, the positional sound) and hits.
#include "game/engine/game/game.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/engine/utils/utils.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "game/play/skater/skater.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"

ZEPT_HOOK_DEFINE(objects_hook_shatter_item);

void CPlatform_CPlatform(void* object, const u8* data, s32 node) {
  auto* self = static_cast<CPlatform*>(object);
  CBaddy_CBaddy(self);
  self->vtable = CPlatform_vtable_addr;
  if (ObjectModelRegion) at::CItem_InitItem(self, psx_ptr<const char>(ObjectModelRegion));
  at::CBody_AttachTo(self, &PlatformList);
  self->bounce_kind = 402;
  self->flags = 0x111;
  script_start(self, data, node);
  self->sound_period = -1;
  self->params[PLATFORM_SLOT_SPEED] = 32;
}
ZEPT_FILL_HOOK(trig_hook_platform, CPlatform_CPlatform);

void CPlatform_Destructor(CPlatform* self, s32 flags) {
  self->vtable = CPlatform_vtable_addr;
  at::CBody_DeleteFrom(self, &PlatformList);
  if (self->sound_voices) at::SFX_Stop(self->sound_voices);
  at::CBaddy_Destructor(self, flags);
}
PSX_VSLOT(0x800a013c, 1, "CPlatform::~CPlatform", CPlatform_Destructor);

void CPlatform_MoveTo(CPlatform* self, const CVector& target) {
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
      zept_call(objects_hook_shatter_item, static_cast<CBody*>(self), 0, 1);
    } else {
      at::CItem_Flash(self, 3, 255, 255, 255);
    }
  }
  return 1;
}
PSX_VSLOT(0x800a013c, 6, "CPlatform::Hit", CPlatform_Hit);

namespace {

s32 step(s32 v, s32 a, s32 dead) {
  const s32 sum = v + a;
  return sum >= -dead && sum <= dead ? 0 : sum;
}

// Towards the target at the platform's speed; on it when the speed covers what is left.
void move_towards_target(CPlatform* self) {
  const u16 mode = self->params[PLATFORM_SLOT_MODE];
  CVector& p = item_position(self);
  const CVector d = {self->target.x - p.x, self->target.y - p.y, self->target.z - p.z};
  const s32 speed = self->params[PLATFORM_SLOT_SPEED];
  if (CVector_Length(&d) <= speed) {
    p = self->target;
    if (mode <= 1) self->velocity = {0, 0, 0};
    self->script_flags &= ~PLATFORM_MOVING;
    return;
  }
  if (mode == 0) {
    CSVector aim;
    Utils_CalcAim(aim, p, self->target);
    Utils_GetVecFromMagDir(self->velocity, speed, aim);
  }
}

}  // namespace

void CPlatform_DoPhysics(CPlatform* self) {
  self->surface_normal[0] = self->surface_normal[1] = self->surface_normal[2] = 0;
  if (self->params[PLATFORM_SLOT_MODE] != 0) return;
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
  if (self->script_flags & PLATFORM_BOUNCY) return;
  script_run(self);
  if (self->script_flags & PLATFORM_MOVING) move_towards_target(self);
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
