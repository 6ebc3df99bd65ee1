// Water ripples: a ring of line segments round where the skater touched the water, widening by
// its growth each step and fading as it nears its maximum radius, where it dies.
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "game/world/effects/effects_internal.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr u32 kFlatLineCode = 0x40000000;

// k scales in 256ths: 256 keeps the colour and 128 turns 200 into 100. Each channel is cut to a
// byte before it is shifted, so it cannot spill into the next one.
u32 colour_word(const u8 (&rgb)[3], s32 k) {
  return kFlatLineCode | static_cast<u8>(rgb[0] * k >> 8) | static_cast<u8>(rgb[1] * k >> 8) << 8 |
         static_cast<u32>(static_cast<u8>(rgb[2] * k >> 8)) << 16;
}

// The angle wraps within 4096 units, so callers may pass sums beyond a turn. A whole radius times
// a 4.12 cosine is already 20.12: radius 100 at angle 0 gives 409600, which is 100 units. y is the
// centre's, so the ring lies flat.
CVector on_ring(const CVector& centre, s32 radius, s32 angle) {
  const SinCosEntry sc = sin_cos_of(angle & 0xfff);
  return {centre.x + effects::whole_units(radius * sc.cos), centre.y, centre.z + effects::whole_units(radius * sc.sin)};
}

}  // namespace

CFlatRipple* CFlatRipple_New(const CVector* centre, s32 radius, u8 r, u8 g, u8 b, s32 points, s32 growth) {
  auto* ripple = static_cast<CFlatRipple*>(at::CBit_New(sizeof(CFlatRipple)));
  if (ripple) CFlatRipple_CFlatRipple(ripple, centre, radius, r, g, b, points, growth);
  return ripple;
}

void CFlatRipple_CFlatRipple(CFlatRipple* self, const CVector* position, s32 max_radius, u8 r, u8 g, u8 b,
                             s32 points, s32 growth) {
  // At least one point, and below a maximum radius of at least 1, because CFlatRipple_Move divides
  // by both.
  CPolyLine_CPolyLine(self, points < 1 ? 1 : points);
  self->vtable = CFlatRipple_vtable_addr;
  self->position = *position;
  self->max_radius = max_radius < 1 ? 1 : max_radius;
  self->growth = growth;
  self->rgb[0] = r, self->rgb[1] = g, self->rgb[2] = b;
  self->start = *position;
  const u32 colour = colour_word(self->rgb, 256);
  SPolyPoint* p = psx_ptr<SPolyPoint>(self->points);
  // All points start on the centre, so the ring has no size until the first move.
  for (s32 i = 0; p && i < self->count; ++i) p[i] = {*position, colour};
  self->start_angle = Redbook_Rnd(4096);
  // Must follow the loop above, which overwrites whole colour words and would wipe the bit.
  CPolyLine_SetSemiTransparent(self);
}

void CFlatRipple_Destructor(CFlatRipple* self, s32 flags) {
  self->vtable = CFlatRipple_vtable_addr;
  CPolyLine_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_VSLOT(0x800a1308, 1, "CFlatRipple::~CFlatRipple", CFlatRipple_Destructor);

void CFlatRipple_Move(CFlatRipple* self) {
  self->radius += self->growth;
  if (self->radius >= self->max_radius) {
    // Held at the maximum so that the brightness below ends at 0 and does not turn negative.
    self->radius = self->max_radius;
    CBit_Die(self);
  }
  // Brightness falls in a straight line with the radius: at radius 20 of 80, 60 * 256 / 80 gives
  // 192, three quarters of the colour.
  const s32 k = (self->max_radius - self->radius) * 256 / self->max_radius;
  const s32 a = self->start_angle;
  self->start = on_ring(self->position, self->radius, a);
  SPolyPoint* p = psx_ptr<SPolyPoint>(self->points);
  const s32 n = self->count;
  for (s32 i = 0; p && i < n; ++i) {
    // colour_word makes a plain line code, so the semi-transparent bit is carried over from the
    // old word.
    p[i].colour = (p[i].colour & SEMI_TRANSPARENT_BIT) | colour_word(self->rgb, k);
    // start is the chain's first end, so point i lies i + 1 steps round. The last point copies
    // start, which closes the ring even when 4096 does not divide by n: 12 steps of 341 reach only
    // 4092.
    p[i].position = i == n - 1 ? self->start : on_ring(self->position, self->radius, a + (i + 1) * (4096 / n));
  }
}
PSX_VSLOT(0x800a1308, 2, "CFlatRipple::Move", CFlatRipple_Move);
