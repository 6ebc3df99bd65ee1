// The CBaddy object: construction, destruction, death and its death pulse.
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/script/script_internal.h"
#include "game/play/trigger/executor.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"


// Carries a scripted object from creation to death: it starts with no trigger node (-1),
// script_start gives it one along with its script, and dying sends a pulse to that node's links.
void CBaddy_CBaddy(CBaddy* self) {
  at::CSuper_CSuper(self);
  self->vtable = CBaddy_vtable_addr;
  self->trigger_node = -1;
  self->radius = 128;
  self->wait = 0;
  self->script_value = 32;
  self->field220 = 64;
  self->voices = 0;
  self->engine_period = -1;
}

void CBaddy_Destructor(CBaddy* self, s32 flags) {
  self->vtable = CBaddy_vtable_addr;
  if (self->voices) at::SFX_Stop(self->voices);
  at::CSuper_Destructor(self, flags);
}
PSX_C(0x8003faa8, "CBaddy::~CBaddy", CBaddy_Destructor);

void script_start(CBaddy* self, const u8* data, s32 node) {
  self->owner = reinterpret_cast<CRindo*>(ActiveSkater);
  // The position comes first in data, then the angles; the script begins where the angles end.
  const void* behind = at::CBody_SquirtAngles(self, at::CBody_SquirtPos(self, data));
  self->script_pos = psx_addr(behind);
  self->trigger_node = s16(node);
  self->running = 1;
}

void CBaddy_SendDeathPulse(CBaddy* self) {
  if (self->death_pulse_sent || self->trigger_node == -1) return;
  // Set before sending, so a pulse that leads back here is not sent twice.
  self->death_pulse_sent = 1;
  Trig_SendPulse(Trig_GetLinksPointer(self->trigger_node));
}

void CBaddy_Die(CBaddy* self) {
  if (at::CBody_IsDead(self)) return;
  // The pulse goes out before BODY_DEAD is set, so whatever it triggers still finds this object
  // alive.
  CBaddy_SendDeathPulse(self);
  self->state_flags |= BODY_DEAD;
  self->flags |= 0x41;
}
PSX_VSLOT(0x800a0270, 2, "CBaddy::Die", CBaddy_Die);
