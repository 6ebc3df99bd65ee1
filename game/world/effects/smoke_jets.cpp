// Smoke and flame jets: ten-point textured ribbons along a direction that wobble sideways,
// scroll their texture, swell from the nozzle outwards and hurt whoever stands in them, at most
// once every 15 frames. A permanent jet far from the skater is hidden and still.
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/utils/utils.h"
#include "game/world/collide/collide.h"
#include "game/world/effects/effects.h"
#include "game/world/effects/effects_internal.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Keeps a damaging ribbon whose shape is recomputed in place every step. The constructor lays out
// the points, records each one's rest x and seeds random phases and widths. Move then derives x
// from rest_x, not from the last x, so the wobble cannot accumulate, and tests for hits on the
// updated points. Drawing and the point array itself belong to the textured ribbon base.
constexpr s32 kHidingDistance = 10000;  // whole units
constexpr s32 kBaddyHit = 1000;
constexpr s32 kPhaseSpeed = 80;
constexpr s32 kNozzleInner = 20, kNozzleOuter = 60, kOuterMargin = 40;
constexpr s16 kHitCooldown = 15;
constexpr s32 kHitStrength = 0x1f;

SRibbonPoint* points(CSmokeJet* self) { return psx_ptr<SRibbonPoint>(self->points); }
s32 sine(s32 angle) { return sin_cos_of(angle & 0xfff).sin; }
// Multiplies unsigned because a large step counter would overflow a signed product; sine needs
// only the low twelve bits, which wrapping keeps exact.
s32 wrap_mul(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)); }
s32 next_target(s32 previous) { return previous * 148 / 128; }  // about 16 % wider a point

// Tests the straight line between the first and last points, so the ribbon's width does not count,
// and hits at most one body per call.
void hurt(CSmokeJet* self, CBody* list, const CVector& direction) {
  SRibbonPoint* p = points(self);
  CVector at{};
  CBody* hit = at::M3dColij_LineToSphere(&p[0].position, &p[SMOKE_JET_POINTS - 1].position, &at, list, nullptr, 0);
  if (!hit) return;
  psx_vcall_Hit_CSmokeJet_Move(hit, static_cast<s32>(self->hit), &direction, kHitStrength);
  self->cooldown = kHitCooldown;
}

}  // namespace

void CSmokeJet_CSmokeJet(CSmokeJet* self, const CVector* position, const CSVector* direction, s32 length,
                         u16 lifetime, s32 hit, s32 r, s32 g, s32 b, u8 scroll, u32 checksum) {
  CTexturedRibbon_CTexturedRibbon(self, SMOKE_JET_POINTS, 0);
  self->vtable = CSmokeJet_vtable_addr;
  self->direction = *direction;
  self->length = length;
  // Needs direction and length already stored, and must come before the loop below copies each x
  // into rest_x.
  CSmokeJet_SetPos(self, position);
  self->lifetime = lifetime;
  // The baddy flag rides on the hit value: 1005 sets hurts_baddies and leaves 5. A remaining 0
  // switches off the damage test in Move.
  if (hit >= kBaddyHit) {
    self->hurts_baddies = 1;
    hit -= kBaddyHit;
  }
  self->hit = static_cast<u16>(hit);
  self->scroll = scroll;
  CTexturedRibbon_SetTexture(self, checksum);
  SRibbonPoint* p = points(self);
  for (s32 i = 0; p && i < s32(SMOKE_JET_POINTS); ++i) {
    // Fades evenly to black at the last point: r = 90 gives 90, 80 and so on to 0.
    const s32 c[3] = {(9 * r - i * r) / 9, (9 * g - i * g) / 9, (9 * b - i * b) / 9};
    p[i].centre_colour = static_cast<u8>(c[0]) | static_cast<u8>(c[1]) << 8 | static_cast<u32>(static_cast<u8>(c[2])) << 16;
    p[i].edge_colour = static_cast<u8>(c[0] * 48 / 256) | static_cast<u8>(c[1] * 48 / 256) << 8 |
                       static_cast<u32>(static_cast<u8>(c[2] * 48 / 256)) << 16;
    self->rest_x[i] = p[i].position.x;
    self->phase[i] = Redbook_Rnd(4096);
    self->phase_speed[i] = kPhaseSpeed;
    self->amplitude[i] = i > 0 ? length / 80 : 0;
    self->width[i].pick_frame = Redbook_Rnd(16);
    self->width[i].target = i == 0 ? Redbook_Rnd(60) + 20 : next_target(self->width[i - 1].target);
    p[i].inner = static_cast<u16>(self->width[i].target);
    p[i].outer = static_cast<u16>(self->width[i].target + kOuterMargin);
  }
}

void CSmokeJet_Destructor(CSmokeJet* self, s32 flags) {
  self->vtable = CSmokeJet_vtable_addr;
  at::CTexturedRibbon_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_VSLOT(0x8009e2c0, 1, "CSmokeJet::~CSmokeJet", CSmokeJet_Destructor);

// The ten points span the length from the nozzle.
void CSmokeJet_SetPos(CSmokeJet* self, const CVector* position) {
  SRibbonPoint* p = points(self);
  if (!p) return;
  CVector along{};
  Utils_GetVecFromMagDir(along, self->length, self->direction);
  const CVector step = along / 9;
  for (s32 i = 0; i < s32(SMOKE_JET_POINTS); ++i) p[i].position = *position + step * i;
}

void CSmokeJet_Move(CSmokeJet* self) {
  SRibbonPoint* p = points(self);
  if (!p) return;
  if (self->lifetime == SMOKE_JET_PERMANENT) {
    const CBody* skater = SkaterList;
    if (skater && effects::ground_distance(p[0].position, item_position(skater)) > kHidingDistance) {
      // Returning here also freezes the cooldown, the widths and the scroll until the skater is
      // near again.
      self->hidden = 1;
      return;
    }
  } else if (self->lifetime == 0 || --self->lifetime == 0) {
    // The rest of the step still runs after this call, so self has to stay valid until Move
    // returns.
    CBit_Die(self);
  }
  self->hidden = 0;
  const s32 c = LogicSteps;
  self->u_offset = sine((c & 255) * 16) / 128;
  self->v_offset += self->scroll;
  for (s32 i = 0; i < s32(SMOKE_JET_POINTS); ++i) {
    const s32 swing = sine(wrap_mul(self->phase_speed[i], c) + self->phase[i]) * self->amplitude[i];
    p[i].position.x = self->rest_x[i] + effects::whole_units(swing);
  }
  p[0].inner = kNozzleInner;
  p[0].outer = kNozzleOuter;
  self->width[0].target = Redbook_Rnd(60) + 20;
  for (s32 i = 1; i < s32(SMOKE_JET_POINTS); ++i) {
    // Closes an eighth of the gap each step: 40 heading for 100 becomes 47. The division
    // truncates, so a gap under 8 stays open.
    const s32 inner = p[i].inner + (self->width[i].target - p[i].inner) / 8;
    p[i].inner = static_cast<u16>(inner);
    p[i].outer = static_cast<u16>(inner + kOuterMargin);
    // A pick_frame outside 0 to 15 would never match again. Taking the target from the neighbour
    // nearer the nozzle passes changes outwards: 64 leads to 74, then 85.
    if ((c & 15) == self->width[i].pick_frame) {
      self->width[i].pick_frame = Redbook_Rnd(16);
      self->width[i].target = next_target(self->width[i - 1].target);
    }
  }
  // After a hit the count falls from 15 and the test returns on the step that reaches 0; with
  // nobody hit it stays 0 and every step tests. Both lists share the one cooldown.
  if ((self->cooldown == 0 || --self->cooldown == 0) && self->hit) {
    CVector direction{};
    const CVector span = p[SMOKE_JET_POINTS - 1].position - p[0].position;
    Utils_CalcUnit(direction, span);
    hurt(self, SkaterList, direction);
    if (self->hurts_baddies) hurt(self, BaddyList, direction);
  }
}
PSX_VSLOT(0x8009e2c0, 2, "CSmokeJet::Move", CSmokeJet_Move);
PSX_VSLOT(0x8009e2c0, 3, "CSmokeJet::Display", CTexturedRibbon_Display);

CSmokeJet* CSmokeJet_New(const CVector* position, const CSVector* angles, s32 length, s32 hit, s32 r, s32 g, s32 b,
                         u8 scroll, u32 texture) {
  auto* jet = static_cast<CSmokeJet*>(at::CBit_New(sizeof(CSmokeJet)));
  if (jet) CSmokeJet_CSmokeJet(jet, position, angles, length, 0xffff, hit, r, g, b, scroll, texture);
  return jet;
}
