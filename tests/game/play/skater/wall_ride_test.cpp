// The wall ride on the park's ridable wall (x 190, facing -x, z 640 to 800) and under its
// overhang, every query through the real collision; the hand plant's hold, its bail, its drop
// back in and the special plant's turn.
#include "game/play/panel/panel.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {
namespace {

class WallRide : public SkaterTest {
 protected:
  // On the wall at whole units (x 30 units off it), rolling along +z (forward -z), up along the
  // wall's normal, right = forward x up.
  void mount(CRindo* s, s32 y, s32 z, CVector velocity) {
    place(s, {park::ride_wall_x - 30, y, z}, STATE_WALL_RIDE, velocity);
    s->forward = {0, 0, -unit};
    s->up = {-unit, 0, 0};
    s->right = {0, unit, 0};
    CRindo_RotMatrixFromFRUVectors(s);
    s->start_matrix = s->matrix;
    s->normal = s->up;
    for (int i = 0; i < 3; ++i) s->surface_normal[i] = static_cast<s16>((&s->up.x)[i]);
    s->normal_frames = 25;
  }
  CRindo* on_wall(s32 y, s32 z, CVector velocity) {
    CRindo* s = make_skater();
    mount(s, y, z, velocity);
    return s;
  }
};

TEST_F(WallRide, TheWallsGravityPullsAlongItAndIsKeptAsTheSlopePush) {
  CRindo* s = on_wall(-90, 650, {0, 0, 0x20000});
  step();
  ASSERT_EQ(s->physics_state, STATE_WALL_RIDE);
  // (0, 9000, 0) projected into the upright wall is itself; the velocity follows the wall at its
  // speed and gains the pull.
  EXPECT_EQ(s->slope_push, (CVector{0, 9000, 0}));
  EXPECT_EQ(s->physics_normal[0], -unit);
  EXPECT_EQ(s->physics_normal[1], 0);
  EXPECT_EQ(s->velocity, (CVector{0, 9000, 0x20000}));
  EXPECT_EQ(item_position(s), units(park::ride_wall_x - 30, -90, 682)) << "30 units off the wall";
  EXPECT_EQ(s->up, (CVector{-unit, 0, 0}));
  // The pull turns the skater towards the fall line over the next steps.
  steps(3);
  EXPECT_EQ(s->physics_state, STATE_WALL_RIDE);
  EXPECT_GT(s->velocity.y, 9000);
  EXPECT_NE(s->fall_turn, 0);
}

TEST_F(WallRide, RunningOffTheEndLeavesIntoTheAirWithTheWallRideScoreAndAQuarterTurn) {
  struct Case {
    u32 anim;
    bool switched;
    bool up_from_right;  // right = old up and up = -old right, else right = -old up, up = old right
  };
  const Case cases[] = {{35, false, true}, {35, true, false}, {36, false, false}, {36, true, true}};
  for (const Case& c : cases) {
    hook_log().clear();
    CRindo* s = on_wall(-60, park::ride_wall_z1 + 5, {0, 0, 0x10000});
    s->run_end_time = 100000;
    s->sequence_open = 1;  // opened by the jump onto the wall
    CRindo_Debug_RunAnim(s, c.anim);
    if (c.switched) s->display_flags |= RINDO_REGULAR_STANCE;
    const CVector up = s->up, right = s->right;
    CRindo_DoWallRidePhysics(s);
    EXPECT_EQ(s->physics_state, STATE_AIR);
    EXPECT_EQ(combo(s), (std::vector<std::string>{"WALL RIDE,500"}));
    EXPECT_EQ(s->fall_line_frames, 15) << "a new sequence in the air";
    EXPECT_EQ(s->anim, 27);
    EXPECT_EQ(s->tricks_allowed, 1);
    EXPECT_EQ(s->right, c.up_from_right ? up : -up) << c.anim << c.switched;
    EXPECT_EQ(s->up, c.up_from_right ? -right : right) << c.anim << c.switched;
    EXPECT_EQ(s->acceleration, (CVector{0, 9000, 0})) << "the wall's gravity";
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(WallRide, TheWallRideScoreGoesThroughTheRepeats) {
  CRindo* s = make_skater();
  s->run_end_time = 100000;
  for (s32 score : {500, 375}) {
    hook_log().clear();
    s->physics_state = STATE_AIR;
    CRindo_Trick_StartSequence(s);
    mount(s, -60, park::ride_wall_z1 - 10, {0, 0, 0x60000});
    s32 guard = 0;
    while (s->physics_state == STATE_WALL_RIDE && ++guard < 10) step();
    EXPECT_EQ(s->physics_state, STATE_AIR);
    ASSERT_FALSE(combo(s).empty());
    EXPECT_EQ(combo(s).back(), "WALL RIDE," + std::to_string(score));
  }
}

TEST_F(WallRide, AWallThatTurnsIntoFloorPutsTheSkaterOnTheGroundWithoutABail) {
  // Down the wall onto the floor (the forward line meets the floor), and a skater whose probe
  // into the "wall" finds the floor.
  {
    CRindo* s = on_wall(-45, 700, {0, 0x30000, 0x10000});
    s->run_end_time = 100000;
    s->sequence_open = 1;
    s32 guard = 0;
    while (s->physics_state == STATE_WALL_RIDE && ++guard < 20) step();
    EXPECT_EQ(s->physics_state, STATE_GROUND);
    EXPECT_EQ(s->up, (CVector{0, -unit, 0}));
    EXPECT_EQ(s->velocity.y, 0) << "the velocity follows the floor";
    EXPECT_EQ(item_position(s).y, (park::floor_y - 30) * unit);
    // It stays upright on the floor: the normal it eases to is the floor's.
    EXPECT_EQ(s->normal, (CVector{0, -unit, 0}));
    steps(3);
    EXPECT_EQ(s->up, (CVector{0, -unit, 0}));
    EXPECT_EQ(item_position(s).y, (park::floor_y - 30) * unit);
    EXPECT_EQ(s->bailing, 0);
    EXPECT_EQ(s->panel.tricks_landed, 0) << "only leaving into the air scores";
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
  {
    CRindo* s = on_wall(-38, 300, {0, 0, 0});
    item_position(s).x = s->pos_before.x = 0;
    s->up = {0, -unit, 0};
    s->right = {-unit, 0, 0};
    CRindo_RotMatrixFromFRUVectors(s);
    CRindo_DoWallRidePhysics(s);
    EXPECT_EQ(s->physics_state, STATE_GROUND);
    EXPECT_EQ(s->normal_frames, 0);
    EXPECT_EQ(s->surface_normal[1], -unit);
    EXPECT_EQ(s->bailing, 0);
  }
}

// Riding the overhang's underside (y -90, facing down), 10 units below it: a face whose normal's
// y is above 3277 looks downwards and drops the skater; the underside reported with a y of 3277
// is kept to.
TEST_F(WallRide, AFaceLookingDownwardsDropsTheSkaterWithAGrunt) {
  struct Case {
    std::optional<std::array<s16, 3>> normal;  // the underside's normal as the query reports it
    bool drops;
  };
  const Case cases[] = {{std::nullopt, true}, {{{0, 3278, -2456}}, true}, {{{0, 3277, -2458}}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal ? (*c.normal)[1] : 4096);
    if (c.normal) tilt_hits(*c.normal, {{0, unit, 0}});
    CRindo* s = on_wall(-80, 750, {0, 0, 0});
    item_position(s).x = s->pos_before.x = 0;
    s->up = {0, unit, 0};
    s->right = {unit, 0, 0};
    CRindo_RotMatrixFromFRUVectors(s);
    const CVector start = s->pos_before;
    hook_log().clear();
    CRindo_DoWallRidePhysics(s);
    EXPECT_EQ(s->physics_state, c.drops ? STATE_AIR : STATE_WALL_RIDE);
    EXPECT_EQ(grunted(), c.drops);
    if (c.drops) {
      EXPECT_EQ(item_position(s), start);
      EXPECT_EQ(s->tricks_allowed, 1);
    }
    EXPECT_EQ(s->bailing, 0);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(WallRide, AFinishedWallRideAnimationWobblesBetweenFramesSevenAndNine) {
  CRindo* s = make_skater();
  const s32 expected[] = {7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9, 8, 8, 8, 8, 7};  // 60 / 15 = 4 ticks a frame
  // From a clock of 16, a tick a frame.
  for (s32 t = 0; t < 17; ++t) {
    mount(s, -90, 700, {0, 0, 0x10000});
    CRindo_Debug_RunAnim(s, 35);
    s->finished = 1;
    pass_frames_to(16 + t);
    ASSERT_EQ(GameTimeTicks, 16 + t);
    CRindo_DoWallRidePhysics(s);
    EXPECT_EQ(s->frame, expected[t]) << t;
  }
}

class HandPlant : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s = make_skater();
    place(s, {0, -60, 300}, STATE_HAND_PLANT, {0, -0x8000, 0});
    face(s, 0);
    s->rate = 0x10000;
    CRindo_Debug_RunAnim1(s, 34, 20);
    // The plant's own entry in the combo list.
    s->panel.trick_count = 1;
    CTrick_Set(&s->panel.tricks[0], "Handplant", 1000, 0);
    hook_log().clear();
  }
  CRindo* s = nullptr;
};

TEST_F(HandPlant, HoldingScoresTwentyAFrameAndPastTwentyFramesBails) {
  for (s32 i = 1; i <= 20; ++i) {
    step({GRIND});
    ASSERT_EQ(s->physics_state, STATE_HAND_PLANT) << i;
    EXPECT_EQ(s->plant_hold, i);
    EXPECT_EQ(s->rail_jump_cooldown, 5);
    EXPECT_GE(s->frame, 20);
    EXPECT_LE(s->frame, 23);
  }
  EXPECT_EQ(combo(s), (std::vector<std::string>{"Handplant,1400"})) << "20 frames of 20";
  step({GRIND});
  EXPECT_EQ(s->bailing, 1);
  EXPECT_EQ(s->anim, 56);
  EXPECT_EQ(s->bail_substate, 9);
  EXPECT_TRUE(combo(s).empty()) << "the bail loses the combo";
  EXPECT_EQ(s->panel.tricks[0].score, 1420) << "the 21st frame still scores";
}

TEST_F(HandPlant, TheDropBackInPushesHarderTheLongerTheHold) {
  struct Case {
    s32 held;
    s32 vy;
  };
  const Case cases[] = {{10, 286720}, {0, 40 * unit}, {2, 46 * unit}};
  for (const Case& c : cases) {
    SetUp();
    steps(c.held, {GRIND});
    step();  // let go: the counter is made negative
    ASSERT_EQ(s->plant_hold, -c.held);
    s32 guard = 0;
    while (s->physics_state == STATE_HAND_PLANT && ++guard < 40) {
      const CVector before = item_position(s);
      const CVector up = s->up;
      hook_log().clear();
      CRindo_DoHandPlantPhysics(s);
      if (s->physics_state == STATE_HAND_PLANT) {
        step();
        continue;
      }
      EXPECT_EQ(s->velocity.y, c.vy) << c.held;
      EXPECT_EQ(item_position(s), before + up * 30);
    }
    EXPECT_EQ(s->physics_state, STATE_GROUND);
    EXPECT_EQ(s->tricks_allowed, 0);
    EXPECT_EQ(s->landings, 1);
    EXPECT_TRUE(combo(s).empty()) << "the plant's combo is banked";
    EXPECT_EQ(s->special_meter, s->panel.points_to_count) << "a scored landing: its points fill the meter";
    EXPECT_GT(s->frame, 30);
    EXPECT_EQ(s->rail_jump_cooldown, 5);
  }
}

TEST_F(HandPlant, TheSpecialPlantTurnsTheSkaterAbout) {
  CRindo_Debug_RunAnim1(s, 63, 0);
  s->finished = 1;
  s->pending_flip = s->pending_switch = 1;
  const CVector forward = s->forward, right = s->right, up = s->up;
  const u32 flags = s->display_flags;
  CRindo_DoHandPlantPhysics(s);
  EXPECT_EQ(s->physics_state, STATE_GROUND);
  EXPECT_EQ(s->forward, -forward);
  EXPECT_EQ(s->right, -right);
  EXPECT_EQ(s->up, up);
  EXPECT_EQ(s->matrix.m[2][2], static_cast<s16>(-forward.z));
  EXPECT_EQ(s->display_flags, flags ^ RINDO_REGULAR_STANCE) << "the pending flips were not applied";
  EXPECT_EQ(s->anim, 0);
  EXPECT_EQ(s->pending_flip, 0);
  EXPECT_EQ(s->pending_switch, 0);
}

TEST_F(HandPlant, AnyOtherAnimationBails) {
  CRindo_Debug_RunAnim(s, 14);
  s->rail_jump_cooldown = 0;
  CRindo_DoHandPlantPhysics(s);
  EXPECT_EQ(s->bailing, 1);
  EXPECT_EQ(s->bail_kind, 0);
  EXPECT_EQ(s->rail_jump_cooldown, 5);
}

}  // namespace
}  // namespace skater_test
