// Traffic cars: construction by type, the speed along a segment (the gain from rest, the slowing
// in each segment's last sixteenth, the remainder carried past a node), the path's faults, the
// horn and the "Car plant" on a van's roof.
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/world/render/render.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/engine/game/pass_frames.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

constexpr s32 kUnit = 4096;

class Car : public Script {
 protected:
  // The car's node 0 links to the path's first node (1); each path node links to the next one
  // given, the last to `last_link` (-1: none).
  static CCar* make(u16 type, const std::vector<std::array<s32, 3>>& path, std::vector<std::vector<u16>> links) {
    trg::File f;
    trg::Node& car = f.add(trg::kObjectOnPulse);
    car.object_class = type;
    car.links = {1};
    for (size_t i = 0; i < path.size(); ++i) {
      trg::Node& n = f.add(trg::kMarker);
      n.position = path[i];
      n.links = links[i];
    }
    f.add(trg::kEnd);
    load(f);
    CVector p;
    const u8* data = Trig_GetPosition(p, 0) - 12;
    auto* c = static_cast<CCar*>(at::CItem_New(CAR_SIZE));
    CCar_CCar(c, data, 0, type);
    return c;
  }
  // Frames of the car's AI, each followed by the frame loop's time step.
  static void frames(CCar* c, int n) {
    for (int i = 0; i < n; ++i) {
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(c);
      pass_game_frames(1);
    }
  }
  // The body (model 4) spans x, z -100..100 and y -100..0.
  static void give_body(CCar* c) {
    const s16 box[3][2] = {{100, -100}, {0, -100}, {100, -100}};
    give_model_box(c, box);
  }
  void SetUp() override {
    Script::SetUp();
    GameTime = GameTimeTicks = 0;
    Game_ResetFrameTimes();
    VideoInfo[0].mode = VideoInfo[1].mode = 0;
  }
};

TEST_F(Car, ItIsMadeOnItsNodesFirstLinkWithTheSoundsOfItsType) {
  CCar* taxi = make(CAR_TAXI, {{5, 200, 7}, {100, 200, 7}}, {{2}, {1}});
  EXPECT_EQ(take_log(), (Log{"InitItem(c_taxi)", "SFX_PlayX(113,0,0)"}));
  EXPECT_EQ(taxi->last_node, 1);
  EXPECT_EQ(taxi->pos[0], 5 * kUnit);
  EXPECT_EQ(taxi->pos[1], 90 * kUnit) << "110 units above the node";
  EXPECT_EQ(taxi->object_type, CAR_TAXI);
  EXPECT_EQ(taxi->engine_period, 1);
  EXPECT_EQ(taxi->voices, 1u);
  EXPECT_EQ(taxi->hit_points, 60);
  EXPECT_EQ(taxi->rate, 0x10000);
  EXPECT_EQ(CarEngineVolume, 300);
  EXPECT_EQ(BaddyList, taxi);
  CCar* police = make(CAR_POLICE, {{0, 0, 0}, {100, 0, 0}}, {{2}, {1}});
  EXPECT_EQ(take_log(), (Log{"InitItem(c_police)"})) << "no engine sound";
  EXPECT_EQ(police->engine_period, 0);
  frames(police, 2);  // a period of 0 with no voices re-places nothing
  EXPECT_EQ(take_log(), Log{});
  vdelete<VTABLE_AT_GAME_OBJECT>(taxi);
  EXPECT_EQ(take_log(), (Log{"SFX_Stop(1)"}));
  EXPECT_EQ(BaddyList, police);
}

TEST_F(Car, FromRestItGainsToTopSpeedSlowsInTheLastSixteenthAndCarriesTheRestPastTheNode) {
  CCar* c = make(CAR_VAN, {{0, 0, 0}, {10000, 0, 0}, {10000, 0, 10000}}, {{2}, {3}, {1}});
  frames(c, 79);
  EXPECT_EQ(c->velocity.x, 0x4f000);
  frames(c, 1);
  EXPECT_EQ(c->velocity.x, 0x50000) << "after 80 frames";
  EXPECT_EQ(c->pos[0], 3240 * kUnit) << "the sum of 1 to 80 units";
  frames(c, 1);
  EXPECT_EQ(c->velocity.x, 0x50000) << "kept above 0x4ffff";
  EXPECT_EQ(c->velocity.y, 0);
  EXPECT_EQ(c->velocity.z, 0);
  EXPECT_EQ(c->angles[1], -1024) << "facing along +x";
  const s32 length = 10000 * kUnit, slow = length - (length >> 4);
  bool slowed = false;
  while (c->last_node == 1) {
    // The distance along the segment is measured in whole units.
    const s32 x = c->pos[0], done = x / kUnit * kUnit, v = c->velocity.x;
    s32 s = v <= CAR_TOP_SPEED ? v + 0x1000 : v;
    if (done > slow) s -= s >> 4;
    frames(c, 1);
    if (done > slow) {
      slowed = true;
      EXPECT_LT(c->velocity.x, v + 0x1000) << "slowing at " << x;
    }
    if (s + done <= length) {
      EXPECT_EQ(c->pos[0], x + s);
      EXPECT_EQ(c->pos[2], 0);
    } else {
      EXPECT_EQ(c->last_node, 2);
      EXPECT_EQ(c->pos[0], length);
      EXPECT_EQ(c->pos[2], s + done - length) << "the rest on the next segment";
      EXPECT_EQ(c->velocity.z, v) << "the next segment's direction at the frame's start speed";
    }
    ASSERT_LT(GameTimeTicks, 1000);
  }
  EXPECT_TRUE(slowed);
  EXPECT_EQ(c->pos[1], -110 * kUnit);
}

TEST_F(Car, APathWithoutLinksOrWithEmptySegmentsStopsOrSkipsWithoutHanging) {
  // No link: the car stands on its node.
  CCar* stuck = make(CAR_VAN, {{50, 0, 0}}, {{}});
  frames(stuck, 3);
  EXPECT_EQ(stuck->pos[0], 50 * kUnit);
  EXPECT_EQ(stuck->velocity.x, 0);
  EXPECT_EQ(stuck->last_node, 1);
  // A node linked to itself: a zero-length segment every pass, at most eight a frame.
  CCar* self_linked = make(CAR_VAN, {{50, 0, 0}}, {{1}});
  frames(self_linked, 3);
  EXPECT_EQ(self_linked->pos[0], 50 * kUnit);
  // Two nodes at one place: the empty segment is passed and the car drives on to the third.
  CCar* skips = make(CAR_VAN, {{0, 0, 0}, {0, 0, 0}, {0, 0, 1000}}, {{2}, {3}, {1}});
  frames(skips, 1);
  EXPECT_EQ(skips->last_node, 2);
  EXPECT_EQ(skips->pos[2], 0x1000);
  EXPECT_EQ(skips->pos[0], 0);
}

TEST_F(Car, TwoSkatersAheadGetOneHornUntilNeitherIsAhead) {
  CCar* c = make(CAR_VAN, {{0, 0, 0}, {10000, 0, 0}}, {{2}, {1}});
  CRindo* a = make_skater();
  CRindo* b = make_skater();
  item_position(a) = units(1000, -110, 100);
  item_position(b) = units(1500, -110, -100);
  take_log();
  frames(c, 3);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(130,8192,0)"}));
  item_position(a) = units(-1000, -110, 0);  // behind
  frames(c, 2);
  EXPECT_EQ(take_log(), Log{}) << "the second is still ahead";
  item_position(b) = units(3000, -110, 0);  // out of reach
  frames(c, 1);
  item_position(b) = units(500, -110, 1000);  // beside, outside the 45 degrees
  frames(c, 1);
  EXPECT_EQ(take_log(), Log{});
  item_position(b) = units(1500, -110, 0);
  frames(c, 1);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(130,8192,0)"})) << "ahead again";
}

TEST_F(Car, ASkaterLandingOnAVansRoofScoresOneCarPlantUntilGrounded) {
  CCar* van = make(CAR_VAN, {{0, 0, 0}}, {{}});  // standing: no link
  give_body(van);
  CRindo* s = make_skater();
  s->physics_state = STATE_AIR;
  item_position(s) = item_position(van);
  s->pos[1] -= 80 * kUnit;  // 80 units above the car's origin: over the roof
  s->pos_before = item_position(s);
  s->velocity = {0x8000, 0x10000, -0x4000};
  take_log();
  frames(van, 1);
  EXPECT_EQ(s->last_car, van);
  EXPECT_EQ(s->velocity.x, 0x4000);
  EXPECT_EQ(s->velocity.z, -0x2000);
  EXPECT_EQ(s->velocity.y, 0x8000 - 0x1e000);
  const Log first = take_log();
  EXPECT_EQ(std::count(first.begin(), first.end(), "SFX_PlayX(40,8192,0)"), 1);
  frames(van, 3);
  EXPECT_EQ(std::count(log().begin(), log().end(), "SFX_PlayX(40,8192,0)"), 0) << "once";
  EXPECT_EQ(s->velocity.x, 0x4000);
}

TEST_F(Car, ASkaterRunningIntoACarIsKnockedOverOnceWithTheCrashOfItsType) {
  CCar* van = make(CAR_VAN, {{0, 0, 0}}, {{}});
  give_body(van);
  CRindo* s = make_skater();
  s->physics_state = STATE_GROUND;
  item_position(s) = item_position(van);
  s->pos[1] -= 50 * kUnit;  // beside the body, below the roof
  s->pos_before = item_position(s);
  take_log();
  frames(van, 1);
  EXPECT_EQ(s->last_car, van);
  EXPECT_EQ(s->bailing, 1);
  const Log knocked = take_log();
  EXPECT_EQ(std::count(knocked.begin(), knocked.end(), "SFX_PlayX(114,8192,0)"), 1);
  EXPECT_EQ(std::count(knocked.begin(), knocked.end(), "SFX_PlayX(131,8192,0)"), 1);
  EXPECT_EQ(std::count(knocked.begin(), knocked.end(), "SFX_PlayX(40,8192,0)"), 0) << "no car plant";
  frames(van, 2);
  EXPECT_EQ(std::count(log().begin(), log().end(), "SFX_PlayX(114,8192,0)"), 0) << "immune to the same car";
}

TEST_F(Car, NoCollisionsWithoutTheBodyModelOrDuringAReplay) {
  CCar* van = make(CAR_VAN, {{0, 0, 0}}, {{}});
  CRindo* s = make_skater();
  s->physics_state = STATE_AIR;
  item_position(s) = item_position(van);
  s->pos[1] -= 80 * kUnit;
  s->pos_before = item_position(s);
  frames(van, 1);
  EXPECT_EQ(s->last_car, nullptr) << "the region has no model 4";
  give_body(van);
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  frames(van, 1);
  EXPECT_EQ(s->last_car, nullptr) << "during playback";
  VideoInfo[0].mode = 0;
  frames(van, 1);
  EXPECT_EQ(s->last_car, van);
}

}  // namespace
