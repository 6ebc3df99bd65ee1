// Glass: slivers that fall from a broken pane, bounce twice on the floor below it, glint while
// they bounce, lie still, then fade to black and die; and the one glass sound a logic step plays
// however many panes broke in it.
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr s32 kGravity = 10000;
constexpr s32 kRebound = -10000;
constexpr u16 kBounces = 2;
constexpr u8 kFadeStep = 4;
constexpr u8 kGlint[3] = {48, 48, 64};
constexpr s32 kGlassSound = 42, kGlassSoundLevels1And4 = 58, kGlassVolume = 8192;

}  // namespace

void Shatter_MaybeMakeGlassShatterSound() {
  if (!Shatter_GlassSoundPending) return;
  at::SFX_PlayX(LevelIndex == 1 || LevelIndex == 4 ? kGlassSoundLevels1And4 : kGlassSound, kGlassVolume, 0);
  Shatter_GlassSoundPending = 0;
}
PSX_C(0x80022440, "Shatter_MaybeMakeGlassShatterSound", Shatter_MaybeMakeGlassShatterSound);

// Each corner lies within the spread of the position, a new random offset per corner and axis.
void CGlassBit_CGlassBit(CGlassBit* self, const CVector* position, const CVector* velocity, s32 floor, u8 r, u8 g,
                         u8 b, s32 sx, s32 sy, s32 sz) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CGlassBit");
  CBit_AttachTo(self, &GlassBitList);
  self->position = *position;
  const s32 spread[3] = {sx, sy, sz};
  for (CVector& corner : self->corners) {
    s32* c = &corner.x;
    const s32* p = &position->x;
    for (int a = 0; a < 3; ++a) c[a] = p[a] + (Redbook_Rnd(2 * spread[a] + 1) - spread[a]) * 4096;
  }
  self->velocity = *velocity;
  self->floor = floor;
  const u8 rgb[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) self->base_rgb[i] = self->rgb[i] = static_cast<u8>((rgb[i] >> 2) & 63);
  self->lifetime = static_cast<u16>(Redbook_Rnd(30) + 30);
  self->fade_step = kFadeStep;
}

void CGlassBit_Destructor(CGlassBit* self, s32 flags) {
  self->vtable = psx_owned_table("CGlassBit");
  CBit_DeleteFrom(self, &GlassBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CGlassBit", 1, "CGlassBit::~CGlassBit", CGlassBit_Destructor);

// y grows downwards: a corner past the floor is below it.
void CGlassBit_Move(CGlassBit* self) {
  for (CVector& corner : self->corners) corner += self->velocity;
  if (self->corners[0].y <= self->floor) {
    self->velocity.y += kGravity;
  } else {
    if (self->counter < kBounces) {
      for (CVector& corner : self->corners) corner.y = self->floor - Redbook_Rnd(50) * 4096;
      self->velocity.y = (kRebound - self->velocity.y) >> 2;
      ++self->counter;
    } else {
      self->velocity.y = 0;
    }
    self->velocity.x >>= 1;
    self->velocity.z >>= 1;
  }
  const bool glint = self->counter < kBounces && Redbook_Rnd(5) == 0;
  for (int i = 0; i < 3; ++i) self->rgb[i] = glint ? kGlint[i] : self->base_rgb[i];
  if (self->lifetime == 0 || --self->lifetime == 0) {
    for (u8& c : self->base_rgb) c = c > self->fade_step ? static_cast<u8>(c - self->fade_step) : 0;
  }
  if (!self->base_rgb[0] && !self->base_rgb[1] && !self->base_rgb[2]) CBit_Die(self);
}
PSX_OWN_VSLOT("CGlassBit", 2, "CGlassBit::Move", CGlassBit_Move);
