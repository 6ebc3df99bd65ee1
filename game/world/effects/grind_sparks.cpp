// Grind sparks: short gouraud streaks on the line list, from where the spark is to where it was,
// both relative to the body they follow, so the streak travels with it; orange-red fading into
// black, semi-transparent, dying by age.
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr u32 kLineColour0 = 0x50808080, kLineColour1 = 0x55808080;
constexpr u32 kSparkColour0 = 0x52000080, kSparkColour1 = 0x55000000;  // red + green below, black
constexpr u8 kSparkDamping = 3;

// A negative speed flies the other way, with the same spread of magnitudes.
s32 random_magnitude(s32 speed) {
  if (speed >= 0) return Redbook_Rnd(speed) + speed / 2;
  return -(Redbook_Rnd(-speed) + (-speed) / 2);
}

}  // namespace

void CGLine_CGLine(CGLine* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CGLine");
  self->colour0 = kLineColour0;
  self->colour1 = kLineColour1;
  CBit_AttachTo(self, &GLineBitList);
}

void CGLine_Destructor(CGLine* self, s32 flags) {
  self->vtable = psx_owned_table("CGLine");
  CBit_DeleteFrom(self, &GLineBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x800275ec, "CGLine::~CGLine", CGLine_Destructor);
PSX_OWN_VROW("CGLine", 1, at::CGLine_Destructor.address);
PSX_OWN_VSLOT("CGLine", 2, "CBit::Move", CBit_Move);

void CGrindSpark_CGrindSpark(CGrindSpark* self, CBody* body, const CVector* offset, s32 speed, s32 gravity,
                             s32 lifetime) {
  CGLine_CGLine(self);
  self->vtable = psx_owned_table("CGrindSpark");
  Bit_CalculateSparkVelocity(&self->velocity, random_magnitude(speed));
  self->acceleration = {0, gravity, 0};
  self->friction = {kSparkDamping, kSparkDamping, kSparkDamping};
  self->lifetime = static_cast<u16>(Redbook_Rnd(lifetime) + 1);
  self->body = psx_addr(body);
  self->position = self->previous = *offset;
  self->end1 = self->end2 = *offset + item_position(body);
  const u32 green = static_cast<u32>(((Redbook_Rnd(159) >> 5) + 2) * 16);
  self->colour0 = kSparkColour0 | green << 8;
  self->colour1 = kSparkColour1;
}

void CGrindSpark_Destructor(CGrindSpark* self, s32 flags) {
  self->vtable = psx_owned_table("CGrindSpark");
  at::CGLine_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CGrindSpark", 1, "CGrindSpark::~CGrindSpark", CGrindSpark_Destructor);

// The followed body can go while its sparks live (a car killed by a trigger, a list cleared):
// a body that is no longer a live block, or is dead, ends the spark with its last ends.
void CGrindSpark_Move(CGrindSpark* self) {
  auto* body = psx_ptr<CBody>(self->body);
  if (!body || !at::Mem_IsValidBlock(body) || at::CBody_IsDead(body)) {
    CBit_Die(self);
    return;
  }
  self->previous = self->position;
  self->position += self->velocity;
  const CVector& at = item_position(body);
  self->end2 = self->previous + at;
  self->end1 = self->position + at;
  self->velocity += self->acceleration;
  self->velocity %= self->friction;
  if (++self->counter >= self->lifetime) CBit_Die(self);
}
PSX_OWN_VSLOT("CGrindSpark", 2, "CGrindSpark::Move", CGrindSpark_Move);

void CGrindSpark_Burst(CBody* body, const CSVector* angles, const CVector* offset, s32 count, bool clear_creation_flag) {
  Bit_SetSparkTrajectory(angles);
  const CSVector cone{450, 900, 0};
  Bit_SetSparkTrajectoryCone(&cone);
  if (clear_creation_flag) Bit_CreationFlag = 0;
  for (s32 i = 0; i < count; ++i)
    if (void* spark = at::CBit_New(sizeof(CGrindSpark)))
      CGrindSpark_CGrindSpark(static_cast<CGrindSpark*>(spark), body, offset, -40, 0x1000, 5);
  if (clear_creation_flag) Bit_CreationFlag = 1;
}
