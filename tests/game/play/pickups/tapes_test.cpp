// The career goals and the award screen's tapes over the skate park: the letters and goal items
// give their tapes with their messages and sounds once, each tape bit its own notice; the award
// tapes wait, fly to their places and draw their captions in turn; podium medals by type.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/pickups/pickups.h"
#include "game/play/rails/rails.h"
#include "game/play/script/script.h"
#include "game/play/trigger/executor.h"
#include "game/world/render/render.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tools/game_image/game_image.h"

namespace skater_test {
namespace {

class Goals : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GItemsRegion = static_cast<u8>(Spool_PSX("ITEMS", 0, 0));
    Spool_Sync();
    PowerUpList = nullptr;
    for (u32& p : GoalPickups) p = 0;
    for (u32& t : GTapeAwardObjects) t = 0;
    at::Career_Init();
    GameMode = GAMEMODE_CAREER;
    LevelIndex = 0;
    skater_ = make_skater();
    Skater1 = skater_;
    Mess_DeleteAll();
    hook_log().clear();
  }
  void TearDown() override {
    for (u32& t : GTapeAwardObjects) t = 0;
    M3d_CurrentCamera = nullptr;
    SkaterTest::TearDown();
  }
  // The queued messages' texts, oldest first.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (u32 m = MessageList; m; m = psx_ptr<Message>(m)->next) out.insert(out.begin(), psx_ptr<const char>(psx_ptr<Message>(m)->text));
    return out;
  }
  static u8 level_byte() { return career_player1_record().levels[0]; }
  CRindo* skater_ = nullptr;
};

TEST_F(Goals, TheFifthLetterGivesTheLettersTapeInsteadOfItsOwnMessage) {
  place(skater_, {0, -38, 0}, STATE_GROUND);
  const u16 word[5] = {PICKUP_S, PICKUP_K, PICKUP_A, PICKUP_T, PICKUP_E};
  const char* const text[5] = {"S", "K", "A", "T", "E"};
  for (s32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    CPowerUp* letter = PowerUp_Create(word[i], units(0, -40, 0), 0, POWERUP_PERMANENT, CVector{});
    hook_log().clear();
    PanelLetterTimer = 0;
    CPowerUp_TakeEffect(letter, skater_);
    EXPECT_EQ(PanelLetterTimer, 40);
    EXPECT_EQ(skater_->panel.letters[i], 1);
    if (i < 4) {
      EXPECT_EQ(messages(), (std::vector<std::string>{text[i]}));
      EXPECT_EQ(level_byte(), 0);
    } else {
      EXPECT_EQ(messages(), (std::vector<std::string>{"S-K-A-T-E TAPE!"}));
      EXPECT_EQ(level_byte(), 1 << TAPE_LETTERS);
      EXPECT_EQ(career_player1_record().tapes, 1);
      EXPECT_EQ(skater_->tapes_given, 1);
    }
    // The letter's sound; the letters' tape has none of its own.
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"SFX_PlayX(20,8192,0)"}));
  }
}

TEST_F(Goals, LettersCompleteInAnyOrderAndOnlyTheLastGivesOne) {
  std::vector<s32> results;
  for (s32 letter : {4, 0, 4, 2, 1, 3}) results.push_back(Panel_Letter(letter));
  EXPECT_EQ(results, (std::vector<s32>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Panel_Letter(7), 0) << "a letter past E marks nothing";
}

TEST_F(Goals, TheFifthGoalItemGivesItsTapeAndLaterOnesShowNothing) {
  for (s32 n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    Mess_DeleteAll();
    hook_log().clear();
    Panel_GoalItem(3);
    if (n < 5) {
      EXPECT_EQ(messages(), (std::vector<std::string>{std::to_string(n) + " OF 5 boxes"}));
      EXPECT_TRUE(hook_log().empty());
    } else if (n == 5) {
      EXPECT_EQ(messages(), (std::vector<std::string>{"5 boxes TAPE!"}));
      EXPECT_EQ(hook_log(), (std::vector<std::string>{"SFX_PlayX(19,8192,0)"}));
      EXPECT_EQ(level_byte(), 1 << TAPE_GOAL_ITEMS);
    } else {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(skater_->tapes_given, 1);
    }
  }
  // Outside career nothing counts.
  GameMode = GAMEMODE_FREE_SKATE;
  skater_->panel.goal_items = 0;
  Panel_GoalItem(0);
  EXPECT_EQ(skater_->panel.goal_items, 0);
}

TEST_F(Goals, ALongGoalItemNameIsCutInBothMessages) {
  const std::string name(200, 'x');
  GLevelTable[0].goal_items = synthetic_string(name.c_str());
  skater_->panel.goal_items = 3;
  Panel_GoalItem(0);
  const std::string shown = messages().at(0);
  EXPECT_EQ(shown.substr(0, 9), "4 OF 5 xx");
  EXPECT_LT(shown.size(), 48u);
  Mess_DeleteAll();
  Panel_GoalItem(0);
  EXPECT_EQ(messages().at(0).substr(0, 4), "5 xx");
  EXPECT_LT(messages().at(0).size(), 48u);
}

TEST_F(Goals, EachTapeBitHasItsNoticeAndSound) {
  struct Case {
    s32 bit;
    const char* text;
    const char* sound;  // "" none
  } cases[] = {
      {TAPE_HI_SCORE, "HI SCORE TAPE!", "SFX_PlayX(19,8192,0)"}, {TAPE_GOAL_ITEMS, "5 boxes TAPE!", "SFX_PlayX(19,8192,0)"},
      {TAPE_LETTERS, "S-K-A-T-E TAPE!", ""},                     {TAPE_HIDDEN, "HIDDEN TAPE!", "SFX_PlayX(159,8192,0)"},
      {TAPE_PRO_SCORE, "PRO SCORE TAPE!", "SFX_PlayX(19,8192,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    Mess_DeleteAll();
    hook_log().clear();
    Panel_Tape(c.bit);
    EXPECT_EQ(messages(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(hook_log().size(), std::strlen(c.sound) ? 1u : 0u);
    if (!hook_log().empty()) {
      EXPECT_EQ(hook_log()[0], c.sound);
    }
    EXPECT_EQ(at::Career_Got(c.bit), 1);
    // The message program: the pop-up one.
    EXPECT_EQ(psx_ptr<Message>(MessageList)->step, MessageProgPop_addr);
  }
  EXPECT_EQ(skater_->tapes_given, 5);
  Mess_DeleteAll();
  Panel_Tape(5);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(skater_->tapes_given, 5);
}

// ---- the award screen ------------------------------------------------------------------------

class Award : public Goals {
 protected:
  void SetUp() override {
    Goals::SetUp();
    std::memset(&camera_, 0, sizeof camera_);
    camera_.position[0] = 100, camera_.position[1] = -50, camera_.position[2] = 200;
    for (s32 i = 0; i < 3; ++i) camera_.view.m[i][i] = 4096;
    M3d_CurrentCamera = &camera_;
  }
  // One frame of the award screen for the tapes made: caption index total + slot each.
  void frame(s32 total) {
    for (s32 slot = 0; slot < 5; ++slot)
      if (GTapeAwardObjects[slot]) {
        CTape* t = psx_ptr<CTape>(GTapeAwardObjects[slot]);
        t->caption_x = t->caption_y = 0;
        t->caption = total + slot;
        t->place = slot;
        CTape_AI(t);
      }
  }
  static CTape* tape(s32 slot) { return psx_ptr<CTape>(GTapeAwardObjects[slot]); }
  // A tape as the award screen makes one, from its row of eight arguments.
  static u32 create(const s32 (&a)[8]) { return psx_addr(Tape_Create(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])); }
  static bool drawn(s32 slot) { return tape(slot)->caption_x != 0; }
  SCamera camera_;
};

TEST_F(Award, ATapeWaitsFliesAndReachesItsPlaceOnFrame80) {
  const s32 args[8] = {0, 0, 140, 2304, -80, 0, 140, 1024};
  GTapeAwardObjects[0] = create(args);
  CTape* t = tape(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->start, units(100, -50, 340));
  EXPECT_EQ(t->end, units(20, -50, 340));
  EXPECT_EQ(t->flags & ITEM_SCALED, ITEM_SCALED);
  EXPECT_EQ(t->has_model, 1);
  EXPECT_EQ(t->angular_velocity.y, 150);
  EXPECT_EQ(t->hover_step, 80);
  EXPECT_EQ(PowerUpList, t);
  for (s32 a = 1; a <= 90; ++a) {
    SCOPED_TRACE(a);
    frame(0);
    EXPECT_EQ(CTape_DisplayTitle(tape(0)), a <= 59 ? 1 : 0);
    EXPECT_EQ(CTape_DisplayContinueButton(tape(0)), a > 80 ? 1 : 0);
    if (a <= 60) {
      EXPECT_EQ(t->base, t->start);
      EXPECT_EQ(t->scale[0], 2304);
    } else if (a < 80) {
      const s32 step = a - 60;
      EXPECT_EQ(t->base.x, units(100, 0, 0).x + units(-80, 0, 0).x * step / 20);
      EXPECT_EQ(t->scale[1], 2304 + (1024 - 2304) * step / 20);
      EXPECT_EQ(t->hover_now, 10 - 10 * step / 20);
    } else {
      EXPECT_EQ(t->base, t->end);
      EXPECT_EQ(item_position(t), t->end) << "no hover once it has arrived";
      EXPECT_EQ(t->scale[2], 1024);
    }
  }
  // Deleted as the award screen deletes it.
  vdelete<VTABLE_AT_GAME_OBJECT>(t);
  EXPECT_EQ(PowerUpList, nullptr);
}

TEST_F(Award, TheCameraTurnsTheOffsets) {
  // A quarter turn about y: the camera's forward (z) is the world's x.
  std::memset(&camera_.view, 0, sizeof camera_.view);
  camera_.view.m[0][2] = 4096, camera_.view.m[1][1] = 4096, camera_.view.m[2][0] = -4096;
  EXPECT_EQ(camera_relative_point(10, 20, 140), units(240, -30, 190));
  CPowerUp* medal = Medal_Create(MEDAL_TYPE_SILVER, 0, 0, 140, 3000, 7);
  ASSERT_NE(medal, nullptr);
  EXPECT_EQ(medal->base, units(240, -50, 200));
}

TEST_F(Award, TwoRewardingCaptionsShowOneAfterTheOther) {
  const s32 args[2][8] = {{-50, 0, 140, 2176, -80, -25, 140, 1024}, {50, 0, 140, 2176, -80, 25, 140, 1024}};
  for (s32 i = 0; i < 2; ++i) GTapeAwardObjects[i] = create(args[i]);
  // Tapes 1 and 2 both unlock something.
  for (s32 a = 1; a <= 110; ++a) {
    SCOPED_TRACE(a);
    frame(1);
    EXPECT_EQ(drawn(0), a >= 81);
    EXPECT_EQ(drawn(1), a >= 101);
    EXPECT_EQ(CTape_DisplayContinueButton(tape(0)), a >= 101 ? 1 : 0);
  }
  EXPECT_EQ(tape(0)->caption_x, 130);
  EXPECT_EQ(tape(0)->caption_y, 85);
  EXPECT_EQ(tape(1)->caption_y, 155);
  EXPECT_EQ(tape(1)->place, 1);
  EXPECT_EQ(tape(1)->caption, 2);
}

TEST_F(Award, OnlyRewardingCaptionsAndTheLastTapesCount) {
  const s32 args[8] = {0, 0, 140, 1536, -80, 0, 140, 1024};
  for (s32 i = 0; i < 3; ++i) GTapeAwardObjects[i] = create(args);
  // Captions 3 (no reward), 4 (reward), 5 (no reward, but the last tape): two of three count.
  for (s32 a = 1; a <= 101; ++a) frame(3);
  EXPECT_FALSE(drawn(0));
  EXPECT_EQ(tape(1)->caption_y, 85);
  EXPECT_EQ(tape(2)->caption_y, 155);
}

TEST_F(Award, ACaptionPastTheTableDrawsNothing) {
  const s32 args[8] = {0, 0, 140, 2304, -80, 0, 140, 1024};
  GTapeAwardObjects[0] = create(args);
  GTapeAwardObjects[1] = create(args);
  // Tape totals 29 and 30: the second has no caption, so the first is the only one and the
  // last of those that count.
  for (s32 a = 1; a <= 120; ++a) frame(29);
  EXPECT_EQ(tape(0)->caption_y, 120);
  EXPECT_FALSE(drawn(1));
  for (u32& t : GTapeAwardObjects) t = 0;
  GTapeAwardObjects[0] = create(args);
  for (s32 a = 1; a <= 120; ++a) frame(-3);
  EXPECT_FALSE(drawn(0));
}

TEST_F(Award, MedalsByTypeAndNoneForOtherTypes) {
  const s32 types[3][2] = {{MEDAL_TYPE_GOLD, PICKUP_MEDAL_GOLD},
                           {MEDAL_TYPE_SILVER, PICKUP_MEDAL_SILVER},
                           {MEDAL_TYPE_BRONZE, PICKUP_MEDAL_BRONZE}};
  for (const auto& t : types) {
    CPowerUp* medal = Medal_Create(t[0], 0, 10, 140, 2048, 12);
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(medal->object_type, t[1]);
    EXPECT_EQ(medal->base, units(100, -40, 340));
    EXPECT_EQ(medal->scale[0], 2048);
    EXPECT_EQ(medal->scale[2], 2048);
    EXPECT_EQ(medal->flags & ITEM_SCALED, ITEM_SCALED);
    EXPECT_EQ(medal->hover_step, 80);
    EXPECT_EQ(medal->hover_amplitude, 12);
    EXPECT_EQ(medal->hover_now, 12);
    EXPECT_EQ(medal->lifetime, POWERUP_PERMANENT);
  }
  for (s32 other : {0, 4, 8, 1636}) EXPECT_EQ(Medal_Create(other, 0, 0, 0, 4096, 0), nullptr) << other;
}

}  // namespace
}  // namespace skater_test

namespace skater_test {
namespace {

// ---- a career run over a level of goals ---------------------------------------------------------

// The park with the letters S, K, A, T, E and the hidden tape in a line along +z at x 0, and a
// rail low over the floor beyond them.
std::string goals_trigger_file(s32 first_z, s32 spacing, s32 rail_z0, s32 rail_z1) {
  std::string text = "node start\ncmd 128 ZENVA\ncmd 126 SKATER1\ncmd 129\nnode point\nid @zenvatrigger\ncmd 105 99\n";
  const u16 line[6] = {PICKUP_S, PICKUP_K, PICKUP_A, PICKUP_T, PICKUP_E, PICKUP_TAPE};
  for (s32 i = 0; i < 6; ++i)
    text += "node pickup\npickup " + std::to_string(line[i]) + "\npos 0 -40 " + std::to_string(first_z + spacing * i) +
            "\ncreate 1\nmode 1\namount 0xffff\n";
  text += "node rail\nlinks 9\npos 0 -40 " + std::to_string(rail_z0) + "\nnode rail-b\npos 0 -40 " +
          std::to_string(rail_z1) + "\nnode end\n";
  std::string error;
  auto file = trg::parse_description(text, &error);
  EXPECT_TRUE(file) << error;
  return trg::write_file(*file).bytes;
}

class CareerLevel : public Goals {
 protected:
  // One logic step in the engine's order: the skaters, the rail offers, the pick-ups.
  void logic_step(u16 pad) {
    step({pad});
    at::Rail_UpdateSkaters();
    at::Ob_AI(&PowerUpList);
  }
};

TEST_F(CareerLevel, TheSkaterTakesTheLettersAndTheHiddenTapeAndGrindsTheRail) {
  // The pick-ups are made at load; the rail when its node is pulsed. The rail is long: the
  // closest-point routine works in whole units and needs the crossing's cross product to show.
  Trig_DeleteTrigFile();
  use_data_files({{"GOALS.TRG", goals_trigger_file(-120, 20, -400, 1600)}});
  Trig_InitialParseTRGFile("GOALS");
  Trig_SendPulseToNode(8);
  ASSERT_NE(RailList, nullptr);
  SuspendDistance = 13000;
  place(skater_, {0, -38, -150}, STATE_GROUND, {0, 0, 8 * unit});
  face(skater_, 0);
  // Rolling on, an ollie, then grind held in the air.
  s32 grind_from = -1;
  std::vector<std::string> notices;
  for (s32 f = 0; f < 40; ++f) {
    const u16 pad = f < 20 ? UP : f < 22 ? u16(UP | OLLIE) : f < 24 ? UP : u16(UP | GRIND);
    Mess_DeleteAll();
    logic_step(pad);
    if (MessageList) notices.push_back(psx_ptr<const char>(psx_ptr<Message>(MessageList)->text));
    if (grind_from < 0 && skater_->physics_state == STATE_GRIND) grind_from = f;
  }
  EXPECT_EQ(std::count(std::begin(skater_->panel.letters), std::end(skater_->panel.letters), 1), 5);
  EXPECT_EQ(level_byte(), (1 << TAPE_LETTERS) | (1 << TAPE_HIDDEN));
  EXPECT_EQ(career_player1_record().tapes, 2);
  EXPECT_EQ(skater_->tapes_given, 2);
  EXPECT_EQ(notices, (std::vector<std::string>{"S", "K", "A", "T", "S-K-A-T-E TAPE!", "HIDDEN TAPE!"}))
      << "along the line, one a frame";
  EXPECT_EQ(PowerUpList, nullptr) << "every pick-up taken";
  // Offered on the first frame grind is held in the air, taken by the skater's grind code on the
  // next.
  EXPECT_EQ(grind_from, 25);
  EXPECT_EQ(skater_->physics_state, STATE_GRIND);
  EXPECT_EQ(skater_->grinding, 1);
  EXPECT_EQ(skater_->rail_left, 8);
}

}  // namespace
}  // namespace skater_test
