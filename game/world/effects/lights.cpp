// Light nodes of the level's triggers: invisible bits that show a wobbling glow while the first
// skater is within range and the light is active; the glow's points turn with the distance.
#include "game/engine/object/object.h"
#include "game/world/effects/effects.h"
#include "game/world/effects/effects_internal.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Deletes through the glow's own table, so the wobbly glow's destructor runs. Clearing the handle
// makes a second call harmless and lets CLight_Move build a new glow later.
void drop_glow(CLight* self) {
  if (!self->glow) return;
  vdelete<VTABLE_AT_EFFECT>(psx_ptr<CBit>(self->glow));
  self->glow = 0;
}

}  // namespace

void CLight_CLight(CLight* self, const CVector* position, s32 node, s32 range, s32 radius, s32 ring_width,
                   s32 wobble, u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2) {
  CNonRenderedBit_CNonRenderedBit(self);
  self->vtable = CLight_vtable_addr;
  self->position = *position;
  // The lifetime field carries the trigger's node, cut to 16 bits; CLight_Move does not count it
  // down.
  self->lifetime = static_cast<u16>(node);
  self->kind = BIT_KIND_LIGHT;
  self->on = 1;
  self->radius = radius;
  self->ring_width = ring_width;
  self->centre_rgb[0] = r, self->centre_rgb[1] = g, self->centre_rgb[2] = b;
  self->edge_rgb[0] = r2, self->edge_rgb[1] = g2, self->edge_rgb[2] = b2;
  self->wobble = wobble;
  self->range = range;
  // No glow yet: CLight_Move makes it once the skater is in range.
  self->glow = 0;
}

void CLight_Destructor(CLight* self, s32 flags) {
  self->vtable = CLight_vtable_addr;
  // The light owns its glow, so the glow goes first, while the handle can still be read.
  drop_glow(self);
  at::CNonRenderedBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_VSLOT(0x8009f0b0, 1, "CLight::~CLight", CLight_Destructor);

void CLight_Move(CLight* self) {
  const CBody* skater = SkaterList;
  if (!self->on || !skater) {
    drop_glow(self);
    return;
  }
  const s32 d = effects::ground_distance(self->position, item_position(skater));
  // Both sides are whole units, and a skater exactly at the range counts as outside.
  if (d >= self->range) {
    drop_glow(self);
    return;
  }
  if (!self->glow) {
    auto* glow = static_cast<CWobblyGlow*>(at::CBit_New(sizeof(CWobblyGlow)));
    // The handle stays empty when there is no memory, so the next move tries again.
    if (!glow) return;
    CWobblyGlow_CWobblyGlow(glow, &self->position, self->radius, self->ring_width, self->wobble, self->centre_rgb[0],
                            self->centre_rgb[1], self->centre_rgb[2], self->edge_rgb[0], self->edge_rgb[1],
                            self->edge_rgb[2]);
    glow->persistent = 1;
    self->glow = psx_addr(glow);
  }
  // Reached both for a new glow and for one kept from earlier moves. Each unit of distance turns
  // it by 10/16 of an angle unit: 1600 units away gives 1000, just under a quarter of a 4096-unit
  // turn.
  psx_ptr<CGlow>(self->glow)->start_angle = static_cast<u16>(d * 10 / 16);
}
PSX_VSLOT(0x8009f0b0, 2, "CLight::Move", CLight_Move);
