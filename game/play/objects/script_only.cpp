// Script-only objects: invisible script runners with a smoke jet and a positional sound of
// their own.
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"

ZEPT_HOOK_DEFINE(objects_hook_smoke_jet);

void CScriptOnlyBaddy_CScriptOnlyBaddy(void* object, const u8* data, s32 node) {
  auto* self = static_cast<CScriptOnlyBaddy*>(object);
  CBaddy_CBaddy(self);
  self->vtable = CScriptOnlyBaddy_vtable_addr;
  script_start(self, data, node);
  self->sound_period = -1;
  self->flags |= 0x41;
  self->state_flags &= u16(~BODY_CONSTRUCTED);
  at::CBody_AttachTo(self, &BaddyList);
  self->radius = 0;
  self->object_type = CLASS_SCRIPT_ONLY;
}
ZEPT_FILL_HOOK(trig_hook_script_only_baddy, CScriptOnlyBaddy_CScriptOnlyBaddy);

namespace {

void stop_sound(CScriptOnlyBaddy* self) {
  if (self->sound_voices) at::SFX_Stop(self->sound_voices);
}

void delete_jet(CScriptOnlyBaddy* self) {
  vdelete<VTABLE_AT_EFFECT>(self->jet);
  self->jet = nullptr;
}

// A new smoke jet in place of any old one (which would otherwise keep drawing and hurting).
void start_jet(CScriptOnlyBaddy* self, u32 texture, bool persistent) {
  u16 v[6];
  for (u16& x : v) x = script_literal(self);
  delete_jet(self);
  self->jet = zept_call(objects_hook_smoke_jet, &item_position(self), &item_angles(self), s32(v[0]), s32(v[1]),
                        s32(v[2]), s32(v[3]), s32(v[4]), u8(v[5]), texture);
  if (self->jet && persistent) self->jet->persistent = 1;
}

void play(CScriptOnlyBaddy* self, u32 voices, s32 period) {
  self->sound_voices = voices;
  self->sound_period = period;
  self->sound_volume = SfxLastBaseVolume;
}

}  // namespace

void CScriptOnlyBaddy_Destructor(CScriptOnlyBaddy* self, s32 flags) {
  self->vtable = CScriptOnlyBaddy_vtable_addr;
  at::CBody_DeleteFrom(self, &BaddyList);
  stop_sound(self);
  delete_jet(self);
  at::CBaddy_Destructor(self, flags);
}
PSX_VSLOT(0x800a0218, 1, "CScriptOnlyBaddy::~CScriptOnlyBaddy", CScriptOnlyBaddy_Destructor);

void CScriptOnlyBaddy_AI(CScriptOnlyBaddy* self) {
  self->flags |= 0x41;
  script_take_input(self);
  if (self->running) script_run(self);
  else vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self);
  // A period a script set to 0 re-places the sound at frame 0 only.
  if (self->sound_period != -1 && mips_rem(LogicSteps, self->sound_period) == 0) {
    const s32 volume = GSfxVolume;
    GSfxVolume = volume * self->sound_volume / 100;
    at::SFX_ModifyPos(self->sound_voices, &item_position(self), 0);
    GSfxVolume = volume;
  }
}
PSX_VSLOT(0x800a0218, 3, "CScriptOnlyBaddy::AI", CScriptOnlyBaddy_AI);

s32 CScriptOnlyBaddy_ExecuteCommand(CScriptOnlyBaddy* self, u16 token) {
  switch (token) {
    case 0x429b: start_jet(self, 0xcce0187c, true); break;
    case 0x42a1: start_jet(self, 0x68b7b136, false); break;
    case 0x4504:
      for (int i = 0; i < 4; ++i) script_literal(self);
      start_jet(self, 0xcce0187c, true);
      break;
    case 0x429f: delete_jet(self); break;
    case 0x4503: CBaddy_GetScriptValue(self); break;  // the rain's streaks come with the effects' lines
    case 0x4506:
      if (SkaterList) item_position(self) = item_position(SkaterList);
      break;
    case 0x4507: {
      const s16 sound = s16(script_literal(self));
      stop_sound(self);
      play(self, at::SFX_PlayX(sound, 0x2000, 0), -1);
      break;
    }
    case 0x4508: {
      const s16 sound = s16(script_literal(self));
      const s32 period = script_literal(self);
      stop_sound(self);
      play(self, at::SFX_PlayPos(sound, &item_position(self), 0), period);
      break;
    }
    case 0x4509:
      stop_sound(self);
      self->sound_voices = 0;
      break;
    case 0x4700:
      if (script_literal(self)) self->script_flags |= SCRIPT_ONLY_FLAG_4700;
      else self->script_flags &= ~SCRIPT_ONLY_FLAG_4700;
      break;
    default: return CBaddy_ExecuteCommand(self, token);
  }
  return 1;
}
PSX_VSLOT(0x800a0218, 8, "CScriptOnlyBaddy::ExecuteCommand", CScriptOnlyBaddy_ExecuteCommand);

void CScriptOnlyBaddy_SetVariable(CScriptOnlyBaddy* self, u16 token) { CBaddy_SetVariable(self, token); }
PSX_VSLOT(0x800a0218, 9, "CScriptOnlyBaddy::SetVariable", CScriptOnlyBaddy_SetVariable);
