// Sparks: dots on the pixel list that fly under gravity, damped each step, fade by their steps
// (the colour bytes wrap) and die by age; a floor height stops their fall.
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr u32 kTile1 = 0x68000000, kTile = 0x60000000;  // one pixel / a rectangle
constexpr u32 kTile1Tag = 0x02000000, kTileTag = 0x03000000;
constexpr u8 kSparkDamping = 3;

}  // namespace

void CPixel_CPixel(CPixel* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CPixel");
  CBit_AttachTo(self, &PixelBitList);
}

void CPixel_Destructor(CPixel* self, s32 flags) {
  self->vtable = psx_owned_table("CPixel");
  CBit_DeleteFrom(self, &PixelBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x800294a8, "CPixel::~CPixel", CPixel_Destructor);
PSX_OWN_VROW("CPixel", 1, at::CPixel_Destructor.address);
PSX_OWN_VSLOT("CPixel", 2, "CBit::Move", CBit_Move);

void CSpark_CSpark(CSpark* self, const CVector* position, s32 speed, s32 gravity, s32 lifetime) {
  CPixel_CPixel(self);
  self->vtable = psx_owned_table("CSpark");
  const bool one_pixel = (Bit_SparkSize & 0xf) == 1;
  self->tag_template = one_pixel ? kTile1Tag : kTileTag;
  self->size = one_pixel ? 1 : Bit_SparkSize;
  self->colour = (one_pixel ? kTile1 : kTile) | Bit_SparkRGB[0] | Bit_SparkRGB[1] << 8 | Bit_SparkRGB[2] << 16;
  for (int i = 0; i < 3; ++i) self->fade[i] = Bit_SparkFadeRGB[i];
  self->position = *position;
  Bit_CalculateSparkVelocity(&self->velocity, speed);
  self->acceleration = {0, gravity, 0};
  self->friction = {kSparkDamping, kSparkDamping, kSparkDamping};
  self->lifetime = static_cast<u16>(Redbook_Rnd(lifetime));
  if (Bit_SparkSemiTrans) self->colour |= SEMI_TRANSPARENT_BIT;
}

void CSpark_Destructor(CSpark* self, s32 flags) {
  self->vtable = psx_owned_table("CSpark");
  at::CPixel_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CSpark", 1, "CSpark::~CSpark", CSpark_Destructor);

// y grows downwards: a floor stops the spark at its height, keeping its velocity (every later
// step would pass it again, so it stays there).
void CSpark_Move(CSpark* self) {
  const s32 y = static_cast<s32>(static_cast<u32>(self->position.y) + static_cast<u32>(self->velocity.y));
  if (self->floor == 0 || self->floor >= y) {
    self->position += self->velocity;
    self->velocity += self->acceleration;
    self->velocity %= self->friction;
  } else {
    self->position.y = self->floor;
  }
  if (++self->counter >= self->lifetime) CBit_Die(self);
  auto* rgb = reinterpret_cast<u8*>(&self->colour);
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<u8>(rgb[i] - self->fade[i]);
}
PSX_OWN_VSLOT("CSpark", 2, "CSpark::Move", CSpark_Move);

CSpark* CSpark_New(const CVector* position, s32 speed, s32 gravity, s32 lifetime) {
  auto* spark = static_cast<CSpark*>(at::CBit_New(sizeof(CSpark)));
  if (spark) CSpark_CSpark(spark, position, speed, gravity, lifetime);
  return spark;
}
