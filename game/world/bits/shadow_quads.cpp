// Shadow quads: a textured quad laid in 3D around a centre and a normal. The engine's body
// shadows are the only ones: a subtractive "Shadow" frame under each body.
#include "game/engine/texture/texture.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

void CQuadBit_CQuadBit(CQuadBit* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CQuadBit");
  self->colour = SPRITE_COLOUR;
  CBit_AttachTo(self, &QuadBitList);
}
PSX_C(0x80028394, "CQuadBit::CQuadBit", CQuadBit_CQuadBit);

void CQuadBit_Destructor(CQuadBit* self, s32 flags) {
  self->vtable = psx_owned_table("CQuadBit");
  CBit_DeleteFrom(self, &QuadBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CQuadBit", 1, "CQuadBit::~CQuadBit", CQuadBit_Destructor);
PSX_OWN_VSLOT("CQuadBit", 2, "CBit::Move", CBit_Move);

void CQuadBit_SetTexture(CQuadBit* self, const char* name, s32 frame) {
  const TextureAnimFrame* first = Spool_FindAnim(name);
  const s32 count = first ? reinterpret_cast<const u8*>(first)[-4] : 0;
  self->texture = frame >= 0 && frame < count ? first[frame].texture : 0;
}
PSX_C(0x80028440, "CQuadBit::SetTexture", CQuadBit_SetTexture);

void CQuadBit_FlagOn(CQuadBit* self, u8 bits) { self->flags |= bits; }
PSX_C(0x80028484, "CQuadBit::FlagOn", CQuadBit_FlagOn);

void CQuadBit_SetSemiTransparent(CQuadBit* self) { self->colour |= SEMI_TRANSPARENT_BIT; }
PSX_C(0x80028498, "CQuadBit::SetSemiTransparent", CQuadBit_SetSemiTransparent);

// With subtractive drawing the level is how much the quad darkens.
void CQuadBit_SetTransparency(CQuadBit* self, u8 level) {
  self->colour = (self->colour & 0xff000000u) | level * 0x010101u;
}
PSX_C(0x800284ac, "CQuadBit::SetTransparency", CQuadBit_SetTransparency);

namespace {

// v x size / length per component; the product in 64 bits (the sides' unit-length vectors are
// about 2^24 long, so a 32-bit product would wrap from sizes of 128 on).
CVector scaled(const CVector& v, s32 size, s32 length) {
  auto one = [&](s32 c) -> s32 {
    const s64 product = static_cast<s64>(c) * size;
    if (length == 0) return product >= 0 ? -1 : 1;  // the MIPS quotient
    return static_cast<s32>(product / length);
  };
  return {one(v.x), one(v.y), one(v.z)};
}

}  // namespace

// Two sides in the plane of the normal: u = (0, -n.z, n.y) and w = n x u, of half-lengths
// size A and size B in whole units.
void CQuadBit_OrientUsing(CQuadBit* self, const CVector* centre, const SVECTOR* normal, s32 size_a, s32 size_b,
                          s32) {
  const s32 nx = normal->vx, ny = normal->vy, nz = normal->vz;
  CVector u{0, -nz, ny};
  CVector w{ny * ny + nz * nz, -nx * ny, -nx * nz};
  u = scaled(u, size_a, CVector_Length(&u));
  w = scaled(w, size_b, CVector_Length(&w));
  const CVector& c = *centre;
  self->position = c - u - w;
  self->corners[0] = c + u - w;
  self->corners[1] = c - u + w;
  self->corners[2] = c + u + w;
}
PSX_C(0x800284d8, "CQuadBit::OrientUsing", CQuadBit_OrientUsing);
