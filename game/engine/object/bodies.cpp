// CBody: construction and destruction, the object lists, suspension, death, the trigger data
// readers and the empty virtual defaults.
#include <cstring>

#include "game/engine/object/object.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/vcall/psx_vcall.h"

// Base construction comes first because CItem_CItem stores its own table, which is replaced below.
// state_flags is only OR-ed, so bits already in the block survive; CItem_New hands out zero-filled
// blocks.
void CBody_CBody(CBody* self) {
  at::CItem_CItem(self);
  for (int i = 0; i < 3; ++i) self->triple_a[i] = self->triple_b[i] = 1;
  self->vtable = CBody_vtable_addr;
  self->field220 = 10;
  self->field152 = 0;
  self->trigger_node = -1;
  self->shadow_size = 50;
  self->fade_height = 300;
  self->radius = 50;
  self->state_flags |= BODY_SUSPENDABLE | BODY_CONSTRUCTED;
}
PSX_C(0x800437d4, "CBody::CBody", CBody_CBody);

void CBody_Destructor(CBody* self, s32 flags) {
  self->vtable = CBody_vtable_addr;
  // The pointer is cleared before the shadow is deleted, so the body never holds a dangling one.
  if (CQuadBit* shadow = self->shadow) {
    self->shadow = nullptr;
    vdelete<VTABLE_AT_EFFECT>(shadow);
  }
  // The base must not free the block here; bit 0 of flags decides that below, once nothing reads
  // self any more.
  at::CItem_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CItem_Delete(self);
}
PSX_C(0x80043860, "CBody::~CBody", CBody_Destructor);

// Pushes at the head. The body has one pair of links, so it must be off its previous list first.
void CBody_AttachTo(CBody* self, CBody** list) {
  CBody* head = *list;
  self->prev = nullptr;
  self->next = psx_addr(head);
  *list = self;
  if (head) head->prev = self;
}
PSX_C(0x800438dc, "CBody::AttachTo", CBody_AttachTo);

void CBody_DeleteFrom(CBody* self, CBody** list) {
  // A suspended body hangs on SuspendedList, so it goes back to its home list before unlinking.
  // The second test stops endless recursion, since UnSuspend calls this with the flag still set.
  if ((self->state_flags & BODY_SUSPENDED) && list != &SuspendedList) at::CBody_UnSuspend(self);
  CBody* next = next_body(self);
  if (self->prev) self->prev->next = self->next;
  if (next) next->prev = self->prev;
  if (*list == self) *list = next;
}
PSX_C(0x80043908, "CBody::DeleteFrom", CBody_DeleteFrom);

const void* CBody_SquirtPos(CBody* self, const void* data) {
  // Copying makes any alignment of data acceptable.
  s32 units[3];
  std::memcpy(units, data, sizeof units);
  // Whole units become fixed point with 12 fraction bits: 3 gives 12288, -2 gives -8192. Shifting
  // as unsigned keeps negative values well defined.
  CVector p{static_cast<s32>(static_cast<u32>(units[0]) << 12), static_cast<s32>(static_cast<u32>(units[1]) << 12),
            static_cast<s32>(static_cast<u32>(units[2]) << 12)};
  item_position(self) = p;
  self->start_pos = p;
  return static_cast<const u8*>(data) + sizeof units;
}
PSX_C(0x800439ac, "CBody::SquirtPos", CBody_SquirtPos);

const void* CBody_SquirtAngles(CBody* self, const void* data) {
  std::memcpy(self->angles, data, sizeof self->angles);
  return static_cast<const u8*>(data) + sizeof self->angles;
}
PSX_C(0x800439ec, "CBody::SquirtAngles", CBody_SquirtAngles);

void CBody_Suspend(CBody* self, CBody** list) {
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DELETE_STUFF>(self);
  self->home_list = list;
  at::CBody_DeleteFrom(self, list);
  at::CBody_AttachTo(self, &SuspendedList);
  // Set last: with the flag already on, DeleteFrom above would try to un-suspend the body.
  self->state_flags |= BODY_SUSPENDED;
}
PSX_C(0x80043a14, "CBody::Suspend", CBody_Suspend);

void CBody_UnSuspend(CBody* self) {
  if (!(self->state_flags & BODY_SUSPENDED)) return;
  at::CBody_DeleteFrom(self, &SuspendedList);
  // The body returns at the head of its home list, not at its old place.
  at::CBody_AttachTo(self, self->home_list);
  self->state_flags &= ~BODY_SUSPENDED;
}
PSX_C(0x80043a80, "CBody::UnSuspend", CBody_UnSuspend);

// Only marks the body; handle_death destroys it on a later pass.
void CBody_Die(CBody* self) {
  if (!at::CBody_IsDead(self)) self->state_flags |= BODY_DEAD;
}
PSX_C(0x80043cac, "CBody::Die", CBody_Die);

s32 CBody_IsDead(CBody* self) { return (self->state_flags & BODY_DEAD) ? 1 : 0; }
PSX_C(0x80043ce8, "CBody::IsDead", CBody_IsDead);

s32 CBody_Hit(CBody* self, s16 damage, const CVector* direction, s32 strength) { return 1; }
PSX_C(0x80043cfc, "CBody::Hit", CBody_Hit);

void CBody_AI(CBody* self) {}
PSX_C(0x800447ec, "CBody::AI", CBody_AI);
void CBody_EveryFrame(CBody* self) {}
PSX_C(0x800447e4, "CBody::EveryFrame", CBody_EveryFrame);
void CBody_LightingChanged(CBody* self) {}
PSX_C(0x800447dc, "CBody::LightingChanged", CBody_LightingChanged);
void CBody_DeleteStuff(CBody* self) {}
PSX_C(0x800447d4, "CBody::DeleteStuff", CBody_DeleteStuff);
