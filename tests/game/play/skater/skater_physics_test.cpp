// The skater on the synthetic park, every query through the real collision: falling and
// landing, stopping, the hole, the trigger face, the kicker, the quarter pipes, the walls, the
// overhang, the corridor, the crest and the terrains.
#include "game/engine/heap/heap.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/rails/rails.h"
#include "game/world/geom/geom.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {
namespace {

class SkaterPhysics : public SkaterTest {};

TEST_F(SkaterPhysics, AFreeFallAndItsLanding) {
  CRindo* s = make_skater();
  place(s, {0, -600, -150}, STATE_AIR);
  const s32 expected[] = {12594, 24795, 36614, 48064, 59156, 72156, 85156};
  for (s32 vy : expected) {
    step();
    ASSERT_EQ(s->velocity.y, vy);
    EXPECT_EQ(s->physics_state, STATE_AIR);
  }
  while (s->physics_state == STATE_AIR && GameTimeTicks < 400) {
    query_log().clear();
    step();
  }
  ASSERT_EQ(s->physics_state, STATE_GROUND);
  // The air's movement line (from the start of the frame) hit the floor's top (y -8): the
  // skater lands 30 units off the hit point, and the ground probe's snap (less than a unit
  // away) keeps it there.
  // (The world-floor check's line also starts there, straight down 8000 units.)
  const SLineInfo* movement = nullptr;
  for (const SLineInfo& q : query_log())
    if (q.start == s->pos_before && q.end.y - q.start.y != 8000 * unit && q.hit_item && !movement) movement = &q;
  ASSERT_NE(movement, nullptr);
  EXPECT_EQ(item_position(s), movement->hit_point + units(0, -30, 0));
  EXPECT_NEAR(item_position(s).y, (park::floor_y - 30) * unit, unit);
}

}  // namespace
}  // namespace skater_test

namespace skater_test {
namespace {

s32 speed_of_test(const CRindo* s) { return 64 * static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(dot_fixed(s->velocity, s->velocity)))); }

TEST_F(SkaterPhysics, DownStopsASlowSkaterOnFlatGroundAndBrakesAFasterOne) {
  // 0xA000 measured: stopped at once.
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND, {0, 0, 0xA000});
  const CVector start = item_position(s);
  step({DOWN});
  // Stopped (state 7): the ground handler runs, the position is put back; its ground probe
  // on a floor returns the state to 0 after the perpendicular-bail test, so each frame with
  // down held stops again.
  EXPECT_EQ(s->velocity, (CVector{0, 0, 0}));
  EXPECT_EQ(item_position(s), start);
  EXPECT_EQ(s->kick_cooldown, 2);
  EXPECT_EQ(s->bailing, 0) << "upright on a floor: no perpendicular bail";
  steps(3, {DOWN});
  EXPECT_EQ(item_position(s), start) << "stopped: the position is held";
  EXPECT_EQ(s->velocity, (CVector{0, 0, 0}));
  // Faster (41216 measures 64 x 644): the brake animation at double speed.
  vdelete<VTABLE_AT_GAME_OBJECT>(s);
  CRindo* t = make_skater();
  place(t, {-100, -38, -150}, STATE_GROUND, {0, 0, 0xA100});
  hook_log().clear();
  step({DOWN});
  EXPECT_EQ(t->physics_state, STATE_GROUND);
  EXPECT_EQ(t->anim, 49);
  EXPECT_EQ(t->rate, 0x20000);
  EXPECT_TRUE(logged("SFX_PlayX(2,8192,0)"));
  EXPECT_LT(t->velocity.z, 0xA100 - 0xA100 / 16);
}

TEST_F(SkaterPhysics, TheHolePutsTheSkaterBackEveryStep) {
  CRindo* s = make_skater();
  place(s, {130, -38, 900}, STATE_AIR, {0, 0, 0x20000});
  const CVector safe = item_position(s);
  step();
  // No floor 8000 below, none from 300 above to 100 below: the last safe position, and the
  // horizontal velocity from z: x = -z / 2, z = -z / 4.
  EXPECT_EQ(s->pos_before, safe);
  EXPECT_EQ(s->velocity, (CVector{-0x10000, 13000, -0x8000}));
  EXPECT_EQ(item_position(s), (safe + CVector{-0x10000, 0, -0x8000}));
  step();
  // Again; slower than 16 units a frame, each component then loses a 32nd.
  EXPECT_EQ(s->pos_before, safe);
  EXPECT_EQ(s->velocity.x, 0x4000 - 0x4000 / 32);
  EXPECT_EQ(s->velocity.z, 0x2000 - 0x2000 / 32);
}

// The road's dip at the floor's corner (x -200, z -200), as it falls: put back from beyond the
// edge to its last safe position, 1.6 units inside the edge, with x = -z / 2 and z = -z / 4,
// the skater drifts outwards while it falls. Its movement line, pushed out to 46 units, crosses
// the floor's top in the face test's whole units (the start's x -199.5 taken as -200) just past
// the edge, so it falls through the floor; below it the world-floor check finds nothing beneath
// and puts it 30 units above the floor it finds from 300 units above, and it lands there.
TEST_F(SkaterPhysics, FallingPastTheFloorsEdgeInWholeUnitsTheWorldFloorCheckPutsItBackAbove) {
  CareerData.auto_kick[0] = 1;  // as on the road: no slow-speed friction
  CRindo* s = make_skater();
  place(s, {0, 0, 0}, STATE_AIR, {-1578, 6500, -789});
  const CVector safe{-811006, -155652, -774143};
  item_position(s) = s->pos_before = s->prev_start_pos = s->safe_pos = safe;
  struct Frame {
    CVector pos;
    s32 state;
  };
  const Frame road[] = {{{-812584, -149152, -774932}, STATE_AIR}, {{-814162, -129652, -775721}, STATE_AIR},
                        {{-815740, -97152, -776510}, STATE_AIR},  {{-817318, -51652, -777299}, STATE_AIR},
                        {{-818896, 6848, -778088}, STATE_AIR},    {{-820778, -84184, -779029}, STATE_AIR},
                        {{-819200, -155654, -778240}, STATE_GROUND}};
  for (const Frame& f : road) {
    step();
    EXPECT_EQ(item_position(s), f.pos);
    EXPECT_EQ(s->physics_state, f.state);
  }
}

TEST_F(SkaterPhysics, TheTriggerFaceFiresOnceAndAStillSkaterFiresNone) {
  CRindo* s = make_skater();
  face(s, 1024);  // rolling along +x
  place(s, {135, -38, -150}, STATE_GROUND, {4 * unit, 0, 0});
  steps(8);
  EXPECT_GT(item_position(s).x, 150 * unit);
  EXPECT_EQ(count_logged("SFX_PlayX(99,8192,0)"), 1);
  // Standing on the face's plane: no movement, no line.
  hook_log().clear();
  CRindo* still = make_skater();
  place(still, {150, -38, -100}, STATE_GROUND);
  vdelete<VTABLE_AT_GAME_OBJECT>(s);
  steps(4);
  EXPECT_EQ(count_logged("SFX_PlayX(99,8192,0)"), 0);
}


TEST_F(SkaterPhysics, AJumpOffTheKickerIsAShortAir) {
  CRindo* s = make_skater();
  place(s, {-135, -38, 420}, STATE_GROUND, {0, 0, 8 * unit});
  s32 guard = 0;
  while (item_position(s).z < (park::kicker_z0 + 5) * unit && ++guard < 20) step();
  EXPECT_EQ(s->surface_launch, park::launch) << "on the kicker's launch face";
  steps(2, {OLLIE});
  step();  // released: the jump
  EXPECT_EQ(s->physics_state, STATE_SHORT_AIR);
  EXPECT_EQ(s->launch_jump, park::launch);
  EXPECT_EQ(s->short_air_time, GameTimeTicks);
  EXPECT_EQ(s->jumps, 1);
  EXPECT_TRUE(logged("SFX_PlayX(6,8192,0)"));
  EXPECT_EQ(s->anim, 4) << "the ollie";
  // The short air becomes an ordinary one after 25 ticks (13 steps).
  steps(12);
  EXPECT_EQ(s->physics_state, STATE_SHORT_AIR);
  step();
  EXPECT_EQ(s->physics_state, STATE_AIR);
}

TEST_F(SkaterPhysics, RollingUpAQuarterPipeRidesIt) {
  CRindo* s = make_skater();
  place(s, {0, -38, 480}, STATE_GROUND, {0, 0, 16 * unit});
  s->run_end_time = 100000;
  s32 guard = 0;
  while (s->physics_state == STATE_GROUND && ++guard < 20) step();
  EXPECT_EQ(s->physics_state, STATE_VERT);
  EXPECT_EQ(s->tricks_allowed, 1);
  EXPECT_EQ(s->anim, 14);
  EXPECT_EQ(s->sequence_open, 1) << "a trick sequence starts";
  // The ramp's slope push is the forward vector scaled by 13000 with x and z negated.
  EXPECT_NE(s->slope_push, (CVector{0, 0, 0}));
}

TEST_F(SkaterPhysics, UpHeldOnARampFaceWithoutTheFlagLaunchesIntoTheAir) {
  CRindo* s = make_skater();
  place(s, {135, -38, 440}, STATE_GROUND, {0, 0, 16 * unit});
  steps(3, {UP});  // up alone for more than 4 ticks before the ramp
  ASSERT_LT(item_position(s).z, park::pipe_z0 * unit);
  s32 guard = 0;
  while (s->physics_state == STATE_GROUND && ++guard < 20) step({UP});
  EXPECT_EQ(s->physics_state, STATE_AIR);
  EXPECT_EQ(s->anim, 14);
  EXPECT_EQ(s->tricks_allowed, 1);
  EXPECT_EQ(s->surface_launch, 0);
}

TEST_F(SkaterPhysics, TheOverhangBouncesTheSkaterDown) {
  CRindo* s = make_skater();
  place(s, {0, -60, 705}, STATE_AIR, {0, -40 * unit, 0x20000});
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  s32 guard = 0;
  while (s->trick_lockout == 0 && ++guard < 20) step();
  ASSERT_EQ(s->trick_lockout, 15);
  EXPECT_EQ(s->physics_state, STATE_AIR);
  EXPECT_EQ(s->surface_normal[1], -4096) << "righted to level";
  EXPECT_EQ(s->normal_frames, 0);
  EXPECT_EQ(s->tricks_allowed, 1);
  EXPECT_GT(s->velocity.y, 0) << "now moving down";
  // The push of 1 in 3 from the level's seed: no other random number was drawn.
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  s32 dx = 0, dz = 0;
  if (Redbook_Rnd(3) == 0) {
    dx = Redbook_Rnd(16384) - 8192;
    dz = Redbook_Rnd(16384) - 8192;
  }
  EXPECT_EQ(s->velocity.x, dx);
  EXPECT_EQ(s->velocity.z, 0x20000 + dz);
  EXPECT_EQ(s->bailing, 0) << "the grind button is not held";
}

// The grind button meets the overhang's underside from below: a face whose normal's y is above
// 3277 looks downwards and cannot be ridden; the underside reported with a y of 3277 (and its
// slope across the skater's heading) is ridden. The last wall ride is long past.
TEST_F(SkaterPhysics, TheGrindButtonAtTheOverhangBails) {
  struct Case {
    std::optional<std::array<s16, 3>> normal;  // the underside's normal as the query reports it
    bool rides;
  };
  const Case cases[] = {{std::nullopt, false}, {{{-2456, 3278, 0}}, false}, {{{-2458, 3277, 0}}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal ? (*c.normal)[1] : 4096);
    if (c.normal) tilt_hits(*c.normal, {{0, unit, 0}});
    CRindo* s = make_skater();
    place(s, {0, -60, 705}, STATE_AIR, {0, -40 * unit, 0x20000});
    s->wall_ride_time = GameTimeTicks - 1000;
    hook_log().clear();
    steps(2, {GRIND});
    EXPECT_EQ(s->bailing == 1, !c.rides);
    EXPECT_EQ(s->physics_state == STATE_WALL_RIDE, c.rides);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

// The grind button counts while held or released fewer than 20 frames before; a wall ride needs
// more than 40 ticks since the last one, else the skater bails. The first case, the button held,
// finds the step of the contact the others are timed to.
TEST_F(SkaterPhysics, TheWallRideWallWithTheGrindButton) {
  struct Case {
    s32 since_last_ride;  // ticks at the contact
    s32 released;         // frames since the button's release at the contact; 0: held
    bool rides, bails;
  };
  const Case cases[] = {{1000, 0, true, false}, {41, 0, true, false}, {40, 0, false, true},
                        {1000, 19, true, false}, {1000, 20, false, false}};
  s32 contact = 0;  // steps from the start to the contact
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.since_last_ride << " " << c.released);
    if (c.released) {
      step({GRIND});  // the pads alone: no skater yet
      steps(c.released - contact, {});
    }
    CRindo* s = make_skater();
    face(s, 1024 - 256);  // towards +x and a little +z: not head on
    place(s, {160, -60, 700}, STATE_AIR, {6 * unit, 0, 4 * unit});
    const PadStep pad{c.released ? u16{0} : GRIND};
    hook_log().clear();
    s->wall_ride_time = GameTimeTicks + 2 * contact - c.since_last_ride;
    if (!contact) {
      while (s->physics_state == STATE_AIR && ++contact < 20) step(pad);
      ASSERT_EQ(s->physics_state, STATE_WALL_RIDE);
      ASSERT_LE(contact, 19);
      EXPECT_EQ(s->wall_ride_time, GameTimeTicks);
      EXPECT_TRUE(s->anim == 35 || s->anim == 36);
      EXPECT_EQ(s->up.x, -4096) << "standing on the wall";
    } else {
      steps(contact, pad);
    }
    EXPECT_EQ(s->physics_state == STATE_WALL_RIDE, c.rides);
    EXPECT_EQ(s->bailing == 1, c.bails);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(SkaterPhysics, AWallMetHeadOnStumbles) {
  CRindo* s = make_skater();
  place(s, {-135, -38, 700}, STATE_GROUND, {0, 0, 10 * unit});
  s32 guard = 0;
  while (!grunted() && ++guard < 20) step();
  EXPECT_TRUE(grunted());
  EXPECT_EQ(s->anim, 12);
  EXPECT_LT(item_position(s).z, park::wall_z * unit);
  EXPECT_LE(s->velocity.z, 205) << "the velocity into the wall is taken away";
}

TEST_F(SkaterPhysics, TheCorridorsWallsKeepTheSkaterBetweenThem) {
  CRindo* s = make_skater();
  place(s, {0, -38, 860}, STATE_GROUND, {0, 0, 6 * unit});
  steps(8);
  EXPECT_GE(item_position(s).x, park::corridor_x0 * unit);
  EXPECT_LE(item_position(s).x, park::corridor_x1 * unit);
  EXPECT_EQ(s->physics_state, STATE_GROUND);
}

TEST_F(SkaterPhysics, ACrestLaunchesASkaterNotMovingDown) {
  CRindo* s = make_skater();
  place(s, {-135, -38, 820}, STATE_GROUND, {0, 0, 10 * unit});
  s32 guard = 0;
  while (s->physics_state == STATE_GROUND && ++guard < 20) step();
  EXPECT_EQ(s->physics_state, STATE_AIR);
  EXPECT_NEAR(item_position(s).z, park::crest_z * unit, 20 * unit);
  EXPECT_EQ(s->anim, 27);
}

TEST_F(SkaterPhysics, RoughTerrainSparksAndRumbles) {
  struct Case {
    s32 x, terrain, sparks;
  } cases[] = {{-135, 1, 0}, {0, 3, 6}, {135, 5, 6}};
  for (const Case& c : cases) {
    PixelBitList = nullptr;
    CRindo* s = make_skater();
    place(s, {c.x, -38, 250}, STATE_GROUND, {0, 0, 20 * unit});
    step();
    step();
    EXPECT_EQ(s->terrain, c.terrain);
    const std::vector<CSpark*> sparks = live_sparks();
    EXPECT_EQ(sparks.size(), static_cast<size_t>(c.sparks)) << c.terrain;
    for (const CSpark* spark : sparks) {
      EXPECT_EQ(spark->acceleration.y, 1) << "gravity: the speed's 16.16 whole part";
      EXPECT_LT(spark->lifetime, 20) << "at most 20 steps";
    }
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(SkaterPhysics, TwoSpinPressesTurnTheSkaterAFullTurn) {
  CRindo* s = make_skater();
  place(s, {0, -3000, -150}, STATE_AIR);
  step({SPIN_R});
  step();
  step({SPIN_R});
  EXPECT_EQ(s->spin_queue, 2);
  EXPECT_EQ(s->steer_rate, 0);
  // 150 a step: a half turn after 14 steps, the second after 28.
  steps(10);
  EXPECT_EQ(s->half_turns, 0);
  step();
  EXPECT_EQ(s->half_turns, 1);
  EXPECT_EQ(s->spin_queue, 1);
  steps(14);
  EXPECT_EQ(s->half_turns, 2);
  EXPECT_EQ(s->spin_queue, 0);
}

TEST_F(SkaterPhysics, AFullStickSteersTowardsTheMaximum) {
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  steps(30, {0, -128, 0});
  EXPECT_EQ(s->steer_rate, -0x2D000);
  EXPECT_EQ(s->steering, 1);
  // The lean animation is held at 22 x the rate / the maximum: its last frame, 22.
  EXPECT_TRUE(s->anim == 6 || s->anim == 7);
  EXPECT_EQ(s->frame, 22);
  steps(30, {DOWN, -128, 0});
  EXPECT_EQ(s->steer_rate, -0x5A000) << "braking doubles the maximum";
  EXPECT_EQ(s->braking, 1);
}

TEST_F(SkaterPhysics, AnOllieReleasedJustAfterLeavingTheGroundStillJumps) {
  CRindo* s = make_skater();
  place(s, {-135, -38, 800}, STATE_GROUND, {0, 0, 10 * unit});
  s32 guard = 0;
  while (s->physics_state == STATE_GROUND && ++guard < 20) step({OLLIE});
  ASSERT_EQ(s->physics_state, STATE_AIR) << "off the crest";
  EXPECT_EQ(s->jumps, 0);
  step({OLLIE});
  const s32 vy = s->velocity.y;
  step();  // 4 ticks after leaving: the late ollie
  EXPECT_EQ(s->jumps, 1);
  EXPECT_LT(s->velocity.y, vy);
}

// The up before it pressed fewer than 35 ticks before the jump makes the fast plant.
TEST_F(SkaterPhysics, UpTappedBeforeTheJumpMakesANollieOrAFastPlant) {
  // The sequence start clears the earlier tap: the fast plant is judged before it.
  for (const auto& [before, twice] : {std::pair{0, false}, {34, true}, {35, false}}) {
    hook_log().clear();
    CRindo* s = make_skater();
    s->run_end_time = 100000;
    place(s, {0, -38, -150}, STATE_GROUND);
    steps(40);  // the clock well past the taps' windows, so that a cleared tap is seen as old
    steps(5, {OLLIE});
    s->tap_latest_dir = 1;
    s->tap_latest_press = GameTimeTicks - 10;
    if (before) {
      s->tap_prev_dir = 1;
      s->tap_prev_press = GameTimeTicks + 2 - before;  // the jump comes a step (2 ticks) later
    }
    step();
    EXPECT_EQ(s->scored, 1);
    if (twice) {
      EXPECT_EQ(combo(s), (std::vector<std::string>{"FASTPLANT,250"}));
      EXPECT_EQ(s->anim, 45);
    } else {
      EXPECT_EQ(combo(s), (std::vector<std::string>{"NOLLIE,200"}));
      EXPECT_EQ(s->anim, 13);
    }
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(SkaterPhysics, AutoKickPushesAndKeepsTheSlowSkatersSpeed) {
  CareerData.auto_kick[0] = 1;
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND, {0, 0, 0x1000});
  step();
  EXPECT_EQ(s->anim, 1) << "a kick at once";
  EXPECT_EQ(s->kick_cooldown, 20);
  steps(20);
  EXPECT_GT(speed_of_test(s), 0x1000);
}

TEST_F(SkaterPhysics, TheRunEndsWhenTheClockPassesItsTime) {
  static s32 overs;
  overs = 0;
  psx_test_redirect(at::Game_Over.address, +[] { ++overs; });
  GameMode = 1;
  LevelIndex = 3;
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  s->run_end_time = 20;
  steps(10);
  EXPECT_EQ(overs, 0);
  step();
  EXPECT_EQ(overs, 1);
  EXPECT_TRUE(logged("SFX_PlayX(160,8192,0)")) << "a competition";
}

}  // namespace
}  // namespace skater_test

namespace skater_test {
namespace {

TEST_F(SkaterPhysics, AtRestTheDivisionsBySpeedAddNothing) {
  // The landing boost and braking both add one unit a frame along the velocity: at rest (speed
  // below a unit) nothing, where the division by the speed in units would divide by 0.
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  s->boost_frames = 3;
  steps(2, {DOWN});
  EXPECT_EQ(s->velocity, (CVector{0, 0, 0}));
  EXPECT_EQ(s->boost_frames, 1);
  // Turning a velocity too short to measure keeps it as it is.
  s->velocity = {3, 0, 5};
  CRindo_RotateHeadingAndVelocity(s, 100, 1, 0);
  EXPECT_EQ(s->velocity.y, 0);
  CVector v{0, 0, 40}, out{};
  const s16 n[3] = {0, -4096, 0};
  CVectorRotateToPlane(&v, n, &out);
  EXPECT_EQ(out, v);
}

// A landing adds a frame of boost for each hundred points of the combo, twenty from 2100 up (2100
// itself would give 21).
TEST_F(SkaterPhysics, ALandingBoostsAFrameAHundredPointsUpToTwenty) {
  CRindo* s = make_skater();
  for (const auto& [total, boost] : {std::pair{99, 0}, {1999, 19}, {2100, 20}, {9000, 20}}) {
    place(s, {0, -38, -150}, STATE_GROUND);
    s->prev_state = STATE_AIR;
    s->tricks_allowed = 1;
    s->boost_frames = 0;
    s->panel.trick_count = 1;
    CTrick_Set(&s->panel.tricks[0], "KICKFLIP", total, 0);
    CRindo_HandleJump(s);
    EXPECT_EQ(s->boost_frames, boost) << total;
    EXPECT_EQ(s->decay_timer[0], 30);
  }
}

TEST_F(SkaterPhysics, AWallNormalLongerThanAUnitLeavesTheMatrixInRange) {
  // The sine is the root of 0x1000000 - e^2: with e beyond 4096 the square is negative, and its
  // unsigned root would wrap the matrix's 16 bits.
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  const s16 n[3] = {0, 0, -4200};
  CRindo_ReflectHeadingVelocityInPlane(s, n, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_LE(s->matrix.m[i][j], 4096) << i << j;
      EXPECT_GE(s->matrix.m[i][j], -4096) << i << j;
    }
  EXPECT_NEAR(s->up.y, -4096, 8) << "still upright";
}

TEST_F(SkaterPhysics, TheItemUnderTheSkaterIsForgottenWithItsRegion) {
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  step();
  ASSERT_NE(s->ground_item, nullptr) << "the ground probe's floor";
  s->panel.trick_count = 2;
  s->panel.tricks[0].score = 100;
  s->panel.tricks[1].score = 50;
  // A graffiti trick object on the floor's model (on the trigger file's last node, linked to
  // nothing) takes the landing's score as its tag.
  GameMode = GAMEMODE_GRAFFITI;
  auto* tag = static_cast<CTrickOb*>(at::CClass_New(sizeof(CTrickOb)));
  CTrickOb_CTrickOb(tag, 2);
  tag->checksum = Spool_GetItemModel(s->ground_item);
  CRindo_TrickObScore(s);
  EXPECT_EQ(tag->score, 300) << "(0 + 2 x 2) x 150 / 2";
  EXPECT_EQ(tag->owner, 1);
  vdelete<VTABLE_AT_FRONT_END>(tag);
  GameMode = GAMEMODE_SINGLE_SESSION;
  // The environment goes: its data block is freed, the handle on it no longer holds.
  hook_log().clear();
  const s32 region = s->ground_item->region;
  at::Mem_Delete(psx_ptr<void>(SpoolRegions[region].data));
  CRindo_TrickObScore(s);
  EXPECT_TRUE(hook_log().empty());
  EXPECT_EQ(s->ground_item, nullptr);
}

}  // namespace
}  // namespace skater_test

namespace skater_test {
namespace {

// The velocity is scaled down to (attribute 1 + 50) x 184320 / 28, 90 units a frame at attribute
// 6; at 89 units it stays. (State 9 has no handler: only the limits act on the velocity.)
TEST_F(SkaterPhysics, TheSpeedLimitIsAttributeOnePlusFifty) {
  CRindo* s = make_skater();
  Player1Attributes[1] = 3;  // the base 3 + 3
  for (const auto& [vz, after] : {std::pair{89 * unit, 89 * unit}, {91 * unit, 90 * unit}}) {
    place(s, {0, -38, -150}, 9, {0, 0, vz});
    step();
    EXPECT_EQ(s->velocity, (CVector{0, 0, after})) << vz;
  }
}

// On the ground a skater faster than the cruise speed (67.5 units a frame, the constructor's at
// attribute 1 of 3) loses 82 4096ths of its forward speed a frame; a slower one nothing (no
// auto-kick, smooth floor).
TEST_F(SkaterPhysics, OverTheCruiseSpeedTheFrictionTakesEightyTwo) {
  CRindo* s = make_skater();
  ASSERT_EQ(s->cruise_speed, 276480);
  for (const auto& [vz, taken] : {std::pair{67 * unit, 0}, {68 * unit, 82 * 68}}) {
    place(s, {0, -38, -150}, STATE_GROUND, {0, 0, vz});
    s->acceleration = {0, 0, 0};
    CRindo_DoOnGroundPhysics(s);
    EXPECT_EQ(s->over_speed, taken != 0) << vz;
    EXPECT_EQ(s->acceleration, (CVector{0, 0, -taken})) << vz;
  }
}

// A wall met with its normal more than 2896 of 4096 along the heading stumbles the skater.
TEST_F(SkaterPhysics, AWallStumblesTheSkaterFromADotOf2897) {
  for (const auto& [along, stumbles] : {std::pair<s16, bool>{2897, true}, {2896, false}}) {
    SCOPED_TRACE(along);
    const s16 across = static_cast<s16>(along == 2897 ? 2896 : 2897);
    tilt_hits({across, 0, static_cast<s16>(-along)}, std::array<s16, 3>{0, 0, -4096});
    hook_log().clear();
    CRindo* s = make_skater();
    place(s, {-135, -38, 700}, STATE_GROUND, {0, 0, 10 * unit});
    s32 guard = 0;
    while (item_position(s).z < (park::wall_z - 40) * unit && ++guard < 20) step();
    steps(3);
    EXPECT_EQ(grunted(), stumbles);
    EXPECT_EQ(s->anim == 12, stumbles);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

// A floor whose normal meets the last one at a cosine of 2999 (of 4096) or less, facing away from
// the heading, launches a skater that is not moving down; at 3000 it stays on the ground.
TEST_F(SkaterPhysics, ACrestLaunchesFromACosineOf2999) {
  CRindo* s = make_skater();
  for (const auto& [cosine, state] : {std::pair<s16, s32>{2999, STATE_AIR}, {3000, STATE_GROUND}}) {
    tilt_hits({0, static_cast<s16>(-cosine), 2790});
    place(s, {0, -38, -150}, STATE_GROUND);
    for (s16& n : s->surface_normal) n = 0;
    s->surface_normal[1] = -4096;
    step();
    EXPECT_EQ(s->physics_state, state) << cosine;
  }
}

// The ground probe (from 70 units above) snaps the board to a floor up to 116 units away; past it
// the skater leaves the ground.
TEST_F(SkaterPhysics, TheGroundSnapsFromUpTo116Units) {
  CRindo* s = make_skater();
  for (const auto& [above, state] : {std::pair{46, STATE_GROUND}, {47, STATE_AIR}}) {
    place(s, {0, park::floor_y - above, -150}, STATE_GROUND);
    s->snap_extra = 0;
    query_log().clear();
    step();
    EXPECT_EQ(s->physics_state, state) << above;
  }
}

// The fall line turns a heading 42 or more (of 4096) across it, towards it (by 17 for this slope
// push at rest); nearer, it turns nothing and the side memory clears.
TEST_F(SkaterPhysics, TheFallLineTurnsAHeadingFortyTwoAcrossIt) {
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  struct Case {
    s32 across, side, turn;
  };
  const Case cases[] = {{-42, 1, -17}, {-41, 0, 0}, {41, 0, 0}, {42, 2, 17}};
  for (const Case& c : cases) {
    s->slope_push = {0, 0, 6500};
    for (s16& n : s->physics_normal) n = 0;
    s->physics_normal[1] = -4096;
    s->forward = {c.across, 0, -4096};
    s->fall_side = 0;
    CRindo_AlignToFallLine(s, 40);
    EXPECT_EQ(s->fall_side, c.side) << c.across;
    EXPECT_EQ(s->fall_turn, c.turn) << c.across;
  }
}

}  // namespace
}  // namespace skater_test

namespace skater_test {
namespace {

// Down on a slope steeper than the stopping slopes (surface normal y -768 at most: the
// steepness t is 3328 x 6144) brakes only a skater faster than t / 208 (98304, 24 units a frame);
// a slower one neither brakes nor stops.
TEST_F(SkaterPhysics, DownOnASteepSlopeBrakesOnlyAboveItsSpeed) {
  CRindo* s = make_skater();
  for (const auto& [vz, brakes] : {std::pair{98240, false}, {98560, true}}) {
    place(s, {0, -38, -150}, STATE_GROUND, {0, 0, vz});
    for (s16& n : s->surface_normal) n = 0;
    s->surface_normal[1] = -700;  // counts as -768
    CRindo_Debug_RunAnim(s, 0);
    hook_log().clear();
    step({DOWN});
    EXPECT_EQ(s->physics_state, STATE_GROUND) << vz;
    EXPECT_EQ(s->anim == 49, brakes) << vz;
    EXPECT_EQ(logged("SFX_PlayX(2,8192,0)"), brakes) << vz;
  }
}

// Cruise and push speed above their bases ((attribute 1 + 39) and (+ 17) x 184320 / 28) drop by a
// unit once both decay timers (30 frames each) have run out; at their bases they stay.
TEST_F(SkaterPhysics, TheCruiseAndPushSpeedsAboveTheirBasesDecayAfterSixtyFrames) {
  struct Case {
    s32 cruise_over, push_over;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
    CRindo* s = make_skater();
    Player1Attributes[1] = 3;
    const s32 cruise = rindo_attribute_speed(s, 39) + c.cruise_over, push = rindo_attribute_speed(s, 17) + c.push_over;
    place(s, {0, -38, -150}, 9);
    s->cruise_speed = cruise;
    s->push_speed = push;
    steps(59);
    EXPECT_EQ(s->cruise_speed, cruise);
    EXPECT_EQ(s->push_speed, push);
    step();
    EXPECT_EQ(s->cruise_speed, c.cruise_over ? cruise - unit : cruise);
    EXPECT_EQ(s->push_speed, c.push_over ? push - unit : push);
    EXPECT_EQ(s->decay_timer[1], 30);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

// With auto-kick a rolling skater kicks when the slope push along its motion is below -1228
// (uphill), else it only waits the cool-down out.
TEST_F(SkaterPhysics, AutoKickKicksUphillFromMinus1229) {
  CareerData.auto_kick[0] = 1;
  CRindo* s = make_skater();
  for (const auto& [x, kicks] : {std::pair{-9, true}, {-8, false}}) {
    place(s, {0, -38, -150}, STATE_GROUND, {unit, 0, 20 * unit});
    s->slope_push = {x, 0, -61};  // dot with the velocity: x - 1220
    s->kick_cooldown = 0;
    CRindo_Debug_RunAnim(s, 0);
    CRindo_HandleKick(s);
    EXPECT_EQ(s->anim == 1, kicks) << x;
    EXPECT_EQ(s->kick_cooldown, 20) << x;
  }
}

}  // namespace
}  // namespace skater_test
