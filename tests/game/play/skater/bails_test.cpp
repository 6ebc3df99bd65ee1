// Bails: the start by speed and voice, the sub-states driven frame by frame with the animation
// set as the object's AI would leave it, the landing, steep-surface and upside-down tests, the
// blood sparks' limits and the grunt.
#include "game/engine/heap/heap.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tests/support/psx_redirect.h"

namespace skater_test {

namespace {

// Keeps the first argument of each logged SFX_PlayX call. The literal 10 is the length of
// "SFX_PlayX(", so "SFX_PlayX(38,8192,0)" yields "38". Other hook entries are skipped and the
// order of play is kept.
std::vector<std::string> sounds() {
  std::vector<std::string> out;
  for (const std::string& c : hook_log())
    if (c.rfind("SFX_PlayX(", 0) == 0) out.push_back(c.substr(10, c.find(',') - 10));
  return out;
}

u32 heap_free_calls = 0, heap_free_from = 0;
// Answers 10000 for the first heap_free_from calls and 9999 from then on. With heap_free_from at
// 3, calls 1 to 3 still allow a spark and the fourth refuses it. The argument is ignored.
u32 fake_free(u8) { return ++heap_free_calls > heap_free_from ? 9999 : 10000; }

}  // namespace

// Each test starts with a skater on the ground. Most then overwrite the state that CRindo_Bail
// chose and run a single step, so one transition is seen at a time.
class Bails : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s = make_skater();
    place(s, {0, -38, 200}, STATE_GROUND);
    s->run_end_time = 100000;
  }
  // Swaps the skater for one built from another roster row. The old object is gone afterwards, so
  // no pointer to it may be kept across the call.
  void remake(s32 row) {
    CRindo_Destructor(s, 1);
    s = make_skater(0, row);
    place(s, {0, -38, 200}, STATE_GROUND);
  }
  // Frame and finished are written after the animation is started, so they hold whatever
  // CRindo_Debug_RunAnim leaves in them.
  void anim(u32 a, s32 frame, bool finished) {
    CRindo_Debug_RunAnim(s, a);
    s->frame = static_cast<s16>(frame);
    s->finished = finished ? 1 : 0;
  }
  CRindo* s = nullptr;
};

TEST_F(Bails, ABailStartsTheSlowFallUpToItsSpeedAndLosesTheCombo) {
  // The limit is inclusive: exactly BAIL_SLOW_SPEED still gives sub-state 6, and 64 more gives 1.
  for (s32 vx : {BAIL_SLOW_SPEED, BAIL_SLOW_SPEED + 64}) {
    place(s, {0, -38, 200}, STATE_GROUND, {vx, 0, 0});
    // An open sequence with one trick in it gives the bail something to lose; otherwise the two
    // zero checks below would prove nothing.
    s->sequence_open = 1;
    CRindo_Trick_Trick(s, 4, "KICKFLIP", 100, 0);
    hook_log().clear();
    CRindo_Bail(s, 0, 0);
    EXPECT_EQ(s->bail_substate, vx == BAIL_SLOW_SPEED ? 6 : 1) << vx;
    EXPECT_EQ(s->physics_state, STATE_AIR);
    EXPECT_EQ(s->anim, 54);
    EXPECT_EQ(s->target, 29);
    EXPECT_EQ(s->bailing, 1);
    EXPECT_NE(s->hidden_parts, 0u) << "the board is off";
    EXPECT_EQ(s->sequence_open, 0);
    EXPECT_EQ(s->panel.trick_count, 0);
  }
  // Both passes use the same skater and the counters are not cleared between them, so one bail
  // each makes 2.
  EXPECT_EQ(s->bails, 2);
  EXPECT_EQ(s->panel.bails, 2) << "the panel counts them too";
}

TEST_F(Bails, TheVoiceAndTheGruntFollowTheSpecialBaseAndTheTerrain) {
  struct Case {
    s32 row, terrain, level;
    std::vector<std::string> bail, grunt;  // "*" any of the first voice's random sounds
  };
  // The second and third rows differ only in level, which changes the first grunt sound from 137
  // to 40. The last row, with terrain 0, expects the voice alone.
  const Case cases[] = {{0, 7, 0, {"*"}, {"53", "*"}},
                        {9, 9, 8, {"8", "2"}, {"137", "31"}},
                        {9, 9, 3, {"8", "2"}, {"40", "31"}},
                        {10, 0, 0, {"*"}, {"*"}}};  // base 0xA000: the first voice set
  for (const Case& c : cases) {
    remake(c.row);
    hook_log().clear();
    CRindo_Bail(s, 0, 0);
    std::vector<std::string> heard = sounds();
    // The sizes must match before the loop, because it indexes the expected list by the position
    // of the heard sound.
    ASSERT_EQ(heard.size(), c.bail.size()) << c.row;
    for (size_t i = 0; i < heard.size(); ++i) {
      if (c.bail[i] == "*") {
        EXPECT_TRUE(heard[i] == "9" || heard[i] == "10") << heard[i];
      } else {
        EXPECT_EQ(heard[i], c.bail[i]);
      }
    }
    // Terrain and level are set only after the bail has been checked, so they serve the grunt half
    // of the row.
    FaceTerrain = c.terrain;
    LevelIndex = c.level;
    hook_log().clear();
    SFX_Grunt(s);
    heard = sounds();
    ASSERT_EQ(heard.size(), c.grunt.size()) << c.row;
    for (size_t i = 0; i < heard.size(); ++i) {
      if (c.grunt[i] == "*") {
        EXPECT_TRUE(heard[i] == "28" || heard[i] == "29" || heard[i] == "30") << heard[i];
      } else {
        EXPECT_EQ(heard[i], c.grunt[i]);
      }
    }
  }
  LevelIndex = 0;
}

TEST_F(Bails, OnlyACarHitKeepsAnUpwardVelocity) {
  for (s32 kind : {0, 1}) {
    place(s, {0, -38, 200}, STATE_AIR, {0, -0x8000, 0});
    CRindo_Bail(s, kind, 0);
    // The velocity is written again after the bail, so the check sees only what the step does to
    // it. Negative y is upwards.
    s->velocity = {0, -0x8000, 0};
    CRindo_BailStep(s);
    EXPECT_EQ(s->velocity.y, kind == 1 ? -0x8000 : 0) << kind;
  }
}

TEST_F(Bails, TheSubStatesPlayTheFallSlideAndGetUp) {
  struct Case {
    s32 sub;
    u32 anim;
    s32 frame;
    bool finished, ground;
    s32 sub_after;
    u32 anim_after;
    s32 frame_after;
  };
  // Sub-state 3 shows the two ways on: on the ground it reaches 4 at frame 50, in the air it waits
  // for frame 51. Sub-state 9 likewise leaves at frame 29, or at 28 when on the ground.
  const Case cases[] = {
      {1, 54, 29, true, true, 2, 54, 29},     {1, 46, 29, true, true, 4, 46, 29},
      {1, 54, 29, true, false, 1, 54, 29},    {2, 54, 29, true, true, 3, 54, 30},
      {3, 54, 50, true, true, 4, 54, 50},     {3, 54, 50, true, false, 3, 54, 50},
      {3, 54, 51, true, false, 4, 54, 51},    {5, 46, 25, true, false, 5, 46, 25},
      {5, 46, 26, true, false, 4, 46, 26},    {6, 54, 29, true, true, 7, 55, 0},
      {6, 46, 29, true, true, 4, 46, 29},     {7, 55, 9, true, true, 4, 54, 99},
      {9, 56, 28, true, false, 9, 56, 28},    {9, 56, 29, true, false, 4, 46, 36},
      {9, 56, 28, true, true, 4, 46, 36},
  };
  for (const Case& c : cases) {
    // The bail comes first because it sets its own physics state, animation and sub-state, which
    // the lines below replace with the row's.
    CRindo_Bail(s, 0, 0);
    s->physics_state = c.ground ? STATE_GROUND : STATE_AIR;
    anim(c.anim, c.frame, c.finished);
    s->bail_substate = c.sub;
    CRindo_BailStep(s);
    EXPECT_EQ(s->bail_substate, c.sub_after) << "from " << c.sub << " frame " << c.frame;
    EXPECT_EQ(s->anim, c.anim_after) << "from " << c.sub << " frame " << c.frame;
    EXPECT_EQ(s->frame, c.frame_after) << "from " << c.sub << " frame " << c.frame;
    EXPECT_EQ(s->bailing, 1);
  }
}

TEST_F(Bails, TheFallsImpactComesOnceFromFrameFifteenAndBrakes) {
  CRindo_Bail(s, 0, 0);
  s->physics_state = STATE_GROUND;
  // Forces the faster fall, whichever start the bail chose by speed.
  s->bail_substate = 1;
  const s32 v0 = 0x20000;
  struct Case {
    s32 frame;
    s32 velocity;  // after the step, from v0
    bool impact;
  };
  // 1/4 at the impact, 1/32 from frame 16 (both at frame 16 when the impact comes then).
  const Case cases[] = {{14, v0, false}, {15, v0 - v0 / 4, true}, {16, v0 - v0 / 32, false}};
  // The rows share one bail and their order matters: the impact at frame 15 is used up, so frame
  // 16 only brakes, from 131072 to 126976.
  for (const Case& c : cases) {
    anim(54, c.frame, false);
    s->velocity = {v0, 0, 0};
    hook_log().clear();
    // Emptying the list makes the sparks found after the step those of this step alone.
    PixelBitList = nullptr;
    CRindo_BailStep(s);
    EXPECT_EQ(s->velocity.x, c.velocity) << c.frame;
    EXPECT_EQ(sounds() == std::vector<std::string>{"38"}, c.impact) << c.frame;
    EXPECT_EQ(!live_sparks().empty(), c.impact) << c.frame;
  }
}

TEST_F(Bails, TheGetUpShowsTheBoardAfterFrame111AndEndsTheBail) {
  CRindo_Bail(s, 0, 0);
  s->physics_state = STATE_GROUND;
  s->bail_substate = 4;
  anim(54, 111, false);
  s->velocity = {0x4000, 0, 0};
  CRindo_BailStep(s);
  EXPECT_NE(s->hidden_parts, 0u);
  EXPECT_EQ(s->velocity.x, 0);
  anim(54, 112, false);
  CRindo_BailStep(s);
  EXPECT_EQ(s->hidden_parts, 0u);
  // Getting the board back and ending the bail are separate: at frame 112 the board shows while
  // the bail still runs.
  EXPECT_EQ(s->bailing, 1);
  anim(54, 119, true);
  CRindo_BailStep(s);
  EXPECT_EQ(s->bailing, 0);
  EXPECT_EQ(s->kick_cooldown, 4);
  EXPECT_EQ(s->anim, 0);
}

TEST_F(Bails, ALandingBailsAHeldTrickOrABodySpinShortOfItsTurn) {
  struct Case {
    u32 pending;
    u16 word;
    s32 may_chain, spins, rate, angle;
    bool bails;
  };
  // A full turn is 4096 and up to 300 may be missing. The backflip counts up, so 3795 leaves 4096
  // - 3795 = 301 and bails. The frontflip counts down to 0, so 301 itself is what is left.
  const Case cases[] = {
      {PENDING_GRAB | 18, GRAB, 1, 0, 0, 0, true},   // a finished grab still held
      {PENDING_GRAB | 18, 0, 1, 0, 0, 0, false},
      {PENDING_GRAB | 18, 0, 0, 0, 0, 0, true},      // landed mid-trick
      {PENDING_FLIP | 4, PS1_SQUARE, 1, 0, 0, 0, true},
      {PENDING_GRAB | 39, 0, 1, 1, 120, 3795, true},  // a backflip 301 short of its turn
      {PENDING_GRAB | 39, 0, 1, 1, 120, 3796, false},
      {PENDING_GRAB | 45, 0, 1, 1, -120, 301, true},  // a frontflip 301 past it
      {PENDING_GRAB | 45, 0, 1, 1, -120, 300, false},
  };
  for (const Case& c : cases) {
    place(s, {0, -38, 200}, STATE_GROUND);
    s->bailing = 0;
    s->in_trick = 1;
    s->pending_trick = c.pending;
    s->may_chain = c.may_chain;
    s->board_spins = c.spins;
    s->board_spin_rate = c.rate;
    s->board_spin_angle = c.angle;
    write_pads({c.word});
    // The counter runs on through the rows, so each row compares it with its value just before the
    // landing.
    const s32 before = s->landings_bailed;
    CRindo_HandleBailOnLanding(s, 0);
    EXPECT_EQ(s->bailing, c.bails ? 1 : 0) << (c.pending & 0xFF) << " angle " << c.angle;
    EXPECT_EQ(s->landings_bailed - before, c.bails ? 1 : 0);
  }
}

TEST_F(Bails, ASteepSurfaceMetAcrossTheBoardBailsSideways) {
  const s16 wall[3] = {4096, 0, 0};  // facing +x; the velocity's part in its plane counts
  struct Case {
    CVector velocity;
    bool bails;
  };
  // Forward is -z: motion along y (in the wall's plane) is across the board; along z it is not.
  const Case cases[] = {{{0, 0x1E000, 0}, false}, {{0, 0x1E080, 0}, true}, {{0x40000, 0x30000, 0}, true},
                        {{0, 0, -0x30000}, false}, {{0, 0x10000, -0x30000}, false}};
  for (const Case& c : cases) {
    place(s, {0, -38, 200}, STATE_GROUND, c.velocity);
    face(s, 0);
    s->bailing = 0;
    // Makes the last movement one unit along +y, which is why the bailed skater must end up facing
    // -y.
    s->prev_start_pos = s->pos_before - units(0, 1, 0);
    CRindo_HandleBailPerpendicular(s, wall);
    EXPECT_EQ(s->bailing, c.bails ? 1 : 0) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
    if (!c.bails) continue;
    EXPECT_EQ(s->up, (CVector{4096, 0, 0}));
    EXPECT_EQ(s->forward, (CVector{0, -4096, 0})) << "against the last movement";
  }
}

TEST_F(Bails, MeetingASurfaceUpsideDownTipsTheSkaterForward) {
  const s16 floor[3] = {0, -4096, 0};
  place(s, {0, -38, 200}, STATE_GROUND);
  face(s, 0);
  CRindo_AirContactBail(s, floor);
  EXPECT_EQ(s->bailing, 0) << "upright";
  // Upside down: up (0, 4096, 0), forward -z.
  s->up = {0, 4096, 0};
  s->right = {4096, 0, 0};
  // The vectors were written by hand, so the matrix is rebuilt from them before the second
  // contact.
  CRindo_RotMatrixFromFRUVectors(s);
  CRindo_AirContactBail(s, floor);
  EXPECT_EQ(s->bailing, 1);
  EXPECT_EQ(s->anim, 56);
  EXPECT_EQ(s->bail_substate, 9);
  // The skater pitches a quarter turn: forward takes the floor's normal and up takes the old
  // forward.
  EXPECT_EQ(s->forward, (CVector{0, -4096, 0}));
  EXPECT_EQ(s->up, (CVector{0, 0, -4096}));
  EXPECT_EQ(s->velocity, (CVector{0, 0, 0}));
}

TEST_F(Bails, BloodSparksStopAtTwoHundredBitsOrTenThousandFreeBytes) {
  struct Case {
    s32 live, count;
    u32 heap_ok;
    s32 made;
  };
  // The limits cut a batch short rather than refuse it: from 195 live bits, 5 of the 50 sparks are
  // made before the count reaches 200.
  const Case cases[] = {{0, 50, 1000, 50}, {195, 50, 1000, 5}, {200, 50, 1000, 0}, {0, 50, 3, 3}};
  for (const Case& c : cases) {
    Bit_LiveCount = c.live;
    // The fake counts its calls, so each row has to start again from zero.
    heap_free_calls = 0;
    heap_free_from = c.heap_ok;
    psx_test_redirect(at::Mem_GetFree.address, &fake_free);
    PixelBitList = nullptr;
    CRindo_BloodSplat(s, 0, c.count);
    EXPECT_EQ(live_sparks().size(), static_cast<size_t>(c.made)) << c.live << " live, heap for " << c.heap_ok;
    if (c.live < 200) {
      EXPECT_EQ(Bit_CreationFlag, 1) << "set again after the batch";
    }
  }
  // The live count was invented for the rows and is global, so it goes back to zero.
  Bit_LiveCount = 0;
}

// The blood falls to the floor under the skater and settles 4 units above it, red to the end.
TEST_F(Bails, BloodSparksSettleAboveTheFloorBelowAndKeepTheirRed) {
  Bit_LiveCount = 0;
  PixelBitList = nullptr;
  query_log().clear();
  CRindo_BloodSplat(s, 0, 8);
  // The floor as the world answers the splat's query, from 40 units above the hook to 800 below.
  ASSERT_EQ(query_log().size(), 1u);
  const SLineInfo& line = query_log().front();
  EXPECT_EQ(line.end.y - line.start.y, 840 * unit);
  EXPECT_NEAR(line.hit_point.y, park::floor_y * unit, unit) << "the park's floor";
  // Since y grows downwards, subtracting 4 units places the resting height above the floor.
  const s32 floor = line.hit_point.y - 4 * unit;
  const std::vector<CSpark*> made = live_sparks();
  ASSERT_EQ(made.size(), 8u);
  for (CSpark* spark : made) {
    EXPECT_EQ(spark->floor, floor);
    // With a fade of zero in each channel, the colour cannot change during the moves below.
    EXPECT_EQ((std::vector<int>{spark->fade[0], spark->fade[1], spark->fade[2]}), (std::vector<int>{0, 0, 0}));
  }
  for (int step = 0; step < 60; ++step) {
    for (CSpark* spark : made) {
      CSpark_Move(spark);
      // Checked after every move, so a spark that dips below its floor and comes back would also
      // be caught.
      EXPECT_LE(spark->position.y, floor) << "step " << step;
    }
  }
  for (CSpark* spark : made) {
    EXPECT_EQ(spark->position.y, floor) << "every spark has landed";
    // The mask drops the top byte; red is the lowest byte, so (72, 0, 0) reads as 72.
    EXPECT_EQ(spark->colour & 0xFFFFFF, 72u) << "still (72, 0, 0)";
  }
}

}  // namespace skater_test
