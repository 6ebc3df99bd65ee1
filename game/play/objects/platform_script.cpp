// The platforms' own script commands and variables; the rest go to the CBaddy ones.
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Platform script tokens are carried out here as commands, variable writes and variable reads,
// with unknown ones passed to the CBaddy versions. Operands follow the token and are taken in
// order by the script readers, so a case reads its operands even where the values go unused.
// Results land in fields that CPlatform_AI acts on: the target through CPlatform_MoveTo, scale
// rates, gravity, the sound period, and the bounce kind that turns a platform over to the bouncy
// step. A command's return value tells whether the script goes on or yields.
constexpr s32 GO_ON = 1, YIELD = 0;

CVector longs(CBaddy* self) {
  CVector v;
  v.x = s32(script_long(self)) * 4096;
  v.y = s32(script_long(self)) * 4096;
  v.z = s32(script_long(self)) * 4096;
  return v;
}

// 0x4304-0x4308: the scale of the axes in `mask` changes by p percent over n frames.
void change_scale(CPlatform* self, u32 mask) {
  const s32 p = s16(script_literal(self));
  const s32 n = script_literal(self);
  // The first change marks the item as scaled and starts from 4096, which is 100 percent; later
  // ones build on the scale reached.
  if (!(self->flags & ITEM_SCALED)) {
    self->flags |= ITEM_SCALED;
    self->scale[0] = self->scale[1] = self->scale[2] = 4096;
  }
  // For 50 percent over 10 frames the rate is 204800 / 1000 = 204. With n at 0 the division by
  // zero is avoided and the whole 2048 is added at once below.
  const s32 rate = n ? p * 4096 / (n * 100) : p * 4096 / 100;
  for (int i = 0; i < 3; ++i)
    if (mask & (1u << i)) {
      self->scale_rate[i] = s16(rate);
      self->scale_frames[i] = u16(n);
      self->scale[i] = s16(self->scale[i] + rate);
    }
}

// Leaves sound_voices as it is, so a caller has to replace or clear it.
void stop_sound(CPlatform* self) {
  if (self->sound_voices) at::SFX_Stop(self->sound_voices);
}

// The model extents from the model record's bounds (max, min pairs per axis, whole units).
void take_extents(CPlatform* self) {
  const SModel* m = spool_region_model(spool_region(self->region), self->model);
  if (!m) return;
  for (int i = 0; i < 3; ++i) self->extents[i] = s16(m->box[i][0] - m->box[i][1]);
}

s32 three_values(CBaddy* self, s16* out) {
  for (int i = 0; i < 3; ++i) out[i] = s16(CBaddy_GetScriptValue(self));
  return 0;
}

}  // namespace

s32 CPlatform_ExecuteCommand(CPlatform* self, u16 token) {
  switch (token) {
    case 0x4205: vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self); return YIELD;
    case 0x4220: {
      const CVector t = longs(self);
      // The three longs are read before this test, so that the script position moves past them in
      // either case.
      if (self->running) CPlatform_MoveTo(self, t);
      return GO_ON;
    }
    case 0x4221: {
      const s32 node = u16(script_inline_value(self, false));
      if (!script_node_ok(self, node, "names a node the trigger file does not have")) return GO_ON;
      CVector t;
      if (Trig_GetPosition(t, node)) CPlatform_MoveTo(self, t);
      return GO_ON;
    }
    case 0x4222: {
      const CVector d = longs(self);
      const CVector& p = item_position(self);
      // Relative to where the platform is now, not to an earlier target.
      if (self->running) CPlatform_MoveTo(self, {p.x + d.x, p.y + d.y, p.z + d.z});
      return GO_ON;
    }
    // Steps back over its own two-byte token, so the script meets the same command at its next run
    // and waits here.
    case 0x4300: self->script_pos -= 2; return YIELD;
    case 0x4301:
      self->flags |= 1;
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self);
      Shatter_Item(self, 0, 0);
      return YIELD;
    case 0x4302:
      for (int i = 0; i < 3; ++i) script_literal(self);
      self->script_flags |= PLATFORM_FLAG_4302;
      return GO_ON;
    case 0x4303: script_literal(self); return GO_ON;
    case 0x4304: change_scale(self, 7); return GO_ON;
    case 0x4305:
      if (script_literal(self)) self->flags |= 8;
      else self->flags &= u16(~8u);
      return GO_ON;
    case 0x4306:
    case 0x4307:
    // The three tokens give the masks 1, 2 and 4, one axis each.
    case 0x4308: change_scale(self, 1u << (token - 0x4306)); return GO_ON;
    case 0x4309:
      self->bounce_kind = script_literal(self);
      if (self->bounce_kind) self->script_flags |= PLATFORM_BOUNCY;
      else self->script_flags &= ~PLATFORM_BOUNCY;
      // Taken from the model in use at this moment. A model set later by 0x2124 or 0x212f does not
      // refresh the extents, on which half_height depends.
      take_extents(self);
      return GO_ON;
    case 0x4507: {
      const s16 sound = s16(script_literal(self));
      stop_sound(self);
      self->sound_voices = at::SFX_PlayX(sound, 0x2000, 0);
      // This sound is played without a position, so CPlatform_AI must not re-place it.
      self->sound_period = -1;
      return GO_ON;
    }
    case 0x4508: {
      const s16 sound = s16(script_literal(self));
      const s32 period = script_literal(self);
      stop_sound(self);
      self->sound_period = period;
      self->sound_voices = at::SFX_PlayPos(sound, &item_position(self), 0);
      return GO_ON;
    }
    case 0x4509:
      stop_sound(self);
      self->sound_voices = 0;
      return GO_ON;
    default: return CBaddy_ExecuteCommand(self, token);
  }
}
PSX_VSLOT(0x800a013c, 8, "CPlatform::ExecuteCommand", CPlatform_ExecuteCommand);

void CPlatform_SetVariable(CPlatform* self, u16 token) {
  switch (token) {
    case 0x2123: self->gravity = u8(script_literal(self)); break;
    case 0x2124: {
      // Any literal: a model the region does not have is left out and the model kept.
      const u16 model = script_literal(self);
      if (script_model_ok(model, self->region)) self->model = model;
      break;
    }
    case 0x2127: three_values(self, &self->angular_velocity.x); break;
    case 0x2128: three_values(self, &self->angular_acceleration.x); break;
    case 0x212f: {
      const u32 checksum = script_long(self);
      const s32 model = Spool_GetModel(checksum, self->region);
      if (script_model_ok(u32(model), self->region)) self->model = u16(model);
      // Cleared even when the model is refused; the constructor and command 0x4301 set this bit.
      self->flags &= u16(~1u);
      break;
    }
    case 0x2134: {
      s16 v[3];
      three_values(self, v);
      self->velocity = {v[0] * 4096, v[1] * 4096, v[2] * 4096};
      break;
    }
    case 0x2137: three_values(self, self->angles); break;
    default: CBaddy_SetVariable(self, token); break;
  }
}
PSX_VSLOT(0x800a013c, 9, "CPlatform::SetVariable", CPlatform_SetVariable);

s32 CPlatform_GetVariable(CPlatform* self, u16 token) {
  // The low 16 bits of the step count, so the value returns to 0 after 65,535.
  if (token == 0x2200) return u16(self->frames);
  return CBaddy_GetVariable(self, token);
}
PSX_VSLOT(0x800a013c, 10, "CPlatform::GetVariable", CPlatform_GetVariable);
