// The skater's looping sounds by state, terrain, level and speed; water contact and its
// ripples; the shadow under the skater; the glow and its fade; the light level of the face
// below.
#include <string>
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/play/skater/skater_cheats.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {
namespace {

class SkaterSurroundings : public SkaterTest {
 protected:
  // A skater whose effective attributes are all 6: the reference speed A is 10321920.
  CRindo* skater_at_six() {
    GCheatSkaterOverride = 6;
    CRindo* s = make_skater();
    hook_log().clear();
    restart_voices();
    return s;
  }
  void TearDown() override {
    GCheatSkaterOverride = 0;
    SkaterTest::TearDown();
  }
  static std::string log_text() {
    std::string text;
    for (const std::string& line : hook_log()) text += line + ";";
    hook_log().clear();
    return text;
  }
};

TEST_F(SkaterSurroundings, TheRollingLoopFollowsTheSpeed) {
  struct Case {
    s32 vx;
    const char* calls;
  } cases[] = {
      {0, "SFX_PlayX(1,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,700);"},
      {0x20000, "SFX_ModifyVol(1,11514,11514);SFX_SetVoicePitch(1,728);"},
      {0x40000, "SFX_ModifyVol(1,23028,23028);SFX_SetVoicePitch(1,1023);"},
  };
  CRindo* s = skater_at_six();
  s->physics_state = STATE_GROUND;
  s->terrain = 2;
  for (const Case& c : cases) {
    s->velocity = {c.vx, 0, 0};
    CRindo_HandleContinuousSounds(s);
    EXPECT_EQ(log_text(), c.calls) << c.vx;
  }
  EXPECT_EQ(s->loop_volume, 23028);
  EXPECT_EQ(s->loop_pitch, 1023);
}

TEST_F(SkaterSurroundings, TheRollingLoopOfATerrainDependsOnTheLevel) {
  struct Case {
    s32 level, terrain;
    const char* calls;
  } cases[] = {
      {0, 1, "SFX_PlayX(73,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,700);"},
      {8, 1, "SFX_PlayX(171,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,700);"},
      {0, 4, "SFX_PlayX(56,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,630);"},
      {7, 4, "SFX_PlayX(169,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,770);"},
      {0, 9, "SFX_PlayX(0,8192,0);SFX_ModifyVol(1,0,0);SFX_SetVoicePitch(1,700);"},
  };
  for (const Case& c : cases) {
    CRindo* s = skater_at_six();
    LevelIndex = c.level;
    s->physics_state = STATE_GROUND;
    s->terrain = c.terrain;
    CRindo_HandleContinuousSounds(s);
    EXPECT_EQ(log_text(), c.calls) << c.level << " " << c.terrain;
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
  // The volume percentage scales the speed's volume: 150 % on level 8's terrain 1.
  CRindo* s = skater_at_six();
  LevelIndex = 8;
  s->physics_state = STATE_GROUND;
  s->terrain = 1;
  s->velocity = {0x20000, 0, 0};
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(s->loop_volume, 11514 * 150 / 100);
}

TEST_F(SkaterSurroundings, ATerrainChangeOrABailRestartsOrStopsTheRollingLoop) {
  CRindo* s = skater_at_six();
  s->physics_state = STATE_GROUND;
  s->terrain = 2;
  CRindo_HandleContinuousSounds(s);
  log_text();
  s->terrain = 3;
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_Stop(1);SFX_PlayX(33,8192,0);SFX_ModifyVol(2,0,0);SFX_SetVoicePitch(2,700);");
  s->bailing = 1;
  CRindo_HandleContinuousSounds(s);
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_Stop(2);");
  s->bailing = 0;
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_PlayX(33,8192,0);SFX_ModifyVol(4,0,0);SFX_SetVoicePitch(4,700);");
  s->physics_state = STATE_AIR;
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_Stop(4);SFX_PlayX(7,0,0);SFX_SetVoicePitch(8,400);");
}

TEST_F(SkaterSurroundings, TheWindStartsFromTheSpeedAndFades) {
  CRindo* s = skater_at_six();
  s->physics_state = STATE_AIR;
  s->velocity = {0x20000, 0, 0};
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_PlayX(7,758,758);SFX_SetVoicePitch(1,728);");
  EXPECT_EQ(s->loop_volume, 1137);
  CRindo_HandleContinuousSounds(s);
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_ModifyVol(1,1102,1102);SFX_ModifyVol(1,1068,1068);");
  s->physics_state = STATE_GROUND;
  CRindo_HandleContinuousSounds(s);
  ASSERT_GE(hook_log().size(), 2u);
  EXPECT_EQ(hook_log()[1], "SFX_Stop(1)");  // after the rolling loop's start
  log_text();

  // A hand plant blows as hard as a fast skater, whatever the speed.
  s->physics_state = STATE_HAND_PLANT;
  s->velocity = {0, 0, 0};
  CRindo_HandleContinuousSounds(s);
  EXPECT_EQ(log_text(), "SFX_Stop(2);SFX_PlayX(7,1736,1736);SFX_SetVoicePitch(4,1023);");
  EXPECT_EQ(s->loop_volume, 2604);
}

TEST_F(SkaterSurroundings, GrindAndWallRideLoopsLastAsLongAsTheirStates) {
  struct Case {
    s32 level, grind_kind, rail_sound;
    const char* calls;
  } cases[] = {
      {0, 0, 0, "SFX_PlayX(13,8192,0);"}, {0, 1, 2, "SFX_PlayX(11,8192,0);"},
      {0, 2, 1, "SFX_PlayX(12,8192,0);"}, {8, 0, 3, "SFX_PlayX(170,8192,0);"},
  };
  for (const Case& c : cases) {
    CRindo* s = skater_at_six();
    LevelIndex = c.level;
    s->physics_state = STATE_GRIND;
    s->grind_kind = c.grind_kind;
    s->rail_sound = c.rail_sound;
    CRindo_HandleContinuousSounds(s);
    CRindo_HandleContinuousSounds(s);
    EXPECT_EQ(log_text(), c.calls) << c.level << " " << c.grind_kind << " " << c.rail_sound;
    s->physics_state = STATE_WALL_RIDE;
    CRindo_HandleContinuousSounds(s);
    EXPECT_EQ(log_text(), "SFX_PlayX(15,8192,0);SFX_Stop(1);") << c.grind_kind;
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

// The ripples on the poly-line list, oldest first.
std::vector<const CFlatRipple*> ripples() {
  std::vector<const CFlatRipple*> made;
  for (CBit* b = PolyLineBitList; b; b = next_bit(b)) made.insert(made.begin(), static_cast<CFlatRipple*>(b));
  return made;
}

TEST_F(SkaterSurroundings, WaterSplashesOnceAndRipplesEveryFourthStep) {
  PolyLineBitList = nullptr;
  CRindo* s = make_skater();
  place(s, {10, -38, -150}, STATE_GROUND);
  WaterLevels[0] = -30 * unit;  // 8 units above the skater's origin: it reaches the water
  hook_log().clear();
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  for (s32 step = 4; step < 12; ++step) {
    LogicSteps = step;
    CRindo_HandleWater(s);
  }
  EXPECT_EQ(log_text(), "SFX_PlayX(43,8192,0);");
  EXPECT_TRUE(s->flags & ITEM_WATER_SPLIT);
  ASSERT_EQ(ripples().size(), 2u);

  // The random numbers in their order: distance, angle, size, growth, then the ripple's own
  // start angle; the second ripple draws after them.
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  for (const CFlatRipple* ripple : ripples()) {
    const s32 r = Redbook_Rnd(24), a = Redbook_Rnd(4096), size = Redbook_Rnd(24) + 40, growth = Redbook_Rnd(3) + 4;
    const s32 start_angle = Redbook_Rnd(4096);
    const SinCosEntry e = sin_cos_of(a);
    EXPECT_EQ(ripple->position, (CVector{10 * unit + e.sin * (r + 16), -30 * unit, -150 * unit + e.cos * (r + 16)}));
    EXPECT_EQ(ripple->max_radius, size);
    EXPECT_EQ(ripple->growth, growth);
    EXPECT_EQ(ripple->start_angle, start_angle);
    EXPECT_EQ(ripple->count, 12);
    EXPECT_EQ((std::vector<int>{ripple->rgb[0], ripple->rgb[1], ripple->rgb[2]}), (std::vector<int>{221, 238, 255}));
  }

  // Out of the water the flag clears; the second skater's water level is the other one.
  WaterLevels[0] = -10 * unit;
  CRindo_HandleWater(s);
  EXPECT_FALSE(s->flags & ITEM_WATER_SPLIT);
  // Two players: no water at all.
  WaterLevels[0] = -30 * unit;
  NumPlayers = 2;
  CRindo_HandleWater(s);
  EXPECT_FALSE(s->flags & ITEM_WATER_SPLIT);
  EXPECT_TRUE(hook_log().empty());
}

TEST_F(SkaterSurroundings, TheShadowIsDarkerNearTheFloorAndOffWhereItCannotLie) {
  CRindo* s = make_skater();
  u8* colour = static_cast<u8*>(s->shadow_colours);
  ASSERT_NE(colour, nullptr);
  struct Case {
    s32 above_floor, distance;
    u8 shade;
  } cases[] = {{50, 100, 134}, {1000, 1050, 104}, {3949, 3999, 9}};
  for (const Case& c : cases) {
    place(s, {0, park::floor_y - c.above_floor, -150}, STATE_AIR);
    query_log().clear();
    CRindo_DoShadowCheck(s);
    ASSERT_EQ(query_log().size(), 1u);
    // The query's distance and point are its own (a unit short of the floor at most).
    const SLineInfo& line = query_log()[0];
    EXPECT_NEAR(line.nearest, c.distance, 1);
    EXPECT_EQ(s->shadow_count, 1);
    EXPECT_EQ(colour[0], c.shade) << c.above_floor;
    EXPECT_EQ(colour[2], c.shade);
    EXPECT_EQ(s->ground_point, line.hit_point);
    EXPECT_EQ(s->ground_normal[1], line.hit_normal[1]);
    EXPECT_LT(line.hit_normal[1], -1901);
  }
  // Grinding, hand-planting, or nothing within 4000 units below: no shadow.
  for (s32 state : {STATE_GRIND, STATE_HAND_PLANT}) {
    place(s, {0, -38, -150}, state);
    s->shadow_count = 1;
    CRindo_DoShadowCheck(s);
    EXPECT_EQ(s->shadow_count, 0) << state;
  }
  place(s, {0, park::floor_y - 4100, -150}, STATE_AIR);
  s->shadow_count = 1;
  CRindo_DoShadowCheck(s);
  EXPECT_EQ(s->shadow_count, 0);
  // A face whose normal's y is above -1901 (looking up less) takes no shadow.
  for (const auto& [y, count] : {std::pair<s16, s32>{-1901, 1}, {-1900, 0}}) {
    tilt_hits({0, y, 0});
    place(s, {0, park::floor_y - 50, -150}, STATE_AIR);
    s->shadow_count = 1 - count;
    CRindo_DoShadowCheck(s);
    EXPECT_EQ(s->shadow_count, count) << y;
  }
}

TEST_F(SkaterSurroundings, AGlowReachesItsColourAndAQueuedStepFadesItToBlack) {
  EXPECT_EQ(GlowTowards(10, 30, 15), 25);
  EXPECT_EQ(GlowTowards(25, 30, 15), 30);
  EXPECT_EQ(GlowTowards(30, 0, 20), 10);
  EXPECT_EQ(GlowTowards(10, 0, 20), 0);

  CRindo* s = make_skater();
  s->glow_target[0] = 30, s->glow_target[1] = 20, s->glow_target[2] = 10;
  s->glow_step = 10;
  s->glow_queued_step = 15;
  std::vector<u32> words;
  for (int i = 0; i < 6; ++i) {
    CRindo_GlowUpdate(s);
    words.push_back(s->ellipsoid);
  }
  EXPECT_EQ(words, (std::vector<u32>{0x020a0a0a, 0x020a1414, 0x020a141e, 0x0200050f, 0, 0}));
  EXPECT_EQ(s->ellipsoid_size[0], 0x2000);
  EXPECT_EQ(s->ellipsoid_size[1], 10);
  EXPECT_EQ(s->glow_queued_step, 0);
  EXPECT_EQ(s->glow_step, 15);
}

TEST_F(SkaterSurroundings, TheLightLevelComesFromTheFaceOrItsCornersColours) {
  CRindo* s = make_skater();
  // A region colour table of three entries, behind its chunk's 8-byte header.
  u32 chunk = static_cast<u32>(reinterpret_cast<uintptr_t>(at::Mem_NewX(8 + 12, 1, 1)));
  psx_ref<u32>(chunk + 4) = 12;
  const u32 table = chunk + 8;
  psx_ref<u32>(table + 0) = 0x00'30'20'10;
  psx_ref<u32>(table + 4) = 0x00'60'50'40;
  psx_ref<u32>(table + 8) = 0x00'90'80'70;
  constexpr u8 region = 5;
  SpoolRegions[region].vertex_colours = table;
  Item item{};
  item.region = region;
  const u32 face = static_cast<u32>(reinterpret_cast<uintptr_t>(at::Mem_NewX(20, 1, 1)));

  struct Case {
    u16 flags;
    u32 word8;
    u32 table;
    s32 level;
  } cases[] = {
      {0x0000, 0x005a3c1e, table, 60 * 3},                // flat: (30 + 60 + 90) / 3
      {0x0810, 0x00000201, table, 240},  // a triangle over entries 1, 2, 0: (240 + 384 + 96) / 9
      {0x0800, 0x00020202, table, 312},  // a quad over 2, 2, 2, 0: (3 x 384 + 96) / 12
      {0x0810, 0x00000301, table, -1},                    // entry 3 is past the table: unchanged
      {0x0810, 0x005a3c1e, 0, 60 * 3},                    // no table: the face's own colour
  };
  for (const Case& c : cases) {
    SpoolRegions[region].vertex_colours = c.table;
    psx_ref<u16>(face) = c.flags;
    psx_ref<u32>(face + 8) = c.word8;
    s->light_level = -1;
    CRindo_CalculateDynamicLighting(s, face, &item);
    EXPECT_EQ(s->light_level, c.level) << std::hex << c.flags << " " << c.word8;
  }
  SpoolRegions[region].vertex_colours = 0;
}

}  // namespace
}  // namespace skater_test
