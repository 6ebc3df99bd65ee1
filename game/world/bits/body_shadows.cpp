// Ground shadows: a subtractive "Shadow" quad under a body, laid on the floor below it and
// fading out with the height above the ground.
#include "game/engine/object/object.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"
#include "runtime/vcall/psx_vcall.h"

void CBody_ShadowOn(CBody* self) { self->state_flags |= BODY_SHADOW; }
PSX_C(0x80043ae0, "CBody::ShadowOn", CBody_ShadowOn);

void CBody_KillShadow(CBody* self) {
  self->state_flags &= ~BODY_SHADOW;
  if (CQuadBit* shadow = self->shadow) {
    self->shadow = nullptr;
    vdelete<VTABLE_AT_EFFECT>(shadow);
  }
}
PSX_C(0x80043af4, "CBody::KillShadow", CBody_KillShadow);

namespace {

constexpr u32 kShadowBitSize = sizeof(CQuadBit);
constexpr u8 kShadowDisplayFlag = 4;  // drawn subtractively
constexpr u16 kShadowDepthBias = 32;
constexpr s16 kFloorFacingUp = -128;  // ground normals' y below this are floors

// Null when no bit could be made (the bit system may be missing): the body goes without.
CQuadBit* make_shadow() {
  auto* bit = static_cast<CQuadBit*>(at::CBit_New(kShadowBitSize));
  if (!bit) return nullptr;
  at::CQuadBit_CQuadBit(bit);
  at::CQuadBit_SetTexture(bit, "Shadow", 0);
  at::CQuadBit_FlagOn(bit, kShadowDisplayFlag);
  at::CQuadBit_SetSemiTransparent(bit);
  bit->depth_bias = kShadowDepthBias;
  bit->persistent = 1;  // the body deletes it
  return bit;
}

}  // namespace

void CBody_UpdateShadow(CBody* self) {
  if (!(self->state_flags & BODY_SHADOW)) {
    at::CBody_KillShadow(self);
    return;
  }
  if (!self->shadow) self->shadow = make_shadow();
  CQuadBit* bit = self->shadow;
  if (!bit) return;
  if (self->ground_normal[1] < kFloorFacingUp)
    at::CQuadBit_OrientUsing(bit, &self->ground_point, reinterpret_cast<const SVECTOR*>(self->ground_normal),
                             self->shadow_size, self->shadow_size, 0);
  s32 fade = self->fade_height;
  s32 level = mips_div((fade - self->height) * 128, fade);
  if (level < 0) level = 0;
  at::CQuadBit_SetTransparency(bit, static_cast<u8>(level / 6));
}
PSX_C(0x80043b50, "CBody::UpdateShadow", CBody_UpdateShadow);
