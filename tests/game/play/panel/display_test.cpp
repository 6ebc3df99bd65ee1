// One frame of the heads-up display: the score's count-up, text and tapes, the special bar, the
// run time with its blinking and beeps, the letters, the out-of-bounds message while paused, the
// replay control line and the grey rectangles of the quarter layout.
#include <cstring>
#include <set>
#include <tuple>

#include "game/play/skater/skater_cheats.h"
#include "game/play/tips/tips.h"
#include "tests/game/play/panel/panel_test.h"

namespace {

using panel_test::PanelTest;
using panel_test::Shown;

// Exercises the display's parts one at a time, then Panel_Display as a whole for pausing and the
// split layouts. DisplayScore does more than draw a number: the same call moves landed points into
// the score, gives the score tapes, draws the special bar and, in HORSE, draws letters instead, so
// most score tests go through score_frame. It waits on count_delay but does not count it down;
// that is left to Panel_TrickScore, which a test has to call itself.
class Display : public PanelTest {
 protected:
  std::string score_frame(CRindo* s) {
    new_frame();
    DisplayScore(s, 25, 45);
    return shown_text();
  }
};

TEST_F(Display, TheScoreCountsUpInFallingSteps) {
  CRindo* s = skater(0);
  CPanelData& p = s->panel;
  p.points_to_count = 12000;
  p.count_delay = 2;
  // The score is drawn before the delay is lowered, so both draws still see a delay (2, then 1)
  // and add nothing.
  for (int f = 0; f < 2; ++f) {
    score_frame(s);
    Panel_TrickScore(s, 256, 224);  // counts the delay down
  }
  EXPECT_EQ(p.score, 0u) << "nothing counts while the delay runs";
  ASSERT_EQ(p.count_delay, 0);
  std::vector<s32> steps;
  for (int f = 0; f < 200 && p.points_to_count; ++f) {
    const u32 before = p.score;
    score_frame(s);
    steps.push_back(static_cast<s32>(p.score - before));
  }
  // The step depends on what is left: 250 down to 10000, 100 down to 2000, then 25. For 12000
  // points that makes 8 x 250 + 80 x 100 + 80 x 25, or 168 frames, within the loop's limit of 200.
  std::vector<s32> expected(8, 250);
  expected.insert(expected.end(), 80, 100);
  expected.insert(expected.end(), 80, 25);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(p.score, 12000u);

  // Graffiti drops what is left to count and shows the tags.
  GameMode = GAMEMODE_GRAFFITI;
  p.points_to_count = 700;
  s->graffiti_count = 7;
  EXPECT_EQ(score_frame(s), "7");
  EXPECT_EQ(p.points_to_count, 0);
  EXPECT_EQ(p.score, 12000u);
}

// HORSE draws the two players' letters in place of the score and leaves a landed combo's points
// uncounted, however long the run lasts: the turn's results screen reads them as the turn's
// score.
TEST_F(Display, HorseShowsTheLettersAndKeepsTheComboForTheTurnsResult) {
  CRindo* s = skater(0);
  CPanelData& p = s->panel;
  GameMode = GAMEMODE_HORSE;
  CareerData.horse_length = 5;
  std::memcpy(CareerData.horse_word, "HORSE", 6);
  GHorseLetters[0] = 2;
  GHorseLetters[1] = 0;
  p.score = 40;
  p.points_to_count = 350;
  p.count_delay = 0;
  // With no delay set, 350 points would otherwise be counted in 14 steps of 25, so 100 frames are
  // ample to show that they stay. The letters are 2 of 5 for the first player and 0 of 5 for the
  // second: "HO---" and "-----" read together.
  for (int f = 0; f < 100; ++f) EXPECT_EQ(score_frame(s), "PLAYER1PLAYER2 | HO--------") << f;
  EXPECT_EQ(p.points_to_count, 350);
  EXPECT_EQ(p.score, 40u);
  // A meter of -1 stands for no special at all, which the bar test below shows by drawing nothing
  // for it even with time left.
  EXPECT_EQ((std::vector<s32>{s->special_meter, s->special_time}), (std::vector<s32>{-1, 0}));
}

TEST_F(Display, TheScoreTextStandsRightAlignedAndAMillionIsYowza) {
  CRindo* s = skater(0);
  s->panel.score = 9052;
  const std::string text = score_frame(s);
  EXPECT_EQ(text, "9052");
  const Shown shown = this->shown().front();
  EXPECT_EQ((std::vector<int>{shown.r, shown.g, shown.b}), (std::vector<int>{128, 128, 128}));
  EXPECT_EQ(CurrentFont, FontSlotIngame1) << "the in-game font is selected again";
  // DisplayScore has gone back to the in-game font, so the score font is selected again before
  // measuring; the right edge is at 25 + 125 = 150.
  Mess_SetCurrentFontSlot(FontSlotScore);
  EXPECT_EQ(shown.x, 25 + 125 - Mess_TextWidth("9052"));

  pass_game_frames(1, 7);
  // 1000000 is the first score replaced by the word, and 999999 below is the last one drawn as
  // digits.
  s->panel.score = 1000000;
  score_frame(s);
  const Shown yowza = this->shown().front();
  EXPECT_EQ(yowza.text.size(), 6u) << "six characters";
  EXPECT_EQ((std::vector<int>{yowza.r, yowza.g, yowza.b}), (std::vector<int>{84, 100, 100}));
  s->panel.score = 999999;
  EXPECT_EQ(score_frame(s), "999999");
}

// Level 0 has its goals at 5000 and 15000: 4999 gives nothing, and reaching a goal exactly is
// enough. A tape already got is not given again at a higher score. On level 1 a jump to 30000
// passes both goals in one frame, and both tapes come, the lower one first. Level 3 gives none
// even at 90000.
TEST_F(Display, ScoreGoalsGiveTheirTapesOnceOnCareerLevels) {
  CRindo* s = skater(0);
  GameMode = GAMEMODE_CAREER;
  struct Step {
    s32 level;
    u32 score;
    std::vector<std::string> tapes;  // the messages of the tapes given
  } steps[] = {{0, 4999, {}},
               {0, 5000, {"HI SCORE TAPE!"}},
               {0, 6000, {}},
               {0, 15000, {"PRO SCORE TAPE!"}},
               {0, 90000, {}},
               {3, 90000, {}},
               {1, 30000, {"HI SCORE TAPE!", "PRO SCORE TAPE!"}}};
  // Empties the message list, so that the first step sees only its own.
  messages();
  for (const Step& st : steps) {
    LevelIndex = st.level;
    s->panel.score = st.score;
    score_frame(s);
    EXPECT_EQ(messages(), st.tapes) << st.level << " " << st.score;
  }
  // 0x11 is bits 0 and 4, the same tape numbers that the career run asks Career_Got for.
  EXPECT_EQ(CareerData.records[1].levels[0], 0x11);
  EXPECT_EQ(s->tapes_given, 4);
  GameMode = 2;
  LevelIndex = 2;
  // The score is still 30000 from the last step, so here it is the mode that holds the tapes back.
  score_frame(s);
  EXPECT_TRUE(messages().empty()) << "only in career mode";
}

TEST_F(Display, TheSpecialBarShowsTheTimeLeftOrTheMeter) {
  CRindo* s = skater(0);
  pass_game_frames(1, 45);  // c = 5 x 6
  // Time left takes precedence over the meter. The full width is 120, for 750 of time or 3000 of
  // meter: 375 gives 375 x 120 / 750 = 60, where the meter's 2000 would have given 80, and a meter
  // of 1000 alone gives 40.
  struct Case {
    s32 meter, time;
    s32 width;
    std::vector<int> left, right;
  } cases[] = {{2000, 375, 60, {30, 30, 50}, {30, 30, 50}},
               {1000, 0, 40, {0, 150, 50}, {0, 150, 0}},
               {2999, 750, 120, {30, 30, 50}, {30, 30, 50}},
               {0, 0, -1, {}, {}},
               {-1, 300, -1, {}, {}}};
  for (const Case& c : cases) {
    s->special_meter = c.meter;
    s->special_time = c.time;
    score_frame(s);
    const std::vector<u32> bars = prims_at(1, 0x38);
    if (c.width < 0) {
      EXPECT_TRUE(bars.empty()) << c.meter;
      continue;
    }
    ASSERT_EQ(bars.size(), 1u) << c.meter;
    const POLY_G4& g = psx_ref<POLY_G4>(bars[0]);
    // Corners 0 and 2 are the left edge and 1 and 3 the right one, which is why the colours are
    // compared in those pairs.
    EXPECT_EQ((std::vector<int>{g.x0, g.y0, g.x1, g.y1, g.x2, g.y2, g.x3, g.y3}),
              (std::vector<int>{24, 55, 24 + c.width, 55, 24, 58, 24 + c.width, 58}))
        << c.meter;
    EXPECT_EQ((std::vector<int>{g.r0, g.g0, g.b0}), c.left);
    EXPECT_EQ((std::vector<int>{g.r2, g.g2, g.b2}), c.left);
    EXPECT_EQ((std::vector<int>{g.r1, g.g1, g.b1}), c.right);
    EXPECT_EQ((std::vector<int>{g.r3, g.g3, g.b3}), c.right);
  }
  // The all-attributes cheat keeps the special full.
  GCheatMaxStats = 1;
  s->special_meter = s->special_time = 0;
  score_frame(s);
  EXPECT_EQ((std::vector<s32>{s->special_meter, s->special_time}), (std::vector<s32>{750, 750}));
}

TEST_F(Display, TheRunTimeBlinksInItsLastSecondsAndHorseHasItsOwnPace) {
  CRindo* s = skater(0);
  GameMode = GAMEMODE_CAREER;
  // The blink follows the blank counter: frames of one blank bring it to the case's phase.
  struct Case {
    s32 mode, remaining, blanks;
    const char* shown;
  } cases[] = {
      {1, 3600, 0, "1:00"}, {1, 7230, 0, "2:00"}, {1, 660, 0, "0:11"},  {1, 659, 29, ""},
      {1, 659, 30, "0:10"}, {1, -5, 0, ""},       {1, -5, 59, "0:00"},  {7, 240, 0, "0:04"},
      {7, 239, 14, ""},     {7, 239, 15, "0:03"}, {7, 3600, 0, "1:00"}, {2, 3600, 0, ""},
  };
  for (const Case& c : cases) {
    GameMode = c.mode;
    // Adding 60 keeps the count from going negative: from phase 50 to phase 29 it is (29 - 50 +
    // 60) % 60 = 39 frames. They have to pass before the end time is set, since game time moves on
    // with them.
    pass_game_frames((c.blanks - GameClock % 60 + 60) % 60, 1);
    s->run_end_time = GameTimeTicks + c.remaining;
    PanelBeepThreshold = 600;
    new_frame();
    DisplayTime(s, 256, 48);
    EXPECT_EQ(shown_text(), c.shown) << c.mode << " " << c.remaining << " " << c.blanks;
    if (*c.shown && !shown().empty()) {
      const Shown t = shown().front();
      EXPECT_EQ((std::vector<int>{t.r, t.g, t.b}), (std::vector<int>{128, 0, 0}));
    }
  }
  // HORSE without a run end time shows nothing.
  GameMode = GAMEMODE_HORSE;
  // Zero means that no end is set; it is not treated as a time long past, which would blink 0:00.
  s->run_end_time = 0;
  new_frame();
  DisplayTime(s, 256, 48);
  EXPECT_EQ(shown_text(), "");
}

// A career run's 7230 sixtieths: two sixtieths pass a frame at 30 frames a second, whatever the
// frame loop's finer game time.
TEST_F(Display, TheRunClockCountsDownTwoSixtiethsAFrame) {
  CRindo* s = skater(0);
  GameMode = GAMEMODE_CAREER;
  pass_game_frames(2);  // the first frames after the frame loop's reset measure the reset's blanks too
  s->run_end_time = GameTimeTicks + 7230;
  struct Case {
    s32 frame;
    const char* shown;
  } cases[] = {{0, "2:00"}, {15, "2:00"}, {16, "1:59"}, {1815, "1:00"}, {1816, "0:59"},
               {3285, "0:11"}, {3286, "0:10"}, {3615, "0:00"}};
  s32 frame = 0;
  for (const Case& c : cases) {
    // The listed frames count from the start of the run, so only the difference from the last case
    // is passed.
    pass_game_frames(c.frame - frame);
    frame = c.frame;
    new_frame();
    DisplayTime(s, 256, 48);
    EXPECT_EQ(shown_text(), c.shown) << "frame " << c.frame;
  }
}

TEST_F(Display, PlayerOnesLastTenSecondsBeepAtFallingThresholds) {
  CRindo* s = skater(0);
  CRindo* other = skater(1);
  GameMode = GAMEMODE_CAREER;
  pass_game_frames(2);
  s->run_end_time = other->run_end_time = GameTimeTicks + 650;
  // The time left is 650 - 2 x frame, so the loop runs on to -10 and sees the threshold put back
  // after the end.
  for (s32 frame = 0; frame <= 330; ++frame) {
    DisplayTime(other, 256, 48);
    DisplayTime(s, 256, 48);
    pass_game_frames(1);
  }
  // Two sixtieths a frame: each beep on the first even time below its threshold (600, 540,
  // 486, 438, 395 and so on, then every 10 from 99 down).
  std::vector<std::string> expected;
  // Each threshold is the last one less a truncated tenth: 395 - 39 = 356, so the next beep is at
  // 354. The time has to be strictly below it, which is why the first beep comes at 598 and not at
  // 600.
  for (s32 at : {598, 538, 484, 436, 394, 354, 320, 288, 260, 234, 210, 190, 170, 154, 138, 124, 112, 102, 92, 82, 72,
                 62, 52, 42, 32, 22, 12, 2})
    expected.push_back("beep 22 8192 0 at " + std::to_string(at));
  EXPECT_EQ(hooks(), expected);
  EXPECT_EQ(PanelBeepThreshold, 600) << "reset once the time is up";
}

TEST_F(Display, TheLettersSlideInAndShowOnlyWithOneSkater) {
  CRindo* s = skater(0);
  s->panel.letters[0] = s->panel.letters[2] = 1;
  PanelLetterTimer = 40;
  PanelLetterX = 522;
  std::vector<s32> xs;
  for (int f = 0; f < 41; ++f) {
    new_frame();
    DisplayTapesSkate();
    xs.push_back(PanelLetterX);
  }
  // Ten frames slide the column in by 4 each, from 522 to 482, and it rests there for 21. In the
  // last nine frames of the timer x is 522 - 4 x the timer, so it slides back out as far as 518.
  std::vector<s32> expected = {518, 514, 510, 506, 502, 498, 494, 490, 486, 482};
  expected.insert(expected.end(), 21, 482);
  for (s32 t = 9; t >= 1; --t) expected.push_back(522 - 4 * t);
  expected.push_back(518);  // the timer has run out: the column stays
  EXPECT_EQ(xs, expected);
  const std::vector<Shown> letters = shown();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0].text, "S");
  EXPECT_EQ(letters[1].text, "A");
  EXPECT_EQ(letters[1].y - letters[0].y, 50) << "S at 80, A at 130";
  EXPECT_EQ(letters[0].x, 518);

  skater(1);
  new_frame();
  DisplayTapesSkate();
  EXPECT_EQ(shown_text(), "");
}

TEST_F(Display, APausedGameDrawsOnlyTheFirstSkatersMessageAndLetters) {
  CRindo* a = skater(0);
  CRindo* b = skater(1);
  NumPlayers = 2;
  SplitLayout = 2;
  for (CRindo* s : {a, b}) {
    // Values 1 and 3 select different messages, so the text tells which skater's message was
    // drawn.
    s->panel.out_of_bounds = s == a ? 1 : 3;
    FallingTextEffect_init(&s->panel.out_of_bounds_effect);
    s->panel.score = 777;
  }
  GamePaused = 1;
  new_frame();
  at::Panel_Display();
  EXPECT_EQ(shown_text(), "OUTOFBOUNDS!");
  // The paused frame sets the letter timer to 30, within the column's resting time, so the letters
  // stand in place instead of sliding.
  EXPECT_EQ(PanelLetterTimer, 30);
  EXPECT_EQ(b->panel.out_of_bounds, 3);

  GamePaused = 0;
  new_frame();
  at::Panel_Display();
  const std::string all = shown_text();
  EXPECT_NE(all.find("OUTOFBOUNDS!"), std::string::npos) << all;
  EXPECT_NE(all.find("YOUSUCK!"), std::string::npos) << all;
  EXPECT_NE(all.find("777"), std::string::npos) << all;
}

TEST_F(Display, TheReplayLineShowsInTheFirstFramesOrTheFirstHighlight) {
  skater(0);
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  VideoInfo[0].frame_count = 500;
  // The line shows for the first 90 frames of the replay: 411 left of 500 means 89 played, 410
  // means 90. In highlight 1 it shows even with 10 frames left. An idle countdown of 0 or a paused
  // status of 21 hides it, while 23 does not.
  struct Case {
    s32 left, highlight, idle, paused;
    bool shown;
  } cases[] = {{411, 0, 100, 0, true},  {410, 0, 100, 0, false}, {500, 0, 0, 0, false}, {500, 0, 100, 21, false},
               {500, 0, 100, 23, true}, {10, 1, 100, 0, true},   {10, 2, 100, 0, false}};
  for (const Case& c : cases) {
    VideoInfo[0].frames_left = c.left;
    VideoInfo[0].highlight = c.highlight;
    IdleCountdown = c.idle;
    PausedStatus = c.paused;
    new_frame();
    Panel_ReplayInstructions();
    EXPECT_EQ(shown_text(), c.shown ? "XTOEXITSQUARETOPAUSECIRCLETOFRAMEADV" : "")
        << c.left << " " << c.highlight << " " << c.idle << " " << c.paused;
  }
  VideoInfo[0].mode = 0;
  VideoInfo[0].frames_left = 500;
  new_frame();
  Panel_ReplayInstructions();
  EXPECT_EQ(shown_text(), "");
}

TEST_F(Display, TheQuarterLayoutGreysItsEmptyCornersAndTipsOnlyInOneView) {
  skater(0);
  skater(1);
  NumPlayers = 2;
  SplitLayout = 3;
  static const char kTip[] = "OLLIE";
  TrickTipsState.shown[0] = psx_addr(kTip);
  TrickTipsState.frames_left = 50;  // a tip on show: each frame that draws it counts one off
  new_frame();
  at::Panel_Display();
  // A multiset of position, size and grey makes the comparison independent of drawing order, yet
  // still notices a rectangle drawn twice.
  std::multiset<std::tuple<int, int, int, int, int>> boxes;
  for (u32 p : prims_at(1, 0x28)) {
    const POLY_F4& f = psx_ref<POLY_F4>(p);
    EXPECT_EQ(f.r0, f.g0);
    // Corners 0 and 3 are diagonal opposites, so their differences are the width and height.
    boxes.insert({f.x0, f.y0, f.x3 - f.x0, f.y3 - f.y0, f.r0});
  }
  EXPECT_EQ(boxes, (std::multiset<std::tuple<int, int, int, int, int>>{{256, 0, 256, 120, 30},
                                                                       {0, 120, 257, 2, 30},
                                                                       {0, 120, 257, 120, 20},
                                                                       {256, 119, 512, 2, 30}}));
  EXPECT_EQ(TrickTipsState.frames_left, 50) << "no trick tips in two views";
  // Cuts the second skater out of the list. NumPlayers is still 2, so the tip appears because of
  // the single view, not because of the player count.
  SkaterList = skater_at(0);
  skater_at(0)->next = 0;
  SplitLayout = 0;
  at::Panel_Display();
  EXPECT_EQ(TrickTipsState.frames_left, 49) << "the tip is drawn in one view";
}

}  // namespace
