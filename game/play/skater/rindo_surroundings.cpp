// What the skater takes from its surroundings each frame: water contact (the splash and the
// ripples), the shadow on the floor below, the glow colour and the light level of the face it
// stands on.
#include "game/engine/spool/spool.h"
#include "game/engine/utils/utils.h"
#include "game/play/skater/rindo_internal.h"
#include "game/world/effects/effects.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

using namespace rindo;

constexpr s32 kSplashSound = 43;
constexpr s32 kWaterReach = 25 << 12;
constexpr s32 kShadowStartHeight = 50, kShadowDepth = 4000 << 12;
constexpr s32 kFlattestShadowNormal = -1901;  // a face must look up more than this to take a shadow
constexpr u16 kFaceVertexColours = 0x800, kFaceTriangle = 0x10;

}  // namespace

void CRindo_HandleWater(CRindo* self) {
  if (NumPlayers == 2) return;
  const CVector& p = item_position(self);
  const s32 h = WaterLevels[SkaterList == self ? 0 : 1];
  if (h >= mips_add(p.y, kWaterReach)) {
    self->flags &= ~ITEM_WATER_SPLIT;
    return;
  }
  if (!(self->flags & ITEM_WATER_SPLIT)) play(kSplashSound);
  self->flags |= ITEM_WATER_SPLIT;
  if (LogicSteps & 3) return;
  const s32 r = Redbook_Rnd(24), a = Redbook_Rnd(4096);
  const SinCosEntry e = sin_cos_of(a);
  const CVector centre{p.x + e.sin * (r + 16), h, p.z + e.cos * (r + 16)};
  const s32 size = Redbook_Rnd(24) + 40;
  const s32 growth = Redbook_Rnd(3) + 4;
  CFlatRipple_New(&centre, size, 221, 238, 255, 12, growth);
}

void CRindo_DoShadowCheck(CRindo* self) {
  CRindo_FRUVectorsFromRotMatrix(self);
  CVector start = item_position(self);
  if (NumPlayers == 1) start = start + self->up * kShadowStartHeight;
  const CVector end{start.x, start.y + kShadowDepth, start.z};
  SLineInfo line{};
  const bool hit = query(line, start, end);
  u8* colour = static_cast<u8*>(self->shadow_colours);
  if (!hit || line.hit_normal[1] > kFlattestShadowNormal || self->physics_state == STATE_GRIND ||
      self->physics_state == STATE_HAND_PLANT) {
    self->shadow_count = 0;
    return;
  }
  self->ground_point = line.hit_point;
  for (int k = 0; k < 3; ++k) self->ground_normal[k] = line.hit_normal[k];
  if (NumPlayers != 1) return;
  self->shadow_count = 1;
  const u8 shade = static_cast<u8>(mips_div(mips_mul(4300 - line.nearest, 128), 4000));
  if (colour) colour[0] = colour[1] = colour[2] = shade;
}

s32 GlowTowards(s32 current, s32 target, s32 step) {
  if (current < target) return current + step < target ? current + step : target;
  return current - step > target ? current - step : target;
}

void CRindo_GlowUpdate(CRindo* self) {
  bool reached = true;
  for (int k = 0; k < 3; ++k) {
    self->glow[k] = static_cast<u8>(GlowTowards(self->glow[k], self->glow_target[k], self->glow_step));
    reached = reached && self->glow[k] == self->glow_target[k];
  }
  if (reached && self->glow_queued_step != 0) {
    self->glow_target[0] = self->glow_target[1] = self->glow_target[2] = 0;
    self->glow_step = self->glow_queued_step;
    self->glow_queued_step = 0;
  }
  if (self->glow[0] | self->glow[1] | self->glow[2]) {
    self->ellipsoid = 0x02000000u | self->glow[0] | u32{self->glow[1]} << 8 | u32{self->glow[2]} << 16;
    self->ellipsoid_size[0] = 0x2000;
    self->ellipsoid_size[1] = 10;
  } else {
    self->ellipsoid = 0;
  }
}

namespace {

s32 rgb_sum(u32 colour) { return (colour & 0xff) + ((colour >> 8) & 0xff) + ((colour >> 16) & 0xff); }

// The light level of a face: its own colour's, or the mean of its corners' colours in its
// region's colour table (the face's own colour when the region has no table); -1 when a corner
// lies beyond the table, which leaves the level as it was.
s32 face_level(u32 face, const Item* item) {
  const u16 flags = psx_ref<u16>(face);
  const u32 table = item && item->region < region_count ? SpoolRegions[item->region].vertex_colours : 0;
  if (!(flags & kFaceVertexColours) || !table) return rgb_sum(psx_ref<u32>(face + 8)) / 3;
  const u32 entries = psx_ref<u32>(table - 4) / 4;  // the chunk's byte length is the word before it
  const int corners = (flags & kFaceTriangle) ? 3 : 4;
  s32 sum = 0;
  for (int c = 0; c < corners; ++c) {
    const u8 index = psx_ref<u8>(face + 8 + c);
    if (index >= entries) return -1;
    sum += rgb_sum(psx_ref<u32>(table + 4 * index));
  }
  return sum / (3 * corners);
}

}  // namespace

void CRindo_CalculateDynamicLighting(CRindo* self, u32 face, Item* item) {
  if (!face) return;
  const s32 level = face_level(face, item);
  if (level >= 0) self->light_level = level * 3;
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_LIGHTING_CHANGED>(self);
}
