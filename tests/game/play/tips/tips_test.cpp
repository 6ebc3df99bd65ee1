// Trick tips: the start-of-run tip, the situational tips the skater's counters set off with
// their 600-frame spacing, "TIP: " then "REMEMBER: " then nothing, tips off, where tips never
// run, and the slide of the display.
#include <gtest/gtest.h>

#include <string>

#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/play/career/career.h"
#include "game/play/tips/tips.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/static_constructors.h"
#include "tests/game/engine/engine_test.h"

namespace {

// Drives the trick tips frame by frame and checks the text, the seen bits and the timers they
// leave behind. SetUp puts the game in career mode on level 0 with tips on and one skater in
// SkaterList, then calls TrickTips_Init so that the frame count starts at 0. A test raises the
// skater's counters or holds a button, runs TrickTips_Update through tick, and reads the texts
// through header and line. The situational tests first let 600 frames pass and blank the start tip
// by hand, because a trigger inside the spacing is refused.
class TrickTips : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameMode = GAMEMODE_CAREER;
    LevelIndex = 0;
    IdleCountdown = 1000;
    CareerData.trick_tips = 1;
    skater = test_record<CRindo>();
    SkaterList = skater;
    TrickTips_Init();
  }
  void TearDown() override {
    SkaterList = nullptr;
    EngineTest::TearDown();
  }
  static std::string header() { return TrickTipsState.shown[0] ? psx_ptr<const char>(TrickTipsState.shown[0]) : ""; }
  static std::string line(int k) { return TrickTipsState.shown[k] ? psx_ptr<const char>(TrickTipsState.shown[k]) : "-"; }
  void tick(s32 n = 1) {
    for (s32 i = 0; i < n; ++i) TrickTips_Update();
  }
  // Three bails one frame after another: the third sets off tip 3.
  void bail_three_times() {
    for (int i = 0; i < 3; ++i) {
      ++skater->bails;
      tick();
    }
  }
  CRindo* skater = nullptr;
};

TEST_F(TrickTips, TheStartOfARunShowsTheFirstGeneralTipNotSeen) {
  // With bit 0 already set, the start of the run passes over tip 0 and takes tip 8, whose bit
  // joins the mask: 1 becomes 0x101.
  CareerData.tips_seen = 1u << 0;
  tick();
  EXPECT_EQ(header(), "TIP: ");
  EXPECT_EQ(line(1), "TIP 8 LINE 1");
  EXPECT_EQ(line(3), "TIP 8 LINE 3");
  EXPECT_EQ(TrickTipsState.frames_left, 200);
  EXPECT_EQ(CareerData.tips_seen, 1u << 0 | 1u << 8);
  EXPECT_EQ(TrickTipsState.frames, 1);
  // A tip the level leaves out is marked nowhere and shown by nobody; the next run's tip is 11.
  TrickTips_Init();
  GLevelTable[0].tips_off = 1u << 11;
  for (u32& l : TrickTipsState.shown) l = 0;
  tick();
  EXPECT_EQ(header(), "");
  EXPECT_EQ(CareerData.tips_seen, 1u << 0 | 1u << 8);
}

TEST_F(TrickTips, ASituationalTipIsATipThenAReminderThenNothing) {
  tick(600);
  for (u32& l : TrickTipsState.shown) l = 0;
  const char* expected[] = {"TIP: ", "REMEMBER: ", ""};
  for (const char* h : expected) {
    bail_three_times();
    EXPECT_EQ(header(), h);
    if (*h) {
      EXPECT_EQ(line(1), "TIP 3 LINE 1");
    }
    // Blanking the texts lets the next header check see only what the next trigger writes, and the
    // 600 frames carry it past the spacing.
    for (u32& l : TrickTipsState.shown) l = 0;
    tick(600);
  }
  EXPECT_TRUE(CareerData.tips_seen & 1u << 3);
  EXPECT_TRUE(CareerData.tips_twice & 1u << 3);
}

TEST_F(TrickTips, TipsOffShowNothingButTheCountersAndTheSpacingGoOn) {
  CareerData.trick_tips = 0;
  tick(600);
  bail_three_times();
  EXPECT_EQ(header(), "");
  EXPECT_EQ(CareerData.tips_seen, 0u);
  EXPECT_EQ(TrickTipsState.rises[0], 0);  // reset by the refused trigger
  EXPECT_EQ(TrickTipsState.last_attempt, 603);
  // Tips back on: the spacing counts from the refused attempt.
  CareerData.trick_tips = 1;
  // The refused attempt was at frame 603. These bails end at frame 1196, 593 frames later, so they
  // are too early. The next three end at 1209, 606 frames after 603, and succeed, which also shows
  // that a trigger refused by the spacing does not restart it.
  tick(590);
  bail_three_times();
  EXPECT_EQ(header(), "");
  tick(10);
  bail_three_times();
  EXPECT_EQ(header(), "TIP: ");
}

TEST_F(TrickTips, OfTwoTriggersInAFrameTheFirstWinsAndBothCountersRestart) {
  tick(600);
  for (u32& l : TrickTipsState.shown) l = 0;
  for (int i = 0; i < 3; ++i) {
    ++skater->bails;
    ++skater->perpendicular_bails;
    tick();
  }
  EXPECT_EQ(line(1), "TIP 3 LINE 1");
  EXPECT_EQ(CareerData.tips_seen & (1u << 2 | 1u << 3), 1u << 3);
  EXPECT_EQ(TrickTipsState.rises[0], 0);
  EXPECT_EQ(TrickTipsState.rises[1], 0);
}

TEST_F(TrickTips, HoldingUpShortJumpsAndGrinds) {
  tick(600);
  for (u32& l : TrickTipsState.shown) l = 0;
  Controls[1].button[PAD_UP].held = 1;
  // The hold must exceed 150 frames: nothing shows after 150, and the 151st sets off tip 1 and
  // restarts up_held.
  tick(150);
  EXPECT_EQ(header(), "");
  tick();
  EXPECT_EQ(line(1), "TIP 1 LINE 1");
  EXPECT_EQ(TrickTipsState.up_held, 0);
  Controls[1].button[PAD_UP].held = 0;

  tick(600);
  for (u32& l : TrickTipsState.shown) l = 0;
  for (int i = 0; i < 5; ++i) {
    ++skater->short_jumps;
    tick();
  }
  EXPECT_EQ(line(1), "TIP 5 LINE 1");

  // A grind is enough: the grind tip is never offered again.
  ++skater->grinds_in_air;
  // One rise sets bit 8 in both masks, the state a tip reaches after its "TIP: " and its
  // "REMEMBER: ".
  tick();
  EXPECT_EQ(CareerData.tips_seen & 1u << 8, 1u << 8);
  EXPECT_EQ(CareerData.tips_twice & 1u << 8, 1u << 8);
}

TEST_F(TrickTips, NothingHappensInCompetitionsReplaysTheDemoOrOtherModes) {
  struct Case {
    s32 mode, level, idle, replay;
  } cases[] = {{3, 0, 1000, 0}, {GAMEMODE_CAREER, 3, 1000, 0}, {GAMEMODE_CAREER, 0, 0, 0}, {GAMEMODE_CAREER, 0, 1000, 1}};
  for (const Case& c : cases) {
    TrickTips_Init();
    GameMode = c.mode;
    LevelIndex = c.level;
    IdleCountdown = c.idle;
    // The replay value doubles as the view index, so the last case puts playback in view 1 while
    // view 0 stays at 0. The mode is put back below so that it cannot leak out of the case.
    VideoInfo[c.replay].mode = c.replay ? VIDEO_PLAYBACK : 0;
    tick(3);
    EXPECT_EQ(TrickTipsState.frames, 0) << c.mode << " " << c.level << " " << c.idle << " " << c.replay;
    EXPECT_EQ(header(), "");
    VideoInfo[1].mode = 0;
  }
}

TEST_F(TrickTips, TheTipSlidesInStaysAndSlidesOutThenIsCleared) {
  // The slide moves 40 a frame and rests at 20 from 190 down to 10 frames left. At 200 that gives
  // 20 - 10 * 40 = -380, and at 1 it gives 20 - 9 * 40 = -340.
  EXPECT_EQ(TrickTips_X(200), -380);
  EXPECT_EQ(TrickTips_X(191), -20);
  EXPECT_EQ(TrickTips_X(190), 20);
  EXPECT_EQ(TrickTips_X(10), 20);
  EXPECT_EQ(TrickTips_X(9), -20);
  EXPECT_EQ(TrickTips_X(1), -340);
  tick();
  ASSERT_EQ(header(), "TIP: ");
  for (int i = 0; i < 199; ++i) TrickTips_Display();
  EXPECT_EQ(TrickTipsState.frames_left, 1);
  EXPECT_EQ(header(), "TIP: ");
  TrickTips_Display();
  EXPECT_EQ(header(), "");
  EXPECT_EQ(line(1), "-");
}

TEST_F(TrickTips, TheStateObjectGetsItsTableAtTheStart) {
  TrickTipsState.vtable = 0;
  // The flag has to be cleared, or the constructors would count as already run and the zeroed
  // vtable would stay zero.
  StaticConstructorsDone = 0;
  psx::builtin_main();
  EXPECT_EQ(TrickTipsState.vtable, psx_owned_table("TrickTips"));
  EXPECT_NE(TrickTipsState.vtable, 0u);
}

}  // namespace
