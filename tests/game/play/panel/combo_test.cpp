// The combo panel: the combo bookkeeping with its value and multiplier as banked and as shown, the
// trick text's lines and its scale frame by frame, bails and falls, the message offsets.
#include <cstring>

#include "game/play/skater/skater.h"
#include "tests/game/play/panel/panel_test.h"

namespace {

using panel_test::PanelTest;

// Drives the panel by hand through a trick start, tricks and then a landing or a bail, and checks
// both the bookkeeping in the skater's CPanelData and what the two drawing calls put on the
// screen. The value line and the trick text are drawn by separate functions with their own timing,
// so there is one helper for each, and both begin a new frame so that they read back a single
// draw. Tests that loop over cases on one skater zero the panel, which also wipes its owner, so
// the owner has to be set again before the next panel call.
class Combo : public PanelTest {
 protected:
  // The combo value and multiplier as drawn at (256, 224) this frame.
  std::string combo_shown() {
    new_frame();
    Panel_TrickScore(skater_at(0), 256, 224);
    return shown_text();
  }
  // Draws the trick text once; its scale this frame (0 when nothing is drawn).
  s32 trick_frame() {
    new_frame();
    CPanelData_DisplayTrick(&panel(), skater_at(0), 256, 205);
    // The scale stays set after a draw, so on a frame that drew nothing it would still hold an old
    // value; the packets are looked at first.
    return packets_at(0).empty() ? 0 : Mess_GetScale();
  }
};

// The multiplier m counts in halves: a trick gives 2 and a single half turn 1, while four half
// turns give 6. Three tricks with four half turns make 6 + 6 = 12, drawn as X6 and banked as 600 x
// 12 / 2 = 3600. Two tricks with one half turn make 5, drawn as X2.5 and banked as 300 x 5 / 2 =
// 750. A combo without points leaves both the value and the multiplier at 0.
TEST_F(Combo, CombosBankExactlyAndShowTheirMultiplier) {
  struct Case {
    const char* what;
    std::vector<s32> scores;
    s32 half_turns, physics_state, mode;
    const char* shown;  // before the landing
    s32 m;
    u32 banked;
  } cases[] = {
      {"three tricks, four half turns", {100, 200, 300}, 4, 0, 2, "600X6", 12, 3600},
      {"two tricks, one half turn", {100, 200}, 1, 0, 2, "300X2.5", 5, 750},
      {"two tricks, no spin", {100, 200}, 0, 0, 2, "300X2", 4, 600},
      {"one trick", {100}, 0, 0, 2, "100", 2, 100},
      {"a half turn on the ramp is not shown", {100, 200}, 1, STATE_VERT, 2, "300X2", 5, 750},
      {"twenty tricks: the twentieth not counted", std::vector<s32>(20, 10), 0, 0, 2, "190X19", 38, 3610},
      {"no points, nothing added", {0, -5}, 0, 0, 2, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRindo* s = skater(0);
    std::memset(&s->panel, 0, sizeof s->panel);
    s->panel.owner = s;
    s->physics_state = c.physics_state;
    s->half_turns = 0;
    GameMode = c.mode;
    // Emptied so that a highlight kept from the previous case cannot pass for this one's.
    video_info_of(s)->highlights[0] = {};
    Panel_TrickStart(s, 1);
    EXPECT_EQ(s->panel.trick_status, 1);
    EXPECT_EQ(VideoHighlightOn, 1) << "the sequence opens a highlight";
    for (s32 score : c.scores) Panel_Trick(s, "KICKFLIP", score, 0);
    // The tricks went in with no spin and the turns are set only now, because the value reads
    // half_turns when it is drawn or banked. In the ramp case the drawing leaves the turn out (X2)
    // while the landing still banks it (m = 5).
    s->half_turns = c.half_turns;
    EXPECT_EQ(combo_shown(), c.shown);
    Panel_Land(s);
    EXPECT_EQ(s->panel.points_to_count, static_cast<s32>(c.banked));
    EXPECT_EQ(s->panel.last_combo_multiplier, c.scores.size() && c.banked ? c.m : 0);
    EXPECT_EQ(s->panel.trick_count, 0);
    EXPECT_EQ(s->panel.best_combo_value, c.banked);
    EXPECT_EQ(s->panel.count_delay, c.banked ? 40 : 0);
    EXPECT_EQ(VideoHighlightOn, 0) << "the landing closes it";
    EXPECT_EQ(best_highlight(s), static_cast<s32>(c.banked)) << "a highlight as good as the banked value";
  }
}

// The landing counts a half turn that the spin completed on the way down (or drops the one half
// turn of a ramp's air) before the combo is banked: the trick text and the best combo's copy of
// it show the landed turns.
TEST_F(Combo, TheHalfTurnsCountedAtTheLandingReachTheTextAndTheBestCombo) {
  // A spin angle counts as one more half turn when its size is above 1500, whichever its sign:
  // 1501 and -1600 add a turn, 1500 does not.
  struct Case {
    const char* what;
    s32 half_turns, spin_angle, prev_state;
    const char* text;
  } cases[] = {
      {"a half turn completed at the landing", 0, 1501, STATE_AIR, "180 KICKFLIP"},
      {"a second half turn completed at the landing", 1, -1600, STATE_AIR, "360 KICKFLIP"},
      {"the one half turn of a ramp's air", 1, 0, STATE_VERT, "KICKFLIP"},
      {"no turn at the landing", 1, 1500, STATE_AIR, "180 KICKFLIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRindo* s = skater(0);
    std::memset(&s->panel, 0, sizeof s->panel);
    s->panel.owner = s;
    GameMode = GAMEMODE_CAREER;
    s->physics_state = STATE_AIR;
    s->half_turns = c.half_turns;
    s->half_turns_uncounted = 0;
    Panel_TrickStart(s, 1);
    // The text is first written here with the turns made so far. In the first case that is none,
    // so the landing has to rewrite the line for it to read "180 KICKFLIP".
    Panel_Trick(s, "KICKFLIP", 100, 0);
    // The trick was added through the panel alone, so the skater's own record of an open, scored
    // sequence is filled in by hand before CRindo_Trick_Land runs.
    s->sequence_open = 1;
    s->scored = 1;
    s->spin_angle = c.spin_angle;
    s->prev_state = c.prev_state;
    s->physics_state = STATE_GROUND;
    CRindo_Trick_Land(s);
    EXPECT_EQ(std::string(s->panel.trick_text[0]), c.text);
    EXPECT_EQ(std::string(s->panel.best_combo_text[0]), c.text);
  }
}

// The list takes 19 tricks. The sum stays at 190 instead of rising to 690, and the three text
// lines are compared as whole buffers, so a change behind a terminator would show too.
TEST_F(Combo, TheTwentiethTrickChangesNeitherValueNorText) {
  CRindo* s = skater(0);
  for (s32 i = 0; i < 19; ++i) Panel_Trick(s, "OLLIE", 10, 0);
  const s32 base = Panel_SumTrickScores(&s->panel);
  char text[3][PANEL_LINE];
  std::memcpy(text, s->panel.trick_text, sizeof text);
  Panel_Trick(s, "LONGER NAME", 500, 0);
  EXPECT_EQ(Panel_SumTrickScores(&s->panel), base);
  EXPECT_EQ(s->panel.trick_count, 19);
  EXPECT_EQ(std::memcmp(text, s->panel.trick_text, sizeof text), 0);
}

TEST_F(Combo, ANewComboCountsTheLastOneAtOnceAndFreeSkateClearsTheScore) {
  CRindo* s = skater(0);
  CPanelData& p = s->panel;
  Panel_Trick(s, "OLLIE", 100, 0);
  Panel_Land(s);
  EXPECT_EQ(p.points_to_count, 100);
  p.score = 5000;
  Panel_Trick(s, "NOLLIE", 300, 0);  // the last combo joins the score before this one starts
  EXPECT_EQ(p.score, 5100u);
  EXPECT_EQ((std::vector<s32>{p.points_to_count, p.last_combo_multiplier, p.count_delay}), (std::vector<s32>{0, 0, 0}));
  GameMode = 1;
  Panel_Land(s);
  EXPECT_EQ(p.score, 5100u) << "outside free skate the score stays";
  EXPECT_EQ(p.tricks_landed, 2);
  // Switching to free skate does not clear the score by itself. The next trick first adds the
  // waiting 300 to the 5100, and the landing then clears the total, leaving only its own 50 to be
  // counted.
  GameMode = 2;
  Panel_Trick(s, "OLLIE", 50, 0);
  Panel_Land(s);
  EXPECT_EQ(p.score, 0u) << "free skate: a landed combo with points clears the score";
  EXPECT_EQ(p.points_to_count, 50);
  // The best combo is kept apart from the score: the 300 of the second combo survives both the
  // clearing and the smaller combo after it.
  EXPECT_EQ(p.best_combo_value, 300u);
  EXPECT_EQ(p.best_combo_tricks, 1);
  EXPECT_EQ(std::string(p.best_combo_text[0]), "NOLLIE");
}

TEST_F(Combo, BailsLoseTheComboAndOnlyAnAddedTrickFalls) {
  CRindo* s = skater(0);
  CPanelData& p = s->panel;
  Panel_Trick(s, "OLLIE", 100, 0);
  s->half_turns = 2;
  Panel_Land(s);
  // The landing has closed its highlight, so an empty one is opened by hand to see the bail close
  // it.
  video_info_of(s)->highlights[0] = {};
  VideoHighlightOn = 1;
  Panel_Bail(s);  // nothing added since the landing
  EXPECT_EQ(p.bails, 1);
  EXPECT_EQ(p.text_fall, 0);
  EXPECT_EQ(VideoHighlightOn, 0) << "the bail closes the highlight";
  EXPECT_EQ(best_highlight(s), 0) << "worth nothing";
  Panel_Trick(s, "OLLIE", 100, 0);
  Panel_Trick(s, "GRIND", 50, 0);
  // The two half turns set before the landing are still there, so two tricks give m = 4 + 2 = 6
  // and the lost value is 150 x 6 / 2 = 450.
  Panel_Bail(s);  // m = 2 + 4
  EXPECT_EQ(best_highlight(s), 450) << "the lost combo's value";
  EXPECT_EQ(p.text_fall, 1);
  EXPECT_EQ(p.trick_count, 0);
  EXPECT_EQ(p.bails, 2);
  EXPECT_EQ(p.points_to_count, 0) << "the last landed combo was counted when this one started";
}

TEST_F(Combo, AnUnexpectedTrickStatusAddsNothing) {
  CRindo* s = skater(0);
  Panel_TrickStart(s, 3);
  testing::internal::CaptureStderr();
  Panel_Trick(s, "OLLIE", 100, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpected trick status: 3"), std::string::npos);
  EXPECT_EQ(s->panel.trick_count, 0);
  // The flag is raised even though the trick was refused, so trick_added alone does not prove that
  // the list holds a trick.
  EXPECT_EQ(s->panel.trick_added, 1);
}

TEST_F(Combo, AddingToTheLastTrickOfAnEmptyListDoesNothing) {
  CRindo* s = skater(0);
  CPanelData& p = s->panel;
  CPanelData_OutOfBounds(&p);
  // The copy of the effect's bytes catches an addition to an empty list that lands in this field
  // instead of in a trick.
  const FallingTextEffect before = p.out_of_bounds_effect;
  Panel_AddToLastTrick(s, 500);
  EXPECT_EQ(std::memcmp(&before, &p.out_of_bounds_effect, sizeof before), 0);
  Panel_Trick(s, "GRIND", 100, 0);
  Panel_AddToLastTrick(s, 25);
  EXPECT_EQ(p.tricks[0].score, 125);
  EXPECT_EQ(Panel_SumTrickScores(&p), 125);
}

TEST_F(Combo, WithTheScoreDisplayOffNothingIsDrawnAndNothingWaits) {
  CareerData.score_display = 0;
  CRindo* s = skater(0);
  Panel_Trick(s, "OLLIE", 100, 0);
  EXPECT_EQ(combo_shown(), "");
  EXPECT_EQ(trick_frame(), 0);
  Panel_Land(s);
  // The same landing sets a delay of 40 when the score display is on. Panel_TrickScore counts that
  // delay down, and with the display off there is no shown value to wait for.
  EXPECT_EQ(s->panel.count_delay, 0);
}

TEST_F(Combo, TheTrickTextRunsOverThreeLinesAndEndsWithAnEllipsis) {
  // Each name is as wide as a quarter of the wide line; "+" and spaces have widths of their own.
  const std::string name = "HARDFLIP";
  for (s32 layout : {0, 1, 2, 3}) {
    SCOPED_TRACE(layout);
    SplitLayout = layout;
    // Layouts 1 and 3 halve the line width.
    const s32 widest = layout == 1 || layout == 3 ? 240 : 480;
    CRindo* s = skater(0);
    std::memset(&s->panel, 0, sizeof s->panel);
    s->panel.owner = s;
    std::vector<std::string> names;
    names.reserve(19);  // the panel keeps the names' pointers
    for (s32 i = 0; i < 19; ++i) {
      names.push_back(name + std::string(1, static_cast<char>('A' + i)));
      Panel_Trick(s, names.back().c_str(), 10, 0);
    }
    const CPanelData& p = s->panel;
    // Text width depends on the current scale, so the lines are measured at 188, the scale the
    // trick text holds once it has settled.
    Mess_SetScale(188);
    // Every line fits; the next line's first name would not have fitted on the line before.
    std::vector<std::string> placed;
    for (s32 line = 0; line < 3; ++line) {
      std::string text = p.trick_text[line];
      const bool last = line == 2;
      // The ellipsis is cut off before measuring, so the width check on the last line covers the
      // names alone.
      if (last) {
        ASSERT_GE(text.size(), 8u);
        EXPECT_EQ(text.substr(text.size() - 8), " + ^...^");
        text = text.substr(0, text.size() - 8);
      }
      EXPECT_LE(Mess_TextWidth(text.c_str()), widest);
      if (line > 0) {
        ASSERT_EQ(text.substr(0, 2), "+ ");
        // The leading "+ " has no space before it, so the search finds the separator after the
        // first name. In "+ HARDFLIPE + HARDFLIPF" that is position 11, and 11 - 2 gives the
        // name's 9 characters.
        const std::string first = text.substr(2, text.find(" + ") == std::string::npos ? std::string::npos : text.find(" + ") - 2);
        const std::string joined = std::string(p.trick_text[line - 1]) + " + " + first;
        EXPECT_GT(Mess_TextWidth(joined.c_str()), widest) << joined;
        text = text.substr(2);
      }
      // Splits the line at its separators; the piece after the last one is stored before the loop
      // ends.
      for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = text.find(" + ", at);
        placed.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 3;
      }
    }
    // The names in order, none skipped, up to the one that did not fit any more.
    ASSERT_LT(placed.size(), names.size());
    for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i], names[i]) << i;
  }
}

TEST_F(Combo, LongNamesStayInsideTheirLines) {
  const std::string huge(150, 'W');
  CRindo* s = skater(0);
  for (s32 i = 0; i < 6; ++i) Panel_Trick(s, huge.c_str(), 10, 0);
  // strnlen returns PANEL_LINE itself when it meets no terminator, so this checks the ending as
  // well as the length.
  for (const char* line : s->panel.trick_text) EXPECT_LE(strnlen(line, PANEL_LINE), PANEL_LINE - 1);
  EXPECT_EQ(std::string(s->panel.trick_text[2]).substr(strlen(s->panel.trick_text[2]) - 8), " + ^...^");
  // A full text does not stop the count: tricks that find no room on the lines are still in the
  // combo.
  EXPECT_EQ(s->panel.trick_count, 6);
}

TEST_F(Combo, TheFirstLineTakesTheSpinAndTheSwitchPrefix) {
  // The prefix depends on whether the stance bit agrees with the roster's stance, so the same
  // flags give opposite results for slots 0 and 1. The spin is 180 times the half turns (3 gives
  // 540), and a single half turn in STATE_VERT is left out.
  struct Case {
    s32 half_turns, state, slot;
    u32 flags;
    const char* line;
  } cases[] = {
      {0, 0, 0, 0, "SWITCH OLLIE"},  // roster 0 is "Regular": riding switch unless the bit is set
      {0, 0, 0, RINDO_REGULAR_STANCE, "OLLIE"},
      {0, 0, 1, 0, "OLLIE"},                           // roster 1 is "Goofy"
      {0, 0, 1, RINDO_REGULAR_STANCE, "SWITCH OLLIE"},
      {3, 0, 1, 0, "540 OLLIE"},
      {1, STATE_VERT, 1, 0, "OLLIE"},
      {1, 0, 1, 0, "180 OLLIE"},
  };
  for (const Case& c : cases) {
    CRindo* s = skater(0, c.slot);
    std::memset(&s->panel, 0, sizeof s->panel);
    s->panel.owner = s;
    s->half_turns = c.half_turns;
    s->physics_state = c.state;
    s->display_flags = c.flags;
    Panel_Trick(s, "OLLIE", 10, 0);
    EXPECT_EQ(std::string(s->panel.trick_text[0]), c.line) << c.half_turns << " " << c.slot;
  }
}

// In one view the text grows for five frames towards 256 and settles for five towards 188; in two
// views it grows straight to 188 and stays there. Then come 30 frames at 188 and ten of shrinking.
// The falling scales subtract a truncated amount: the third shrinking frame is 188 - 37 = 151,
// from 2 x 18.8 = 37.6.
TEST_F(Combo, TheTrickTextGrowsSettlesHoldsAndShrinksFrameByFrame) {
  const std::vector<s32> grow = {60, 99, 138, 177, 216}, settle_one = {256, 243, 229, 216, 202},
                         shrink = {188, 170, 151, 132, 113, 94, 76, 57, 38, 19};
  for (bool two_views : {false, true}) {
    SCOPED_TRACE(two_views);
    SplitLayout = two_views ? 2 : 0;
    CRindo* s = skater(0);
    std::memset(&s->panel, 0, sizeof s->panel);
    s->panel.owner = s;
    Panel_Trick(s, "OLLIE", 10, 0);
    std::vector<s32> scales;
    for (int f = 0; f < 52; ++f) scales.push_back(trick_frame());
    std::vector<s32> expected;
    if (two_views)
      expected = {60, 85, 111, 136, 162, 188, 188, 188, 188, 188};
    else {
      expected = grow;
      expected.insert(expected.end(), settle_one.begin(), settle_one.end());
    }
    expected.insert(expected.end(), 30, 188);
    expected.insert(expected.end(), shrink.begin(), shrink.end());
    // Fills the last two of the 52 frames with 0, the helper's answer once the text is gone.
    expected.resize(52, 0);
    EXPECT_EQ(scales, expected);
    EXPECT_EQ(s->panel.text_state, TRICK_TEXT_NONE);
  }
}

TEST_F(Combo, TheTextStopsWhileTheLogicIsStoppedAndABailMakesItFall) {
  CRindo* s = skater(0);
  Panel_Trick(s, "OLLIE", 10, 0);
  InMenu = 1;
  // The scale of the first growing frame repeats, so drawing goes on while the animation's step
  // stands still.
  for (int f = 0; f < 4; ++f) EXPECT_EQ(trick_frame(), 60);
  InMenu = 0;
  // Growing and settling take ten frames, so twelve reach well into the 30 frames of holding.
  for (int f = 0; f < 12; ++f) trick_frame();
  ASSERT_EQ(s->panel.text_state, TRICK_TEXT_HOLDING);
  Panel_Bail(s);
  // Panel_Bail only leaves a request in text_fall; the next draw turns it into the falling state
  // and clears it.
  trick_frame();
  EXPECT_EQ(s->panel.text_state, TRICK_TEXT_FALLING);
  EXPECT_EQ(s->panel.text_fall, 0);
  // The effect lets every character fall and the text ends.
  int frames = 0;
  // Drawing does not move the characters, so the effect is updated by hand before each draw. The
  // limit of 600 keeps a fall that never ends from hanging the test.
  while (s->panel.text_state == TRICK_TEXT_FALLING && frames < 600) {
    FallingTextEffect_Update(&s->panel.trick_text_effect);
    trick_frame();
    ++frames;
  }
  EXPECT_EQ(s->panel.text_state, TRICK_TEXT_NONE);
  EXPECT_LT(frames, 600);

  // A bail after a trick of no points asks a fall of a text that is not shown: the request goes
  // with it, and the next combo's text does not fall on its own.
  Panel_Trick(s, "OLLIE", 0, 0);
  Panel_Bail(s);
  ASSERT_EQ(s->panel.text_fall, 1);
  EXPECT_EQ(trick_frame(), 0);
  EXPECT_EQ(s->panel.text_fall, 0);
  Panel_Trick(s, "OLLIE", 10, 0);
  for (int f = 0; f < 12; ++f) trick_frame();
  EXPECT_EQ(s->panel.text_state, TRICK_TEXT_HOLDING);
}

TEST_F(Combo, ViewportMessageOffsetsForEverySlot) {
  struct Case {
    s32 slot, dx, dy;
  } cases[] = {{0, 0, 0},   {1, 0, 0},    {2, 128, 0},    {3, -128, 0}, {4, 0, 60}, {5, 0, -60},
               {6, 128, 60}, {7, -128, -60}, {8, 0, 0}, {9, 0, 0}, {-1, 0, 0}, {40, 0, 0}};
  for (const Case& c : cases) {
    // Starting from 99 shows that both outputs are written for every slot here, including the
    // out-of-range -1 and 40, which get 0 and 0.
    s32 dx = 99, dy = 99;
    Panel_GetViewportMessOffset(c.slot, &dx, &dy);
    EXPECT_EQ((std::vector<s32>{dx, dy}), (std::vector<s32>{c.dx, c.dy})) << c.slot;
  }
}

}  // namespace
