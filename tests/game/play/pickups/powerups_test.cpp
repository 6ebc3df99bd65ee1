// Power-ups over the skate park: construction by type and mode, blinking to the end of a life,
// hovering and falling onto the real ground (and through a hole), the glow's fringe, and what
// taking a letter, the tape or a bonus token does.
#include <string>

#include "game/engine/spool/spool.h"
#include "game/frontend/shell/shell.h"
#include "game/play/pickups/pickups.h"
#include "game/world/bits/bits.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tests/support/message_queue.h"

namespace skater_test {
namespace {

class PowerUps : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GItemsRegion = static_cast<u8>(Spool_PSX("ITEMS", 0, 0));
    Spool_Sync();
    PowerUpList = nullptr;
    GameMode = GAMEMODE_CAREER;
    for (u32& p : GoalPickups) p = 0;
    MessageList = 0;
    LogicSteps = 0;
  }
  CPowerUp* make(u16 type, CVector at, u32 flags = 0, s32 lifetime = POWERUP_PERMANENT) {
    return PowerUp_Create(type, at, flags, lifetime, CVector{});
  }
  static bool dead(const CPowerUp* p) { return (p->state_flags & BODY_DEAD) != 0; }
};

TEST_F(PowerUps, ConstructionTakesTheTypesModelSpinAndCareerSlot) {
  CPowerUp* k = make(PICKUP_K, units(0, -40, 0));
  EXPECT_EQ(k->vtable, CPowerUp_vtable_addr);
  EXPECT_EQ(k->has_model, 1);
  EXPECT_EQ(k->region, GItemsRegion);
  EXPECT_EQ(k->model, 0);
  EXPECT_EQ(k->angular_velocity.y, 100);
  EXPECT_EQ(k->radius, 300);
  EXPECT_EQ(k->flags & 0x41, 0);
  EXPECT_EQ(PowerUpList, k);
  EXPECT_EQ(GoalPickups[1], psx_addr(k));
  EXPECT_GE(k->hover_step, 90);
  EXPECT_LT(k->hover_step, 110);
  CPowerUp* bonus = make(PICKUP_BONUS_500, units(0, -40, 0));
  EXPECT_EQ(bonus->model, 8);
  EXPECT_EQ(bonus->angular_velocity.y, 200);
  // A type without a model is hidden at once; a pop-up starts upwards.
  CPowerUp* marker = make(99, units(0, -40, 0), POWERUP_POPS_UP);
  EXPECT_EQ(marker->flags & 0x41, 0x41);
  EXPECT_EQ(marker->velocity, (CVector{0, -0x3c000, 0}));
  // Destroying a letter clears its career slot.
  vdelete<VTABLE_AT_GAME_OBJECT>(k);
  EXPECT_EQ(GoalPickups[1], 0u);
  EXPECT_EQ(PowerUpList, marker);
}

TEST_F(PowerUps, OutsideCareerTheLettersVanishOnTheirFirstFrame) {
  GameMode = 3;
  CPowerUp* s = make(PICKUP_S, units(0, -40, 0));
  EXPECT_EQ(GoalPickups[0], 0u);
  CPowerUp_AI(s);
  EXPECT_TRUE(dead(s));
}

TEST_F(PowerUps, ALimitedLifeBlinksSlowlyThenFastThenEnds) {
  CPowerUp* p = make(PICKUP_BONUS_100, units(0, -40, 0), 0, 100);
  std::string shown;
  for (s32 frame = 1; frame <= 100; ++frame) {
    LogicSteps = frame;
    CPowerUp_Blink(p);
    if (frame >= 39 && frame <= 42) shown += (p->flags & 1) ? "-" : "o";
    if (frame == 41) {
      EXPECT_EQ(p->hover_now, 50 * 59 / 60);
    }
    if (frame == 99) {
      EXPECT_FALSE(dead(p));
    }
  }
  EXPECT_TRUE(dead(p));
  // Up to frame 40 it is shown; from 41 it follows bit 1 of the frame counter.
  EXPECT_EQ(shown, "oo-o");
  CPowerUp* q = make(PICKUP_BONUS_100, units(0, -40, 0), 0, 100);
  std::string fast;
  for (s32 frame = 1; frame <= 73; ++frame) {
    LogicSteps = frame;
    CPowerUp_Blink(q);
    if (frame >= 70) fast += (q->flags & 1) ? "-" : "o";
  }
  EXPECT_EQ(fast, "-o-o");  // from frame 70 bit 0 decides
}

TEST_F(PowerUps, APickUpHoversAboveItsPlaceAndFallsOntoTheGround) {
  CPowerUp* hover = make(PICKUP_BONUS_100, units(0, -60, 0));
  hover->ground = park::floor_y * unit;
  CPowerUp_DoPhysics(hover);
  EXPECT_EQ(item_position(hover).y, -60 * unit);  // phase 0
  const u16 phase = hover->hover_phase;
  CPowerUp_DoPhysics(hover);
  EXPECT_EQ(item_position(hover).y, -60 * unit + ((sin_cos_of(phase).sin * 50 / 4096) << 12));
  EXPECT_EQ(hover->height, 52 - (sin_cos_of(phase).sin * 50 / 4096));

  CPowerUp* drop = make(PICKUP_BONUS_100, units(0, -100, 0), POWERUP_FALLS);
  EXPECT_NEAR(drop->ground, park::floor_y * unit, unit);  // the query's own precision
  s32 frames = 0;
  while (drop->falling && frames < 200) CPowerUp_DoPhysics(drop), ++frames;
  EXPECT_FALSE(drop->falling);
  EXPECT_EQ(item_position(drop).y, drop->ground);
  EXPECT_EQ(drop->shadow_size, 0);
}

TEST_F(PowerUps, OverAHoleTheGroundIsProbedEveryOtherFrameUntilItFallsWithoutOne) {
  CPowerUp* p = make(PICKUP_BONUS_100, units(150, -100, 900), POWERUP_FALLS);
  EXPECT_EQ(p->ground, -1);
  std::vector<s32> marks;
  for (s32 frame = 1; frame <= 8; ++frame) {
    LogicSteps = frame;
    CPowerUp_DoPhysics(p);
    marks.push_back(p->no_ground ? 0 : p->ground);
  }
  EXPECT_EQ(marks, (std::vector<s32>{-2, -2, -3, -3, -4, -4, 0, 0}));
  const s32 y = item_position(p).y;
  CPowerUp_DoPhysics(p);
  EXPECT_GT(item_position(p).y, y);  // it falls
}

TEST_F(PowerUps, TheGlowFollowsAndItsFringePulses) {
  CPowerUp* p = make(PICKUP_K, units(0, -60, 0));
  for (s32 frame : {1, 5, 9}) {
    LogicSteps = frame;
    CPowerUp_AI(p);
    ASSERT_NE(p->glow, nullptr);
    const SGlowEntry* rings = psx_ptr<SGlowEntry>(p->glow->rings);
    EXPECT_EQ(rings[0].radius, 60 + sin_cos_of(150 * frame).sin * 10 / 4096) << frame;
    EXPECT_EQ(p->glow->persistent, 1);
  }
  // Far from the skater the glow and the shadow go; near again they come back.
  p->distance = 9000;
  CPowerUp_AI(p);
  EXPECT_EQ(p->glow, nullptr);
  p->distance = 100;
  CPowerUp_AI(p);
  EXPECT_NE(p->glow, nullptr);
}

TEST_F(PowerUps, TakingLettersTheTapeAndBonusTokens) {
  CRindo* s = make_skater();
  place(s, {0, -38, 0}, STATE_GROUND);
  Skater1 = s;
  CPowerUp* letter = make(PICKUP_A, units(0, -40, 0));
  hook_log().clear();
  CPowerUp_TakeEffect(letter, s);
  EXPECT_EQ(s->panel.letters[2], 1) << "the panel marks the A";
  EXPECT_EQ(queued_messages(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(hook_log().front(), "SFX_PlayX(20,8192,0)");
  EXPECT_TRUE(dead(letter));

  CPowerUp* tape = make(PICKUP_TAPE, units(0, -40, 0));
  CPowerUp_TakeEffect(tape, s);
  EXPECT_EQ(queued_messages(), (std::vector<std::string>{"HIDDEN TAPE!"})) << "the hidden tape is given";

  // A token is a trick of its own: on the ground a sequence of it alone, landed at once; in the
  // air it joins the open sequence.
  struct Case {
    s32 state, bailing;
    const char* sounds;
    std::vector<std::string> combo;  // the running combo after it
    s32 landed;                      // tricks banked by a landing
  } cases[] = {
      {STATE_GROUND, 0, "SFX_PlayX(18,8192,0);SFX_SetVoicePitch(1,1114);", {}, 1},
      {STATE_AIR, 0, "SFX_PlayX(18,8192,0);SFX_SetVoicePitch(1,1114);", {"Bonus 200,200"}, 0},
      {STATE_GROUND, 1, "", {}, 0},
  };
  s->run_end_time = 100000;  // a run: sequences open
  for (const Case& c : cases) {
    CPowerUp* token = make(PICKUP_BONUS_200, units(0, -40, 0));
    s->physics_state = c.state;
    s->bailing = c.bailing;
    s->sequence_open = c.state == STATE_AIR;
    s->panel.trick_count = 0;
    const s32 landed = s->panel.tricks_landed;
    hook_log().clear();
    restart_voices();
    CPowerUp_TakeEffect(token, s);
    std::string log;
    for (const std::string& line : hook_log()) log += line + ";";
    EXPECT_EQ(log, c.sounds) << c.state << " " << c.bailing;
    EXPECT_EQ(combo(s), c.combo) << c.state << " " << c.bailing;
    EXPECT_EQ(s->panel.tricks_landed - landed, c.landed) << c.state << " " << c.bailing;
    EXPECT_EQ(dead(token), c.bailing == 0);
  }
  // In two views the head of the skater list looks at the second view's flag.
  NumPlayers = 2;
  CPowerUp* hidden = make(PICKUP_T, units(0, -40, 0));
  hidden->flags |= 0x40;
  CPowerUp_TakeEffect(hidden, s);
  EXPECT_FALSE(dead(hidden));
}

}  // namespace
}  // namespace skater_test
