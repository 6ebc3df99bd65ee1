// Trick input and scoring on a skater in the air: the frames of the trick handler are driven
// with the pad set for each, the clock passing a tick a frame through the frame loop, the
// animation's frame set where the test says so, the heads-up display's combo list its own.
#include <cstring>

#include "game/play/skater/skater_cheats.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tools/game_image/skater_tables.h"

namespace skater_test {

namespace {

}  // namespace

class Tricks : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s = make_skater();
    take_off();
  }
  // The air starts at the clock's tick 0 of the case: the frames' times count from there.
  void take_off() {
    start_ = GameTimeTicks;
    place(s, {0, -200, 200}, STATE_AIR);
    s->tricks_allowed = 1;
    s->run_end_time = 100000;
    s->panel.trick_count = 0;  // a new combo
    CRindo_Trick_StartSequence(s);
    hook_log().clear();
  }
  // The clock t ticks into the case.
  void to_tick(s32 t) { pass_frames_to(start_ + t); }
  // One frame of the trick handler at tick t with the pad word held.
  void input(s32 t, u16 word) {
    to_tick(t);
    write_pads({word});
    CRindo_HandleTricksNew(s);
  }
  // Frames t0..t1-1 with the word, then the clock is t1.
  s32 hold(s32 t0, s32 t1, u16 word) {
    for (s32 t = t0; t < t1; ++t) input(t, word);
    return t1;
  }
  s32 pending_id() const { return static_cast<s32>(s->pending_trick & PENDING_ID); }
  // The animation as the object's AI would leave it: at a frame, finished or not.
  void at_frame(s32 frame, bool finished) {
    s->frame = static_cast<s16>(frame);
    s->finished = finished ? 1 : 0;
  }
  CRindo* s = nullptr;
  s32 start_ = 0;
};

TEST_F(Tricks, ADoubleTapOpensTheSpecialsOnlyWithinItsWindowsAndWithTheSpecialActive) {
  struct Case {
    s32 held, gap;
    bool special;
    s32 id;
  };
  // A tap of right held `held` frames, released `gap` frames before down and the grab button;
  // roster slot 0's {THE 900} is right, down, grab; the normal grab of down is TAILGRAB (18).
  const Case cases[] = {{19, 29, true, 32}, {20, 29, true, 18}, {19, 30, true, 18}, {19, 29, false, 18},
                        {1, 2, true, 32}};
  for (const Case& c : cases) {
    take_off();
    s->in_trick = 0;
    s->special_time = c.special ? 100 : 0;
    input(1, 0);
    const s32 release = hold(2, 2 + c.held, RIGHT);
    hold(release, release + c.gap, 0);
    input(release + c.gap, DOWN | GRAB);
    EXPECT_EQ(s->in_trick, 1);
    EXPECT_EQ(pending_id(), c.id) << "held " << c.held << " gap " << c.gap << " special " << c.special;
  }
}

TEST_F(Tricks, ADirectionWaitsTwentyFramesForTheTrickButton) {
  for (s32 age : {20, 21}) {
    take_off();
    s->in_trick = 0;
    input(1, 0);
    input(2, DOWN);
    hold(3, 2 + age, 0);
    input(2 + age, GRAB);
    EXPECT_EQ(s->in_trick, age <= 20 ? 1 : 0) << age;
    if (age <= 20) {
      EXPECT_EQ(pending_id(), 18);
    }
  }
}

TEST_F(Tricks, AnEmptyTrickSlotStaysQueuedForTheRestOfTheAir) {
  input(1, 0);
  input(2, UP | DOWN | PS1_SQUARE);  // up and down with the flip button: slot 3 is empty
  hold(3, 10, 0);
  hold(10, 12, LEFT | PS1_SQUARE);   // KICKFLIP would be left and flip
  EXPECT_EQ(s->in_trick, 0);
  EXPECT_EQ(s->history_read, 0);
  EXPECT_NE(s->history_write, 0);
  // The next take-off resets the history; then the kickflip starts.
  to_tick(20);
  take_off();
  hold(0, 4, 0);  // the input cool-down of the last queued slot runs out
  input(4, LEFT | PS1_SQUARE);
  EXPECT_EQ(s->in_trick, 1);
  EXPECT_EQ(pending_id(), 4);
  EXPECT_EQ(s->pending_trick & (PENDING_FLIP | PENDING_MODE), PENDING_FLIP | MODE_PLAIN);
}

TEST_F(Tricks, AFlipScoresAtItsScorePointAndEndsWithItsAnimation) {
  input(1, 0);
  input(2, LEFT | PS1_SQUARE);
  ASSERT_EQ(pending_id(), 4);
  ASSERT_EQ(s->anim, 20);
  // KICKFLIP: 10 frames, scored 6 early: at frame 10 - 1 - 6 = 3.
  at_frame(2, false);
  input(3, 0);
  EXPECT_TRUE(combo(s).empty());
  at_frame(3, false);
  input(4, 0);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"KICKFLIP,100"}));
  EXPECT_EQ(s->may_chain, 1);
  EXPECT_EQ(s->air_tricks, 1);
  at_frame(9, true);
  input(5, 0);
  EXPECT_EQ(s->in_trick, 0);
  EXPECT_EQ(s->anim, 14);
  EXPECT_EQ(combo(s).size(), 1u) << "scored once";
}

TEST_F(Tricks, AHoldFrameGrabHoldsWhileHeldWithItsBonusThenPlaysOut) {
  input(1, 0);
  input(2, RIGHT | DOWN | GRAB);  // BENIHANA: held at frame 14 of 24
  ASSERT_EQ(pending_id(), 26);
  EXPECT_EQ(s->pending_trick & PENDING_MODE, MODE_HOLD_FRAME);
  EXPECT_EQ(s->target, 14);
  at_frame(14, true);
  hold(3, 6, GRAB);
  EXPECT_EQ(s->anim, 23);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"BENIHANA,460"})) << "400 and three frames' 20";
  input(6, 0);  // released at the hold frame: the rest of the animation plays
  EXPECT_EQ(s->frame, 14);
  EXPECT_EQ(s->target, 23);
  EXPECT_EQ(s->finished, 0);
  EXPECT_EQ(s->in_trick, 1);
  at_frame(23, true);
  input(7, 0);
  EXPECT_EQ(s->in_trick, 0);
  EXPECT_EQ(s->anim, 14);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"BENIHANA,460"})) << "no bonus once released";
}

TEST_F(Tricks, AReleasedGrabPlaysBackAndEnds) {
  input(1, 0);
  input(2, DOWN | GRAB);  // TAILGRAB, 10 frames
  at_frame(9, true);
  input(3, GRAB);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"TAILGRAB,315"})) << "300 and one held frame's 15";
  input(4, 0);
  EXPECT_EQ(s->direction, -1);
  EXPECT_EQ(s->target, 0);
  EXPECT_NE(s->pending_trick & PENDING_RETURNING, 0u);
  at_frame(0, true);
  input(5, 0);
  EXPECT_EQ(s->in_trick, 0);
  EXPECT_EQ(s->anim, 14);
}

TEST_F(Tricks, TrickSetOneDoesSexChangeWhichSwitchesAtTheNextAnimation) {
  CRindo_Destructor(s, 1);
  s = make_skater(0, 1);
  take_off();
  CRindo_CopyTrickSet(s);
  const u32 stance = s->display_flags & RINDO_REGULAR_STANCE;
  input(1, 0);
  input(2, DOWN | LEFT | PS1_SQUARE);
  ASSERT_EQ(pending_id(), 6);
  EXPECT_EQ(s->pending_switch, 1);
  EXPECT_EQ(s->display_flags & RINDO_REGULAR_STANCE, stance) << "not yet";
  at_frame(s->frame_count - 1 - 6, false);  // scored 6 early
  input(3, 0);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"SEX CHANGE,500"}));
  at_frame(9, true);
  input(4, 0);
  EXPECT_EQ(s->anim, 14);
  EXPECT_NE(s->display_flags & RINDO_REGULAR_STANCE, stance);
}

// The roster's trick set fills ids 6, 9 and 10 from the six records before id 0; a set past 4
// copies nothing.
TEST_F(Tricks, EachTrickSetCopiesItsRecordsIntoIdsSixNineAndTen) {
  struct Case {
    s32 set, id6, id9, id10;
  };
  const Case cases[] = {{0, -6, -5, -4}, {1, -3, -2, -1}, {2, -3, -6, -4}, {3, -6, -5, -1},
                        {4, -6, -5, -1}, {5, 0, 0, 0},    {-1, 0, 0, 0}};
  STrick* records = &TrickRecords[TRICK_EXTRA_IDS];  // id 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    for (s32 id = -TRICK_EXTRA_IDS; id < 0; ++id) records[id].score = 1000 + id;
    for (s32 id : {6, 9, 10}) records[id].score = 0;
    roster_row(s->roster_row).trick_set = c.set;
    CRindo_CopyTrickSet(s);
    EXPECT_EQ(records[6].score, c.id6 ? 1000 + c.id6 : 0);
    EXPECT_EQ(records[9].score, c.id9 ? 1000 + c.id9 : 0);
    EXPECT_EQ(records[10].score, c.id10 ? 1000 + c.id10 : 0);
  }
}

TEST_F(Tricks, AGrabInAnAirWithoutASequenceAddsNoHoldBonus) {
  s->sequence_open = 0;  // as in HORSE after the first trick
  s->panel.out_of_bounds_effect.bottom = 1234;
  input(1, 0);
  input(2, DOWN | GRAB);
  at_frame(9, true);
  hold(3, 8, GRAB);
  EXPECT_NE(s->pending_trick & PENDING_HELD, 0u);
  EXPECT_TRUE(combo(s).empty());
  EXPECT_EQ(s->panel.out_of_bounds_effect.bottom, 1234);
}

TEST_F(Tricks, TheUnlockCopiesTheHiddenProfileAndItsThreeSpecials) {
  std::vector<u8> before(reinterpret_cast<u8*>(&Roster[0]), reinterpret_cast<u8*>(&Roster[ROSTER_ROWS]));
  STrick* const first = &TrickRecords[0];
  const STrick* const end_record = &TrickRecords[TRICK_EXTRA_IDS + TRICK_IDS];
  std::vector<u8> tricks(reinterpret_cast<const u8*>(first), reinterpret_cast<const u8*>(end_record + 1));
  EXPECT_EQ(arccos(kHiddenSkaterCode ^ 1), 0);
  EXPECT_EQ(std::memcmp(before.data(), &Roster[0], before.size()), 0);
  EXPECT_EQ(arccos(kHiddenSkaterCode), 0);
  EXPECT_EQ(std::memcmp(&Roster[HIDDEN_SKATER_ROW], &HiddenSkaterProfile, 340), 0);
  EXPECT_EQ(Roster[HIDDEN_SKATER_ROW].special_trick_base, kSyntheticHiddenSpecialBase);
  EXPECT_EQ(std::memcmp(before.data(), &Roster[0], HIDDEN_SKATER_ROW * 340), 0) << "the other rows stay";
  EXPECT_STREQ(psx_ptr<const char>(trick_record(63)->name), "{RAKU SPIN}");
  EXPECT_STREQ(psx_ptr<const char>(trick_record(65)->name), "{THE WELL HARDFLIP}");
  const size_t kept = (TRICK_EXTRA_IDS + 63) * sizeof(STrick);
  EXPECT_EQ(std::memcmp(tricks.data(), first, kept), 0);
  EXPECT_EQ(std::memcmp(tricks.data() + kept + 3 * sizeof(STrick), end_record, sizeof(STrick)), 0)
      << "the end record stays";
}

// ---- scoring ----------------------------------------------------------------------------------

TEST_F(Tricks, RepeatsScaleTheScoreAndFixedScoresStay) {
  for (int i = 0; i < 6; ++i) CRindo_Trick_Trick(s, 4, "KICKFLIP", 250, 0);
  for (int i = 0; i < 3; ++i) CRindo_Trick_Trick(s, 77, "[TRANSFER]", -200, 0);
  const std::vector<std::string> scored{"KICKFLIP,250", "KICKFLIP,187",   "KICKFLIP,125",   "KICKFLIP,62",
                                        "KICKFLIP,25",  "KICKFLIP,25",    "[TRANSFER],200", "[TRANSFER],200",
                                        "[TRANSFER],200"};
  EXPECT_EQ(combo(s), scored);
  s->sequence_open = 0;
  CRindo_Trick_Trick(s, 4, "KICKFLIP", 250, 0);
  EXPECT_EQ(combo(s), scored) << "only in an open sequence";
}

TEST_F(Tricks, ABailTakesTheCombosTricksOffTheRunCounts) {
  CRindo_Trick_Trick(s, 4, "KICKFLIP", 100, 0);
  CRindo_Trick_Land(s);
  take_off();
  CRindo_Trick_Trick(s, 4, "KICKFLIP", 100, 0);
  CRindo_Trick_Trick(s, 18, "TAILGRAB", 300, 0);
  s->special_meter = 1000;
  CRindo_Trick_Bail(s);
  EXPECT_EQ(s->run_trick_counts[4], 1);
  EXPECT_EQ(s->run_trick_counts[18], 0);
  EXPECT_EQ(s->combo_trick_counts[4], 0);
  EXPECT_EQ(s->special_meter, 0);
  EXPECT_EQ(s->sequence_open, 0);
  take_off();
  CRindo_Trick_Trick(s, 4, "KICKFLIP", 100, 0);
  EXPECT_EQ(combo(s), (std::vector<std::string>{"KICKFLIP,75"})) << "the second in the run";
}

TEST_F(Tricks, SpinOlliesScoreByHalfTurnsWhenNoTrickWas) {
  struct Case {
    s32 half_turns, prev_state;
    const char* landed;  // the one trick the landing banks, "" for none
  };
  const Case cases[] = {{1, STATE_AIR, "180 OLLIE,50"}, {2, STATE_AIR, "360 OLLIE,100"},
                        {6, STATE_AIR, "1080 OLLIE,300"}, {7, STATE_AIR, "MEGA OLLIE,350"},
                        {8, STATE_AIR, ""}, {1, STATE_VERT, ""}, {2, STATE_VERT, "360 OLLIE,100"}};
  // The trick the landing banked: the panel's list keeps its entries past the landing.
  auto land = [&] {
    const u16 landed = s->panel.tricks_landed;
    CRindo_Trick_Land(s);
    EXPECT_TRUE(combo(s).empty());
    if (s->panel.tricks_landed == landed) return std::string();
    EXPECT_EQ(s->panel.tricks_landed, landed + 1);
    return std::string(psx_ptr<const char>(s->panel.tricks[0].name)) + "," + std::to_string(s->panel.last_combo_base);
  };
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      take_off();
      s->half_turns = c.half_turns;
      s->prev_state = c.prev_state;
      EXPECT_EQ(land(), c.landed) << c.half_turns << " from state " << c.prev_state << ", fixed on a repeat";
      EXPECT_EQ(s->half_turns, 0);
    }
  }
  // A spin accumulator past 1500 is one more half turn.
  take_off();
  s->half_turns = 1;
  s->spin_angle = -1501;
  EXPECT_EQ(land(), "360 OLLIE,100");
}

TEST_F(Tricks, LandedCombosFillTheMeterAndStartAndFeedTheSpecial) {
  struct Case {
    s32 meter, time, points, meter_after, time_after;
  };
  // One fixed trick: the combo is worth its points.
  const Case cases[] = {{0, 0, 2999, 2999, 0}, {2999, 0, 1, 0, 750}, {2000, 0, 1500, 0, 750},
                        {0, 300, 1000, 0, 500}, {0, 700, 1000, 0, 750}, {100, 0, 0, 100, 0}};
  for (const Case& c : cases) {
    take_off();
    s->special_meter = c.meter;
    s->special_time = c.time;
    if (c.points) CRindo_Trick_Trick(s, 77, "[GAP]", -c.points, 0);
    s->scored = c.points != 0;
    CRindo_Trick_Land(s);
    EXPECT_EQ(s->special_meter, c.meter_after) << c.meter << " + " << c.points;
    EXPECT_EQ(s->special_time, c.time_after) << c.time << " + " << c.points;
    EXPECT_EQ(s->scored, 0);
    EXPECT_EQ(s->sequence_open, 0);
  }
}

// In free skate each sequence forgets the run's repeats.
TEST_F(Tricks, ATakeOffOpensTheSequenceOutsideWallRidesWhileTheRunLasts) {
  struct Case {
    s32 state, run_end, mode;
    bool opens, buffers_reset;
  };
  const Case cases[] = {{STATE_AIR, 1000, GAMEMODE_SINGLE_SESSION, true, true},
                        {STATE_VERT, 1000, GAMEMODE_SINGLE_SESSION, true, false},
                        {STATE_WALL_RIDE, 1000, GAMEMODE_SINGLE_SESSION, false, false},
                        {STATE_AIR, 0, GAMEMODE_SINGLE_SESSION, false, false},
                        {STATE_AIR, 1000, GAMEMODE_FREE_SKATE, true, true},
                        {STATE_AIR, 0, GAMEMODE_FREE_SKATE, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.run_end << " " << c.mode);
    GameMode = c.mode;
    s->sequence_open = 0;
    s->physics_state = c.state;
    s->run_end_time = c.run_end;
    s->trick_lockout = 7;
    s->fall_line_frames = 0;
    s->history_write = 3;
    s->combo_trick_counts[4] = 2;
    s->run_trick_counts[4] = 3;
    s->panel.trick_status = 2;
    CRindo_Trick_StartSequence(s);
    EXPECT_EQ(s->sequence_open, c.opens ? 1 : 0);
    EXPECT_EQ(s->trick_lockout, c.opens ? 0 : 7);
    EXPECT_EQ(s->fall_line_frames, c.opens ? 15 : 0);
    EXPECT_EQ(s->history_write, c.buffers_reset ? 0 : 3);
    EXPECT_EQ(s->combo_trick_counts[4], c.opens ? 0 : 2);
    EXPECT_EQ(s->run_trick_counts[4], c.opens && c.mode == GAMEMODE_FREE_SKATE ? 0 : 3);
    EXPECT_EQ(s->panel.trick_status, c.opens ? 0 : 2) << "the panel's sequence starts with it";
  }
}

// A HORSE turn ends at the first trick, at a scored landing and at a bail: the run end time
// goes to 0. A landing with nothing scored leaves it; other modes never touch it.
TEST_F(Tricks, InHorseATrickAScoredLandingOrABailEndsTheTurn) {
  struct Case {
    const char* what;
    void (*act)(CRindo*);
    bool ends;
  };
  const Case cases[] = {
      {"a trick", [](CRindo* r) { CRindo_Trick_Trick(r, 4, "KICKFLIP", 100, 0); }, true},
      {"a scored landing",
       [](CRindo* r) {
         r->scored = 1;
         CRindo_Trick_Land(r);
       },
       true},
      {"a landing of nothing", [](CRindo* r) { CRindo_Trick_Land(r); }, false},
      {"a bail", [](CRindo* r) { CRindo_Trick_Bail(r); }, true},
  };
  for (const s32 mode : {GAMEMODE_HORSE, GAMEMODE_CAREER}) {
    GameMode = mode;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " in mode " << mode);
      take_off();
      s->scored = 0;
      s->half_turns = s->spin_angle = 0;
      c.act(s);
      EXPECT_EQ(s->run_end_time, c.ends && mode == GAMEMODE_HORSE ? 0 : 100000);
    }
  }
}

TEST_F(Tricks, TheTrickBuffersKeepALatestDirectionOfTheLastEightFrames) {
  for (s32 age : {8, 9}) {
    const s32 pressed = GameTimeTicks + 100;
    s->tap_latest_press = pressed;
    s->tap_latest_release = pressed + 1;
    s->tap_armed = 1;
    s->tap_prev_press = s->tap_before_press = pressed - 10;
    pass_frames_to(pressed + age);
    CRindo_ResetTrickBuffers(s);
    EXPECT_EQ(s->tap_prev_press, 0);
    EXPECT_EQ(s->tap_before_press, 0);
    EXPECT_EQ(s->tap_latest_press, age <= 8 ? pressed : 0) << age;
    EXPECT_EQ(s->tap_armed, age <= 8 ? 1 : 0) << age;
  }
}

}  // namespace skater_test
