// Stand-ins for the parts of the game that are not written yet, so that the end-to-end run goes
// as far as the written code reaches. Each goes when its module lands:
// - the script-switched backgrounds' constructor makes a plain body on the background list that
//   shows the object region's model of its checksum.
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "runtime/bind/psx_vslot.h"

namespace {

// A background: the object region's model of its checksum, drawn around the camera.
void background_destructor(CBody* self, s32 flags) {
  at::CBody_DeleteFrom(self, &BackgroundList);
  at::CBody_Destructor(self, flags);
}
PSX_OWN_VSLOT("GameRunBackground", 1, "GameRunBackground::~GameRunBackground", background_destructor);
PSX_OWN_VROW("GameRunBackground", 2, at::CBody_Die.address);
PSX_OWN_VROW("GameRunBackground", 3, at::CBody_AI.address);
PSX_OWN_VROW("GameRunBackground", 4, at::CBody_EveryFrame.address);
PSX_OWN_VROW("GameRunBackground", 5, at::CBody_LightingChanged.address);
PSX_OWN_VROW("GameRunBackground", 6, at::CBody_Hit.address);
PSX_OWN_VROW("GameRunBackground", 7, at::CBody_DeleteStuff.address);

void background(void* object, u32 checksum, const CSVector&) {
  CBody* self = static_cast<CBody*>(object);
  at::CBody_CBody(self);
  self->vtable = psx_owned_table("GameRunBackground");
  self->state_flags &= static_cast<u16>(~BODY_SUSPENDABLE);
  at::CBody_AttachTo(self, &BackgroundList);
  at::CItem_InitItem(self, psx_ptr<const char>(ObjectModelRegion));
  self->model = static_cast<u16>(Spool_GetModel(checksum, self->region));
  self->flags &= static_cast<u16>(~ITEM_ANIMATED);
  self->state_flags &= static_cast<u16>(~BODY_TRIGGER_MADE);
}
ZEPT_FILL_HOOK(trig_hook_background, background);

}  // namespace
