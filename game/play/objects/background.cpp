// Script-switched backgrounds: construction onto the background list, numbering, the per-frame
// turn, and showing or hiding by number.
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"

void CBackground_CBackground(void* object, u32 checksum, const CSVector&) {
  if (!object) return;
  auto* self = static_cast<CBackground*>(object);
  at::CBody_CBody(self);
  self->vtable = CBackground_vtable_addr;
  if (ObjectModelRegion) at::CItem_InitItem(self, psx_ptr<const char>(ObjectModelRegion));
  // A checksum the region does not know gives an index past its models: the renderer draws no
  // model there, so the background keeps its number and is never drawn.
  const s32 model = Spool_GetModel(checksum, self->region);
  self->model = u16(model);
  if (!script_model_ok(u32(model), self->region)) {
    LOG_ONCE("objects: background model %08x is not in its region; it is not drawn", checksum);
  }
  self->flags &= u16(~ITEM_ANIMATED);
  self->state_flags &= u16(~(BODY_SUSPENDABLE | BODY_TRIGGER_MADE));
  at::CBody_AttachTo(self, &BackgroundList);
  self->number = s16(BackgroundCount);
  BackgroundCount = u16(BackgroundCount + 1);
}

void CBackground_Destructor(CBackground* self, s32 flags) {
  self->vtable = CBackground_vtable_addr;
  at::CBody_DeleteFrom(self, &BackgroundList);
  BackgroundCount = u16(BackgroundCount - 1);
  at::CBody_Destructor(self, flags);
}
PSX_VSLOT(0x800a3494, 1, "CBackground::~CBackground", CBackground_Destructor);

void CBackground_AI(CBackground* self) {
  for (int i = 0; i < 3; ++i) self->angles[i] = s16(self->angles[i] + (&self->angular_velocity.x)[i]);
}
PSX_VSLOT(0x800a3494, 3, "CBackground::AI", CBackground_AI);

namespace {

// The newest background of that number (the list runs newest first).
CBackground* find(u16 number) {
  for (CBody* b = BackgroundList; b; b = next_body(b)) {
    auto* background = static_cast<CBackground*>(b);
    if (u16(background->number) == number) return background;
  }
  return nullptr;
}

}  // namespace

void Backgrnd_On(u16 number) {
  if (CBackground* b = find(number)) b->flags &= u16(~ITEM_HIDDEN_VIEW1);
}

void Backgrnd_Off(u16 number) {
  if (CBackground* b = find(number)) b->flags |= ITEM_HIDDEN_VIEW1;
}
