// Smoke jets, lights and water ripples: a jet's points, widths, wobble and hiding, whom it hurts
// and how often; a light's glow coming and going with the skater and its active flag; a ripple
// widening, fading and closing on its start; and what the GPU draws of a jet and a ripple.
#include <gtest/gtest.h>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/texture/texture.h"
#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "gpu/geom/geom_tables.h"
#include "tests/game/world/effects/effects_fixture.h"
#include "tests/support/psx_redirect.h"

namespace {

// The body is kept as its PSX address, to compare with psx_addr, and the direction is copied by
// value so that the record does not depend on the caller's vector.
struct HitCall {
  u32 body;
  s32 damage;
  CVector direction;
  s32 strength;
};
std::vector<HitCall>& hits() {
  static std::vector<HitCall> calls;
  return calls;
}

class PlacedEffects : public EffectWorld {
 protected:
  void SetUp() override {
    EffectWorld::SetUp();
    hits().clear();
    psx_test_redirect(at::CBody_Hit.address, +[](CBody* self, s16 damage, const CVector* d, s32 strength) -> s32 {
      hits().push_back({psx_addr(self), damage, *d, strength});
      return 1;
    });
    // The texture entry has to exist before a jet is made with this checksum, and its corner
    // (0x40, 0x80) is what the GPU test expects as the window's offset.
    Texture* t = NewTextureEntry(0xcce0187c);
    t->u0 = 0x40, t->v0 = 0x80, t->clut = 0x7c21, t->tpage = 0x0015;
    // The step count is a global that a previous test may have advanced, and a jet's wobble, width
    // picks and hits all depend on it.
    LogicSteps = 0;
  }
  // A body of that collision radius on a list.
  CBody* body(CBody** list, const CVector& at, s16 radius = 30) {
    auto* b = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
    at::CBody_CBody(b);
    item_position(b) = at;
    b->radius = radius;
    at::CBody_AttachTo(b, list);
    return b;
  }
  // A jet 900 units long, by default along +z (heading a half turn) from (0, 0, 500).
  CSmokeJet* jet(u16 lifetime, s32 hit, const CVector& at = units(0, 0, 500), s16 heading = 2048) {
    CSmokeJet* j = new_bit<CSmokeJet>();
    const CSVector along{0, heading, 0};
    CSmokeJet_CSmokeJet(j, &at, &along, 900, lifetime, hit, 90, 180, 9, 3, 0xcce0187c);
    return j;
  }
  // The jet's field holds a PSX address, which has to be converted before the points can be read.
  static SRibbonPoint* points(CSmokeJet* j) { return psx_ptr<SRibbonPoint>(j->points); }
  CLight* light(s32 range) {
    auto* l = static_cast<CLight*>(at::CBit_New(sizeof(CLight)));
    const CVector at = units(0, 0, 1000);
    CLight_CLight(l, &at, 17, range, 40, 12, 64, 200, 150, 100, 20, 30, 40);
    return l;
  }
};

}  // namespace

TEST_F(PlacedEffects, AJetsTenPointsSpanItsLengthSwellingAndFadingFromTheNozzle) {
  // Per point: phase, pick frame, and for the nozzle the width target.
  const std::vector<s32> r = next_random({4096, 16, 60, 4096, 16});
  // A hit of 1000 or more carries two things: baddies are hurt too, and the damage is what remains
  // above 1000, here 5.
  CSmokeJet* j = jet(SMOKE_JET_PERMANENT, 1005);
  EXPECT_EQ(SpecialDisplayBitList, j);
  EXPECT_EQ(j->count, 10);
  EXPECT_EQ(j->hurts_baddies, 1);
  EXPECT_EQ(j->hit, 5);
  EXPECT_EQ(j->lifetime, SMOKE_JET_PERMANENT);
  EXPECT_NE(j->texture, 0u);
  EXPECT_EQ(j->phase[0], r[0]);
  EXPECT_EQ(j->width[0].pick_frame, r[1]);
  EXPECT_EQ(j->width[0].target, r[2] + 20);
  EXPECT_EQ(j->phase[1], r[3]);
  EXPECT_EQ(j->width[1].pick_frame, r[4]);
  s32 target = r[2] + 20;
  for (s32 i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const SRibbonPoint& p = points(j)[i];
    // Ten points have nine gaps between them, so a length of 900 puts them 100 apart.
    EXPECT_EQ(p.position, units(0, 0, 500 + 100 * i));
    EXPECT_EQ(j->rest_x[i], 0);
    EXPECT_EQ(j->phase_speed[i], 80);
    EXPECT_EQ(j->amplitude[i], i ? 11 : 0);
    EXPECT_EQ(j->width[i].target, target);
    EXPECT_EQ(p.inner, target);
    EXPECT_EQ(p.outer, target + 40);
    // Each point loses a tenth of the nozzle's colour, (10, 20, 1), so the tenth point is black.
    // The edge colour is 48/256 of the centre's: 90 gives 16.
    const u32 c[3] = {static_cast<u32>(90 - 10 * i), static_cast<u32>(180 - 20 * i), static_cast<u32>(9 - i)};
    EXPECT_EQ(p.centre_colour, c[0] | c[1] << 8 | c[2] << 16);
    EXPECT_EQ(p.edge_colour, (c[0] * 48 / 256) | (c[1] * 48 / 256) << 8 | (c[2] * 48 / 256) << 16);
    // Each target grows from the one before it, cut to an integer every time, so the order
    // matters: 40 gives 46, and 46 gives 53.
    target = target * 148 / 128;
  }
  // Exactly 1000 is the boundary: baddies still count as targets, but no damage is left.
  CSmokeJet* plain = jet(SMOKE_JET_PERMANENT, 1000);
  EXPECT_EQ(plain->hurts_baddies, 1);
  EXPECT_EQ(plain->hit, 0);
}

TEST_F(PlacedEffects, AJetWobblesScrollsAndDrawsItsWidthsTowardsTheirTargets) {
  CSmokeJet* j = jet(SMOKE_JET_PERMANENT, 0);
  LogicSteps = 64;  // u offset: sin(64 x 16) / 128 = 32
  // Phases advance by 80 a step, 5120 after 64 steps. Taking that off beforehand leaves points 1
  // and 2 at angles 1024 and 3072, the sine's two peaks. The nozzle also lands on a peak (5120 -
  // 4096 = 1024), so only its amplitude of 0 holds it still.
  const s32 phases[3] = {0, 1024 - 80 * 64, 3072 - 80 * 64};
  for (int i = 0; i < 3; ++i) j->phase[i] = phases[i];
  SRibbonPoint before[10];
  for (int i = 0; i < 10; ++i) before[i] = points(j)[i];
  for (int i = 1; i < 10; ++i) j->width[i].pick_frame = i == 4 ? 0 : 5;  // only point 4 picks at 64
  // The move draws twice here: the nozzle's new target, then the next pick frame of point 4.
  const std::vector<s32> r = next_random({60, 16});
  CSmokeJet_Move(j);
  EXPECT_EQ(j->hidden, 0);
  EXPECT_EQ(j->u_offset, 32);
  EXPECT_EQ(j->v_offset, 3);
  EXPECT_EQ(points(j)[0].position.x, 0) << "the nozzle does not swing";
  EXPECT_EQ(points(j)[1].position.x, 11 * 4096);
  EXPECT_EQ(points(j)[2].position.x, -11 * 4096);
  EXPECT_EQ(points(j)[0].inner, 20);
  EXPECT_EQ(points(j)[0].outer, 60);
  EXPECT_EQ(j->width[0].target, r[0] + 20);
  for (int i = 1; i < 10; ++i) {
    SCOPED_TRACE(i);
    // A width covers an eighth of the distance to its target in a step: from 40 towards 56 it
    // reaches 42. Point 4 is left out below because its target changes during this move.
    const s32 inner = before[i].inner + (j->width[i].target - before[i].inner) / 8;
    if (i != 4) {
      EXPECT_EQ(points(j)[i].inner, inner);
    }
    EXPECT_EQ(points(j)[i].outer, points(j)[i].inner + 40);
  }
  EXPECT_EQ(j->width[4].pick_frame, r[1]);
  EXPECT_EQ(j->width[4].target, j->width[3].target * 148 / 128);
}

TEST_F(PlacedEffects, APermanentJetFarFromTheSkaterIsHiddenAndStillATimedOneDies) {
  CSmokeJet* j = jet(SMOKE_JET_PERMANENT, 0);
  // The limit is inclusive: at 10001 units the jet hides and skips the rest of its step, at 10000
  // it shows and scrolls again.
  CBody* skater = body(&SkaterList, units(10001, 0, 500));
  CSmokeJet_Move(j);
  EXPECT_EQ(j->hidden, 1);
  EXPECT_EQ(j->v_offset, 0) << "not moved";
  item_position(skater) = units(10000, 0, 500);
  CSmokeJet_Move(j);
  EXPECT_EQ(j->hidden, 0);
  EXPECT_EQ(j->v_offset, 3);

  // Lifetimes 0 and 1 both end on the first move, so 0 must not count down past zero, while 2
  // survives it.
  for (u16 lifetime : {u16{0}, u16{1}, u16{2}}) {
    CSmokeJet* t = jet(lifetime, 0);
    CSmokeJet_Move(t);
    EXPECT_EQ(t->dead, lifetime < 2) << lifetime;
    EXPECT_EQ(t->v_offset, 3) << "the step completes";
  }
}

TEST_F(PlacedEffects, ASkaterInAJetIsHitOnceEveryFifteenFramesAndBaddiesOnlyWhenAsked) {
  CBody* skater = body(&SkaterList, units(0, 0, 900));
  CBody* baddy = body(&BaddyList, units(0, 0, 800));
  CSmokeJet* j = jet(SMOKE_JET_PERMANENT, 25);
  // Thirty steps cover two whole periods of fifteen, so two hits are due whichever step of the
  // period they fall on. The baddy stands in the jet too, but 25 is below 1000 and spares it.
  for (s32 step = 1; step <= 30; ++step) {
    LogicSteps = step;
    CSmokeJet_Move(j);
  }
  ASSERT_EQ(hits().size(), 2u);
  EXPECT_EQ(hits()[0].body, psx_addr(skater));
  EXPECT_EQ(hits()[0].damage, 25);
  EXPECT_EQ(hits()[0].strength, 0x1f);
  EXPECT_EQ(hits()[0].direction.z, 4096) << "along the jet";

  hits().clear();
  vdelete<VTABLE_AT_EFFECT>(j);
  jet(SMOKE_JET_PERMANENT, 1000);  // harmless: hurts baddies with nothing
  CSmokeJet* both = jet(SMOKE_JET_PERMANENT, 1007);
  // LogicSteps is still 30, a step on which a hit is due, so one move of each jet is enough.
  CSmokeJet_Move(both);
  // New jets go to the head of the list, so the next one is the harmless jet made just before. It
  // must add no call, not even for the skater.
  CSmokeJet_Move(psx_ptr<CSmokeJet>(both->next));
  ASSERT_EQ(hits().size(), 2u);
  EXPECT_EQ(hits()[0].body, psx_addr(skater));
  EXPECT_EQ(hits()[1].body, psx_addr(baddy));
  EXPECT_EQ(hits()[1].damage, 7);
}

TEST_F(PlacedEffects, TheGpuDrawsAJetsSegmentsAsWindowedGouraudTexturedQuads) {
  ScopedRecordingBackend backend;
  gpu_reset();
  // Starting at -450 and running 900 units along +x centres the jet in front of the view at a
  // depth of 1000.
  CSmokeJet* j = jet(5, 0, units(-450, 0, 1000), -1024);  // across the view, along +x
  CSmokeJet_Move(j);
  PrimPtr = first_bit_packet_;
  ClearOTagR(ot(), kViewEntries);
  Bit_DisplayAll();
  // ClearOTagR links the table from its last entry down to the first, so drawing has to start at
  // the last one.
  DrawOTag(&ot()[kViewEntries - 1]);
  const std::vector<GpuCall> drawn = backend.recorder.drawn();
  ASSERT_EQ(drawn.size(), 9u * 4 * 2) << "nine segments of four quads of two triangles";
  // Within the 64 x 64 window from the texture's corner (0x40, 0x80), blended as its page says.
  for (const GpuCall& c : drawn) {
    EXPECT_EQ(c.kind, GpuCall::Triangle);
    EXPECT_TRUE(c.state.textured);
    EXPECT_TRUE(c.state.semi);
    EXPECT_EQ(c.state.abr, 0);
    EXPECT_EQ(c.state.win_mask_x, 63);
    EXPECT_EQ(c.state.win_mask_y, 63);
    EXPECT_EQ(c.state.win_offset_x, 0x40);
    EXPECT_EQ(c.state.win_offset_y, 0x80);
  }
}

TEST_F(PlacedEffects, ALightsGlowComesWithTheSkaterInRangeAndGoesWithItOrTheLight) {
  // The free memory is noted before anything is allocated, for the comparison once the light, its
  // glows and the skater are gone.
  const u32 before = free_bytes();
  CLight* l = light(500);
  EXPECT_EQ(NonRenderedBitList, l);
  EXPECT_EQ(l->kind, BIT_KIND_LIGHT);
  EXPECT_EQ(l->lifetime, 17);
  EXPECT_EQ(l->on, 1);
  CLight_Move(l);
  EXPECT_EQ(l->glow, 0u) << "no skater";
  CBody* skater = body(&SkaterList, units(300, 0, 1200));  // 300 + 200 / 2 = 400
  CLight_Move(l);
  ASSERT_NE(l->glow, 0u);
  auto* glow = psx_ptr<CWobblyGlow>(l->glow);
  EXPECT_EQ(GlowBitList, glow);
  // A persistent glow is left to its light by the list-wide deletion, which keeps it from being
  // destroyed twice at the end of the level.
  EXPECT_EQ(glow->persistent, 1);
  EXPECT_EQ(glow->base_radius, 40);
  EXPECT_EQ(glow->amplitude, 10);
  EXPECT_EQ(glow->centre_colour, 0x326496c8u);
  // The glow's angle follows the skater's distance, at ten sixteenths of it: 400 gives 250, and
  // the 100 below gives 62.
  EXPECT_EQ(glow->start_angle, 400 * 10 / 16);
  item_position(skater) = units(100, 0, 1000);
  CLight_Move(l);
  EXPECT_EQ(psx_ptr<CWobblyGlow>(l->glow), glow) << "the same glow";
  EXPECT_EQ(glow->start_angle, 100 * 10 / 16);
  item_position(skater) = units(500, 0, 1000);
  // The range is exclusive: a distance of 500 against a range of 500 already puts the glow out.
  CLight_Move(l);
  EXPECT_EQ(l->glow, 0u) << "at its range";
  EXPECT_EQ(GlowBitList, nullptr);
  item_position(skater) = units(0, 0, 1000);
  CLight_Move(l);
  EXPECT_NE(l->glow, 0u);
  l->on = 0;
  CLight_Move(l);
  EXPECT_EQ(l->glow, 0u) << "deactivated";
  l->on = 1;
  CLight_Move(l);
  EXPECT_NE(l->glow, 0u) << "active again";

  // The skater now stands on the light's own position, so even a distance of 0 does not light a
  // range of 0.
  CLight* none = light(0);
  CLight_Move(none);
  EXPECT_EQ(none->glow, 0u) << "a range of 0";

  // The level's end destroys each light once and its glow once.
  Bit_DeleteAll();
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(GlowBitList, nullptr);
  // The skater is not a bit, so Bit_DeleteAll leaves it, and it has to be freed by hand before the
  // memory is compared.
  vdelete<VTABLE_AT_GAME_OBJECT>(skater);
  EXPECT_EQ(free_bytes(), before);
}

// A ring of 12 points (as the skater's ripples have) steps 4096 / 12 = 341 a point, which would
// end 4 short of a turn: its last point is the start point itself.
TEST_F(PlacedEffects, ARippleOfTwelvePointsClosesExactlyOnItsStart) {
  const CVector at = units(10, 50, 600);
  CFlatRipple* r = new_bit<CFlatRipple>();
  CFlatRipple_CFlatRipple(r, &at, 2000, 221, 238, 255, 12, 1000);
  // The constructor picks a random start angle; zeroing it puts the start point straight along +x,
  // at 10 + 1000.
  r->start_angle = 0;
  CFlatRipple_Move(r);
  ASSERT_EQ(r->radius, 1000);
  EXPECT_EQ(r->start, units(1010, 50, 600));
  const SPolyPoint* p = psx_ptr<SPolyPoint>(r->points);
  EXPECT_EQ(p[11].position, r->start);
  // Point i lies i + 1 steps past the start, so point 10 is at 11 x 341 = 3751. A twelfth step
  // would give 4092 instead of 4096, hence the last point's copy of the start.
  const s32 a = 11 * 341;
  EXPECT_EQ(p[10].position, (CVector{at.x + 1000 * SinCosTable[a].cos / 4096 * 4096, at.y,
                                     at.z + 1000 * SinCosTable[a].sin / 4096 * 4096}));
}

TEST_F(PlacedEffects, ARippleWidensFadesAndClosesOnItsStartPoint) {
  const CVector at = units(10, 50, 600);
  const s32 angle = next_random({4096})[0];
  CFlatRipple* r = new_bit<CFlatRipple>();
  CFlatRipple_CFlatRipple(r, &at, 40, 200, 100, 50, 4, 10);
  EXPECT_EQ(PolyLineBitList, r);
  EXPECT_EQ(r->start_angle, angle);
  EXPECT_EQ(r->count, 4);
  for (s32 i = 0; i < 4; ++i) {
    EXPECT_EQ(psx_ptr<SPolyPoint>(r->points)[i].position, at);
    // The top byte 0x42 is the GPU's code for a semi-transparent line; below it lie blue 50, green
    // 100 and red 200.
    EXPECT_EQ(psx_ptr<SPolyPoint>(r->points)[i].colour, 0x423264c8u);
  }
  r->start_angle = 0;
  CFlatRipple_Move(r);
  EXPECT_EQ(r->radius, 10);
  EXPECT_FALSE(r->dead);
  // k = 30 x 256 / 40 = 192.
  const u32 colour = 0x42000000u | (200 * 192 >> 8) | (100 * 192 >> 8) << 8 | (50 * 192 >> 8) << 16;
  // Four points are a quarter turn apart, and the first is already one step past the start, so the
  // ring runs +z, -x, -z and back to +x.
  const CVector expected[4] = {units(10, 50, 610), units(0, 50, 600), units(10, 50, 590), units(20, 50, 600)};
  EXPECT_EQ(r->start, units(20, 50, 600));
  for (s32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(psx_ptr<SPolyPoint>(r->points)[i].position, expected[i]);
    EXPECT_EQ(psx_ptr<SPolyPoint>(r->points)[i].colour, colour);
  }
  // At an eighth of a turn the products are cut to whole units.
  r->start_angle = 512;
  CFlatRipple_Move(r);
  // The second move brings the radius to 20. The division comes before the scaling by 4096, so
  // 14.14 units become 14.
  const s32 cut = 20 * SinCosTable[512].cos / 4096 * 4096;
  EXPECT_EQ(r->start, (CVector{at.x + cut, at.y, at.z + 20 * SinCosTable[512].sin / 4096 * 4096}));
  EXPECT_EQ(psx_ptr<SPolyPoint>(r->points)[3].position, r->start) << "the ring closes";

  // Drawn as semi-transparent lines.
  ScopedRecordingBackend backend;
  gpu_reset();
  PrimPtr = first_bit_packet_;
  ClearOTagR(ot(), kViewEntries);
  Bit_DisplayAll();
  DrawOTag(&ot()[kViewEntries - 1]);
  const std::vector<GpuCall> drawn = backend.recorder.drawn();
  // The start point and four ring points make four lines, the last of them ending where the first
  // began.
  ASSERT_EQ(drawn.size(), 4u);
  for (const GpuCall& c : drawn) {
    EXPECT_EQ(c.kind, GpuCall::Line);
    EXPECT_TRUE(c.state.semi);
  }

  // Growth past the maximum: full size at once, no brightness, dead.
  CFlatRipple* burst = new_bit<CFlatRipple>();
  CFlatRipple_CFlatRipple(burst, &at, 40, 200, 100, 50, 12, 50);
  CFlatRipple_Move(burst);
  // The radius is held at its maximum of 40 instead of 50, so the brightness (40 - 40) x 256 / 40
  // is 0 and only the line code is left in the colour.
  EXPECT_EQ(burst->radius, 40);
  EXPECT_TRUE(burst->dead);
  EXPECT_EQ(psx_ptr<SPolyPoint>(burst->points)[0].colour, 0x42000000u);
}
