// Grinds: the test writes the rail manager's offer (the rail's first node, its segment, the rail
// point and direction, the sound kind) and a rail of trigger nodes for the rail following.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/engine/trigger/trigger.h"
#include "game/play/trigger/executor.h"
#include "tests/game/play/skater/skater_fixture.h"

namespace skater_test {

namespace {

// Nodes 0-2 of the tests' trigger files: the park's environment and the skater's model, the
// park's command point and a marker.
constexpr const char* kParkNodes =
    "node start\ncmd 128 ZENVA\ncmd 126 SKATER1\ncmd 129\nnode point\nid @zenvatrigger\ncmd 105 99\n"
    "node marker\npos 0 0 0\n";

std::string trigger_file(const std::string& description) {
  std::string error;
  auto file = trg::parse_description(description, &error);
  EXPECT_TRUE(file) << error;
  return file ? trg::write_file(*file).bytes : std::string();
}

// Rail nodes 3.. of the park's trigger file: each links to the next (the last to the first when
// the rail cycles); positions in whole units.
std::string rail_trigger_file(const std::vector<std::array<s32, 3>>& rail, bool cycle = false) {
  std::string text = kParkNodes;
  for (size_t i = 0; i < rail.size(); ++i) {
    text += "node rail\npos " + std::to_string(rail[i][0]) + " " + std::to_string(rail[i][1]) + " " +
            std::to_string(rail[i][2]) + "\n";
    if (i + 1 < rail.size()) text += "links " + std::to_string(3 + i + 1) + "\n";
    else if (cycle) text += "links 3\n";
  }
  text += "node end\n";
  return trigger_file(text);
}

}  // namespace

class Grinds : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    s = make_skater();
    take_off();
  }
  void take_off() {
    place(s, {0, -100, 200}, STATE_AIR, {0, 0x2000, -0x40000});
    face(s, 0);
    s->grinding = s->bailing = s->in_trick = 0;
    s->rail_jump_cooldown = 0;
    for (s32& n : s->run_trick_counts) n = 0;  // a new run: no repeats
    s->tricks_allowed = 1;
    s->run_end_time = 100000;
    s->panel.trick_count = 0;  // a new combo
    CRindo_Trick_StartSequence(s);
    hook_log().clear();
  }
  // The rail manager's offer: a rail along -z under the skater.
  void offer(s32 rail = 3, CVector direction = {0, 0, -unit}) {
    s->rail_offered = 1;
    s->offered_rail = rail;
    s->rail_segment = rail;
    s->rail_point = units(0, -90, 200);
    s->rail_direction = direction;
    s->rail_sound = 1;
  }
  void with_pad(u16 word, s8 x = 0, s8 y = 0) {
    write_pads({word, x, y});
    CRindo_ReadAnalogStick(s);
  }
  // From the air, the loaded rail's third node offered, moving along -z at vz a frame, the grind
  // button held: the skater sticks to the rail.
  void stick_to_rail(s32 vz) {
    take_off();
    offer(3);
    s->velocity = {0, 0, vz};
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
  }
  void load_rail(const std::vector<std::array<s32, 3>>& rail, bool cycle = false) {
    load_trigger_file(rail_trigger_file(rail, cycle));
  }
  void load_trigger_file(const std::string& bytes) {
    Trig_DeleteTrigFile();
    use_data_files({{"RAIL.TRG", bytes}});
    Trig_InitialParseTRGFile("RAIL");
  }
  CRindo* s = nullptr;
};

TEST_F(Grinds, TheDirectionsHeldChooseTheGrind) {
  struct Case {
    u16 word;
    s8 stick_x, stick_y;
    const char* trick;
    u32 anim;
    s32 lean;
  };
  const Case cases[] = {
      {0, 0, 0, "50 50 GRIND,100", 70, 0},        {LEFT, 0, 0, "50 50 GRIND,100", 70, 0},
      {DOWN, 0, 0, "5-0 GRIND,125", 67, 0},       {UP, 0, 0, "NOSEGRIND,125", 68, 0},
      {DOWN | LEFT, 0, 0, "SMITH GRIND,150", 58, -180},
      {DOWN, 100, 0, "SMITH GRIND,150", 58, 180}, {UP | RIGHT, 0, 0, "CROOKED GRIND,150", 57, 0},
      {0, -100, -100, "CROOKED GRIND,150", 57, 0},
  };
  for (const Case& c : cases) {
    take_off();
    offer();
    with_pad(GRIND | c.word, c.stick_x, c.stick_y);
    CRindo_HandleStickToRail(s);
    EXPECT_EQ(s->physics_state, STATE_GRIND);
    EXPECT_EQ(s->grinding, 1);
    EXPECT_EQ(combo(s), (std::vector<std::string>{c.trick})) << c.word;
    EXPECT_EQ(s->anim, c.anim) << c.trick;
    EXPECT_EQ(s->smith_lean, c.lean) << c.trick;
    EXPECT_EQ(s->grind_kind, 0);
    EXPECT_EQ(item_position(s), units(0, -115, 200)) << "25 units above the rail point";
    EXPECT_EQ(s->pending_trick, 0x80001000u);
  }
}

TEST_F(Grinds, ARailAcrossTheBoardIsABoardslideBySideAndStance) {
  struct Case {
    s32 d;
    bool switched;
    s32 index, kind;
  };
  const Case cases[] = {{2867, false, 3, 1}, {-2867, false, 2, 2}, {2866, false, 6, 0}, {2867, true, 2, 2}};
  for (const Case& c : cases) {
    take_off();
    if (c.switched) s->display_flags |= RINDO_REGULAR_STANCE;
    else s->display_flags &= ~RINDO_REGULAR_STANCE;
    s->right = {unit, 0, 0};
    const s32 z = static_cast<s32>(std::lround(std::sqrt(double(unit) * unit - double(c.d) * c.d)));
    offer(3, {c.d, 0, -z});
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
    EXPECT_EQ(s->grind_index, c.index) << c.d << (c.switched ? " switch" : "");
    EXPECT_EQ(s->grind_kind, c.kind) << c.d;
    if (c.kind == 2) {
      EXPECT_EQ(s->frame, 1);
    }
    if (c.switched) {
      EXPECT_EQ(s->display_flags & RINDO_REGULAR_STANCE, 0u);
    }
  }
}

TEST_F(Grinds, TheSameRailAgainAddsFortyToTheRailTimeAndKeepsTheDrift) {
  s->rail_time = 100;
  s->last_grind_rail = 3;
  s->balance_drift = 80;
  offer(3);
  with_pad(GRIND);
  CRindo_HandleStickToRail(s);
  // ((100 - 15 E3) x 80 / 100) x (140 + 60) / 80.
  const s32 e3 = rindo_attribute(s, 3);
  EXPECT_EQ(s->rail_time, 140);
  EXPECT_EQ(s->balance_drift, (100 - 15 * e3) * 80 / 100 * 200 / 80);
  take_off();
  s->grinding = 0;
  s->rail_time = 20;
  offer(5);
  with_pad(GRIND);
  CRindo_HandleStickToRail(s);
  EXPECT_EQ(s->rail_time, 0);
  EXPECT_EQ(s->balance_drift, 0);
  EXPECT_EQ(s->last_grind_rail, 5);
}

TEST_F(Grinds, AnOfferIsTakenWithTheGrindButtonInAnOpenSequenceUnlessMidTrick) {
  struct Case {
    const char* what;
    u16 word;
    bool sequence;
    s32 in_trick, may_chain, frame, spin_rate, spin_angle;
    s32 pause2;  // the second pause time: a rail is refused while it is set
    s32 state;
    s32 guard;  // the jump's pause guard after the frame: a released grind button clears it
  };
  // A pending IMPOSSIBLE (id 2, 10 frames, grace 6): touching a rail from frame 4 does not bail.
  const Case cases[] = {
      {"no grind button", 0, true, 0, 0, 0, 0, 0, 0, STATE_AIR, 0},
      {"no sequence", GRIND, false, 0, 0, 0, 0, 0, 0, STATE_AIR, 7},
      {"mid-trick", GRIND, true, 1, 0, 3, 0, 0, 0, STATE_AIR, 7},
      {"past the grace frame", GRIND, true, 1, 0, 4, 0, 0, 0, STATE_GRIND, 7},
      {"may chain", GRIND, true, 1, 1, 0, 0, 0, 0, STATE_GRIND, 7},
      {"spin short of its turn", GRIND, true, 0, 0, 0, 120, 3795, 0, STATE_AIR, 7},
      {"spin within 300", GRIND, true, 0, 0, 0, 120, 3796, 0, STATE_GRIND, 7},
      {"just paused", GRIND, true, 0, 0, 0, 0, 0, 7, STATE_AIR, 7},
  };
  for (const Case& c : cases) {
    take_off();
    s->bailing = 0;
    s->scored = 0;
    s->sequence_open = c.sequence;
    CRindo_Debug_RunAnim(s, 22);
    s->pending_trick = PENDING_FLIP | 2;
    s->in_trick = c.in_trick;
    s->may_chain = c.may_chain;
    s->frame = static_cast<s16>(c.frame);
    s->board_spins = c.spin_rate ? 1 : 0;
    s->board_spin_rate = c.spin_rate;
    s->board_spin_angle = c.spin_angle;
    s->pause_time = 7;
    s->pause_time2 = c.pause2;
    offer();
    with_pad(c.word);
    CRindo_HandleStickToRail(s);
    EXPECT_EQ(s->physics_state, c.state) << c.what;
    EXPECT_EQ(s->rail_offered, 0) << c.what;
    EXPECT_EQ(s->pause_time, c.guard) << c.what;
    const bool bailed = std::string(c.what) == "mid-trick" || std::string(c.what) == "spin short of its turn";
    EXPECT_EQ(s->bailing, bailed ? 1 : 0) << c.what;
    if (std::string(c.what) == "past the grace frame") {
      ASSERT_FALSE(combo(s).empty());
      EXPECT_EQ(combo(s).front(), "IMPOSSIBLE,250") << "the flip fires on the rail";
    }
  }
}

TEST_F(Grinds, AHandPlantNeedsUpwardMotionASteepLipAndUpHeld) {
  struct Case {
    s32 vy, up_y, right_y;
    u16 word;
    bool plants;
  };
  const Case cases[] = {{-0x1000, 2999, 2047, UP, true},  {0, 2999, 2047, UP, false},   {-0x1000, 3000, 0, UP, false},
                        {-0x1000, 0, 2048, UP, false},    {-0x1000, 0, 0, 0, false}};
  for (const Case& c : cases) {
    take_off();
    s->velocity = {0x1000, c.vy, 0x1000};
    s->up.y = c.up_y;
    s->right.y = c.right_y;
    offer();
    with_pad(GRIND | c.word);
    CRindo_HandleStickToRail(s);
    EXPECT_EQ(s->physics_state, c.plants ? STATE_HAND_PLANT : STATE_GRIND) << c.vy << " " << c.up_y << " " << c.right_y;
    if (!c.plants) continue;
    EXPECT_EQ(combo(s), (std::vector<std::string>{"Handplant,1000"}));
    EXPECT_EQ(s->anim, 34);
    EXPECT_EQ(s->frame, 8);
    EXPECT_EQ(s->velocity, (CVector{0, -c.vy, 0}));
    EXPECT_EQ(item_position(s), (units(0, -90, 200) - CVector{0, 30, 0})) << "raised: y grows downwards";
  }
}

TEST_F(Grinds, TheRailIsFollowedScoredEveryThirtyUnitsAndLeftAtASharpBendOrItsEnd) {
  struct Case {
    std::vector<std::array<s32, 3>> rail;
  };
  // Along -z at 8 units a step (then sped up), bends of 45 degrees (kept) and 60 degrees (left).
  const Case cases[] = {{{{0, -90, 210}, {0, -90, 100}}},
                        {{{0, -90, 210}, {0, -90, 150}, {-40, -90, 110}, {-40, -90, -200}}},
                        {{{0, -90, 210}, {0, -90, 150}, {-69, -90, 110}, {-69, -90, -200}}}};
  s32 left_at[3] = {};
  for (size_t k = 0; k < 3; ++k) {
    load_rail(cases[k].rail);
    stick_to_rail(-8 * unit);
    ASSERT_EQ(s->physics_state, STATE_GRIND);
    hook_log().clear();
    s32 n = 0;
    for (; n < 60 && s->physics_state == STATE_GRIND; ++n) {
      with_pad(GRIND);
      CRindo_DoOnRailPhysics(s);
    }
    left_at[k] = n;
    EXPECT_EQ(s->physics_state, STATE_AIR) << k;
    EXPECT_EQ(s->rail_jump_cooldown, 5);
    EXPECT_EQ(s->anim, 14);
    EXPECT_EQ(s->grinding, 0);
    const std::vector<std::string>& log = hook_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "SFX_PlayX(16,8192,0)"), log.end()) << "the rail-end sound";
    ASSERT_EQ(combo(s).size(), 1u);
    const s32 score = s->panel.tricks[0].score;
    EXPECT_GT(score, 100) << "grind points were scored";
    EXPECT_EQ((score - 100) % 20, 0) << "50 50 GRIND: 100 / 5 every 30 units";
  }
  EXPECT_GT(left_at[1], left_at[0]) << "the 45-degree bend is ridden";
  EXPECT_LT(left_at[2], left_at[1]) << "the 60-degree bend is left";
}

// A grind scores a fifth of its score each time the skater is more than 30 units from the last
// grind point.
TEST_F(Grinds, AGrindPointComesPastThirtyUnits) {
  load_rail({{0, -90, 400}, {0, -90, -400}});
  for (const auto& [away, points] : {std::pair{30 * unit, false}, {31 * unit, true}}) {
    take_off();
    offer(3);
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
    ASSERT_EQ(s->physics_state, STATE_GRIND);
    hook_log().clear();
    s->grind_point = item_position(s) + CVector{0, 0, away};
    const CVector at = item_position(s);
    CRindo_DoOnRailPhysics(s);
    EXPECT_EQ(combo(s), (std::vector<std::string>{points ? "50 50 GRIND,120" : "50 50 GRIND,100"})) << away;
    EXPECT_EQ(s->grind_point, points ? at : (at + CVector{0, 0, away}));
  }
}

// A special grind takes both buttons with the last direction pressed fewer than 35 ticks ago and
// the one before at most 44 ticks ago: roster slot 4's {ONE FOOT 5-0 THUMPIN} is right, down,
// both.
TEST_F(Grinds, ASpecialGrindNeedsItsDirectionsWithinTheirWindows) {
  CRindo_Destructor(s, 1);
  s = make_skater(0, 4);
  load_rail({{0, -90, 400}, {0, -90, -400}});
  struct Case {
    s32 latest_age, prev_age;
    const char* trick;
  };
  const Case cases[] = {{34, 44, "{ONE FOOT 5-0 THUMPIN},750"}, {35, 44, "50 50 GRIND,100"}, {34, 45, "50 50 GRIND,100"}};
  for (const Case& c : cases) {
    take_off();
    offer(3);
    s->special_time = 100;
    s->tap_prev_dir = 8;  // right, then down
    s->tap_latest_dir = 2;
    s->tap_latest_press = GameTimeTicks - c.latest_age;
    s->tap_prev_press = GameTimeTicks - c.prev_age;
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
    EXPECT_EQ(s->physics_state, STATE_GRIND);
    EXPECT_EQ(combo(s), (std::vector<std::string>{c.trick})) << c.latest_age << " " << c.prev_age;
  }
}

// On the rail the pending rail gap scores at once, at its fixed score, and the open gaps below id
// 10000 can no longer close: their start keys become 12345.
TEST_F(Grinds, GrindingScoresThePendingRailGapAndShutsTheGapsBelowTenThousand) {
  load_rail({{0, -90, 400}, {0, -90, -400}});
  take_off();
  offer(3);
  with_pad(GRIND);
  CRindo_HandleStickToRail(s);
  ASSERT_EQ(s->physics_state, STATE_GRIND);
  const u32 ids[] = {9999, 10000, 20000};
  for (s32 i = 0; i < 3; ++i) s->gap_ids[i] = ids[i], s->gap_end_ids[i] = 7;
  s->gap_count = 3;
  s->rail_gap = psx_addr(&GapTable);
  hook_log().clear();
  step({GRIND});
  const std::string gap = std::string(psx_ptr<const char>(GapTable.name)) + "," + std::to_string(GapTable.score);
  ASSERT_EQ(combo(s).size(), 2u) << "the grind and the gap";
  EXPECT_EQ(combo(s).back(), gap);
  const std::vector<std::string>& log = hook_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "SFX_PlayX(161,8192,0)"), log.end());
  EXPECT_EQ(s->rail_gap, 0u);
  EXPECT_EQ((std::vector<u32>(s->gap_end_ids, s->gap_end_ids + 3)), (std::vector<u32>{12345, 7, 7}));
}

// The balance angle grows by itself over (3 x E3 + 28): 400 / 40 at E3 4, at rail time 20 (the
// factor (20 + 60) / 80 is 1) and without drift.
TEST_F(Grinds, TheBalanceAngleGrowsByItselfOverThreeTimesTheGrindAttributePlus28) {
  load_rail({{0, -90, 400}, {0, -90, -400}});
  s->attributes[3] = 1;  // the roster base 3 + 1
  offer(3);
  with_pad(GRIND);
  CRindo_HandleStickToRail(s);
  ASSERT_EQ(s->physics_state, STATE_GRIND);
  s->rail_time = 20;
  s->balance_drift = 0;
  s->balance_angle = 400;
  CRindo_DoOnRailPhysics(s);
  EXPECT_EQ(s->balance_angle, 410);
}

// A bend is ridden while the directions of its two segments meet at a dot of 2633 or more (of
// 4096); at 2632 the skater leaves the rail at the bend's node. (The first segment's unit vector
// is (0, 0, -4095); the second's z is -2634 for (75, -63), -2633 for (25, -21).)
TEST_F(Grinds, ABendIsRiddenFromADotOf2633) {
  struct Case {
    s32 dx, dz;  // the second segment's direction in whole units
    bool ridden;
  };
  for (const Case& c : {Case{75, 63, true}, Case{25, 21, false}}) {
    load_rail({{0, -90, 210}, {0, -90, 150}, {c.dx, -90, 150 - c.dz}, {2 * c.dx, -90, 150 - 2 * c.dz}});
    stick_to_rail(-8 * unit);
    ASSERT_EQ(s->physics_state, STATE_GRIND);
    for (s32 n = 0; n < 20 && s->physics_state == STATE_GRIND && s->rail_segment == 3; ++n) {
      with_pad(GRIND);
      CRindo_DoOnRailPhysics(s);
    }
    EXPECT_EQ(s->physics_state, c.ridden ? STATE_GRIND : STATE_AIR) << c.dx << " " << c.dz;
    EXPECT_EQ(s->rail_segment, c.ridden ? 4 : 3) << c.dx << " " << c.dz;
  }
}

TEST_F(Grinds, RailsWhoseNodesCoincideOrCycleEndTheFrame) {
  // Two nodes at one position, then a rail whose last node links back to the first.
  load_rail({{0, -90, 200}, {0, -90, 200}, {0, -90, 199}});
  stick_to_rail(-8 * unit);
  for (int i = 0; i < 5 && s->physics_state == STATE_GRIND; ++i) CRindo_DoOnRailPhysics(s);
  EXPECT_EQ(s->physics_state, STATE_AIR);
  load_rail({{0, -90, 200}, {0, -90, 199}, {0, -90, 198}}, true);
  stick_to_rail(-50 * unit);
  CRindo_DoOnRailPhysics(s);  // returns: the walk is bounded by the node count
  EXPECT_EQ(s->physics_state, STATE_AIR);
}

TEST_F(Grinds, TheBalanceDriftIsDrawnFromTheSeedByTheGrindAttribute) {
  load_rail({{0, -90, 400}, {0, -90, -400}});
  for (s32 e3 : {0, 10}) {
    Redbook_InitialRand(RANDOM_LEVEL_SEED);
    s->attributes[3] = static_cast<u8>(e3 - 3);  // the roster base is 3
    take_off();
    offer(3);
    s->velocity = {0, 0, -2 * unit};
    s->rail_time = 0;
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
    std::vector<s32> drift;
    for (int i = 0; i < 4; ++i) {
      with_pad(GRIND);
      CRindo_DoOnRailPhysics(s);
      drift.push_back(s->balance_drift);
    }
    const s32 range = 80 - 3 * e3;
    for (s32 d : drift) EXPECT_TRUE(d >= -range / 2 && d < range - range / 2) << d << " for E3 " << e3;
  }
}

// A rail whose first node is of type 11 takes the trick object among that node's first two links
// (of type 12 or 14): the grinding skater stands on the item of the object's model, and in career
// mode an object of type 14 counts the grind and darkens (with its sound). The rail's nodes are 3 and 4, a marker 5, the object 6 (the
// environment's crate).
TEST_F(Grinds, ARailsTrickObjectIsTheItemUnderTheGrindingSkater) {
  struct Case {
    const char* first;   // the first node's type
    const char* links;   // its links
    const char* object;  // node 6's type
    s32 mode;
    bool on_crate, darkens;
  };
  const Case cases[] = {
      {"rail-b", "4 6", "trick", GAMEMODE_CAREER, true, false},
      {"rail-b", "6 4", "trick-b", GAMEMODE_CAREER, true, true},
      {"rail-b", "4 5 6", "trick", GAMEMODE_CAREER, false, false},  // a third link is not looked at
      {"rail-b", "4 6", "marker-b", GAMEMODE_CAREER, false, false},
      {"rail", "4 6", "trick", GAMEMODE_CAREER, false, false},
      {"rail-b", "6 4", "trick-b", GAMEMODE_SINGLE_SESSION, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " -> " << c.links << ", " << c.object << ", mode " << c.mode);
    load_trigger_file(trigger_file(std::string(kParkNodes) + "node " + c.first + "\nlinks " + c.links +
                                   "\npos 0 -90 400\nnode rail\npos 0 -90 -400\nnode marker\npos 0 0 0\nnode " +
                                   c.object + "\nid @zenvacrate\nnode end\n"));
    Item* crate = Spool_FindEnviroItem(psx_region::checksum_of("zenvacrate"));
    ASSERT_NE(crate, nullptr);
    GameMode = c.mode;
    take_off();
    s->ground_item = nullptr;
    offer(3);
    with_pad(GRIND);
    CRindo_HandleStickToRail(s);
    ASSERT_EQ(s->physics_state, STATE_GRIND);
    EXPECT_EQ(s->ground_item, c.on_crate ? crate : nullptr);
    EXPECT_EQ(logged("SFX_PlayX(20,8192,0)"), c.darkens);
  }
}

}  // namespace skater_test
