// A career run through the heads-up display: 300 frames of Panel_Display over scripted combos
// reach the exact banked score and give the first score tape when the score reaches the level's
// first goal; the career block goes to a save file, and a second process (this test program
// again) loads it: the tape is got and the preferences come back, and a damaged save's HORSE
// word loads bounded.
#include <cstdlib>
#include <cstring>

#include "runtime/saves/saves.h"
#include "tests/game/play/panel/panel_test.h"
#include "tests/support/run_program.h"
#include "tools/game_image/game_tables.h"

namespace {

using panel_test::PanelTest;

constexpr char kRun[] = "PANELRUN", kDamaged[] = "DAMAGED";
const SaveSpan kCareerSpan = {CareerData_addr, CAREER_SAVED_BYTES};

class CareerRun : public PanelTest {};

// One combo: the frame it starts, its tricks' scores, the half turns when it ends 20 frames
// later, and whether it ends in a bail.
struct ScriptedCombo {
  s32 frame;
  std::vector<s32> scores;
  s32 half_turns;
  bool bail;
};

TEST_F(CareerRun, CombosBankThroughTheDisplayGiveTheTapeAndTheCareerLoadsInASecondProcess) {
  const std::string dir = test_temp_dir("career_run");
  setenv("ZEPT_SAVE_DIR", dir.c_str(), 1);
  saves_forget();
  at::Options_Init();
  at::Career_Init();
  GPrefSfxLevel = 4;
  GPrefHorseLength = 3;
  std::strcpy(GPrefHorseWord, "PIG");
  std::strcpy(GPrefInitials, "ZED");
  Options_SetPreferences();

  GameMode = GAMEMODE_CAREER;
  LevelIndex = 0;
  CRindo* s = skater(0);
  Player1Skater = s->roster_row;
  // m = 2 + 2 x 2 = 6: 3600, joining the score at once when the next combo starts during its
  // delay; m = 2 x (3 + 4 - 1) = 12: 6000, counted up from frame 110 and crossing the goal on the
  // way; a bailed combo adds nothing.
  const ScriptedCombo combos[] = {{10, {500, 700}, 2, false}, {50, {300, 300, 400}, 4, false}, {240, {400}, 1, true}};
  const u32 banked = 3600 + 6000;
  const u32 first_goal = static_cast<u32>(kSyntheticScoreGoals[0][0]);
  s32 tape_frame = -1;
  u32 score_before_tape = 0;
  for (s32 frame = 0; frame < 300; ++frame) {
    for (const ScriptedCombo& c : combos) {
      if (frame == c.frame) {
        Panel_TrickStart(s, 0);
        s->half_turns = 0;
        for (s32 score : c.scores) Panel_Trick(s, "KICKFLIP", score, 0);
      }
      if (frame == c.frame + 20) {
        s->half_turns = c.half_turns;
        if (c.bail)
          Panel_Bail(s);
        else
          Panel_Land(s);
        s->half_turns = 0;
      }
    }
    const u32 before = s->panel.score;
    new_frame();
    at::Panel_Display();
    for (const std::string& m : messages())
      if (m == "HI SCORE TAPE!") {
        EXPECT_EQ(tape_frame, -1) << "the tape is given once";
        tape_frame = frame;
        score_before_tape = before;
      }
  }
  EXPECT_EQ(s->panel.score, banked);
  EXPECT_EQ(s->panel.points_to_count, 0);
  EXPECT_EQ(s->panel.tricks_landed, 5);
  EXPECT_EQ(s->panel.bails, 1);
  EXPECT_EQ(s->panel.best_combo_value, 6000u);
  ASSERT_NE(tape_frame, -1);
  EXPECT_LT(score_before_tape, first_goal);
  EXPECT_EQ(at::Career_Got(0), 1);
  EXPECT_EQ(at::Career_Got(4), 0);
  ASSERT_EQ(saves_write(SAVE_CAREER, kRun, 1, &kCareerSpan), 1);

  // A save whose HORSE word runs 40 characters into the bytes after it, with a length of 200.
  std::memset(CareerData.horse_word, 'Q', 40);
  CareerData.horse_length = 200;
  ASSERT_EQ(saves_write(SAVE_CAREER, kDamaged, 1, &kCareerSpan), 1);
  unsetenv("ZEPT_SAVE_DIR");
  saves_forget();

  const ProgramRun child = run_test_in_child("panel_tests", "CareerRun.TheSecondProcessLoadsTheSavedCareers",
                                             {"ZEPT_SAVE_DIR=" + dir, "ZEPT_CAREER_RUN_CHILD=1"});
  EXPECT_EQ(child.exit_code, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Run only by the test above, in a process of its own.
TEST_F(CareerRun, TheSecondProcessLoadsTheSavedCareers) {
  if (!std::getenv("ZEPT_CAREER_RUN_CHILD")) GTEST_SKIP() << "started by the career run's test";
  saves_forget();
  at::Options_Init();
  std::memset(&CareerData, 0, sizeof CareerData);
  ASSERT_EQ(saves_load(SAVE_CAREER, kRun, 1, &kCareerSpan), 1);
  Options_GetPreferences();
  LevelIndex = 0;
  Player1Skater = 1;
  EXPECT_EQ(at::Career_Got(0), 1);
  EXPECT_EQ(at::Career_Got(4), 0);
  EXPECT_EQ(CareerData.records[1].tapes, 1);
  EXPECT_EQ(GPrefSfxLevel, 4);
  EXPECT_EQ(GPrefMusicLevel, 6);
  EXPECT_EQ(GPrefHorseLength, 3);
  EXPECT_EQ(std::string(GPrefHorseWord), "PIG");
  EXPECT_EQ(std::string(GPrefInitials), "ZED");

  ASSERT_EQ(saves_load(SAVE_CAREER, kDamaged, 1, &kCareerSpan), 1);
  Options_GetPreferences();
  EXPECT_EQ(GPrefHorseLength, 10);
  EXPECT_EQ(std::string(GPrefHorseWord), std::string(10, 'Q'));
  char shown[HORSE_WORD_MAX + 1];
  Horse_ShownWord(4, shown);
  EXPECT_EQ(std::string(shown), "QQQQ------");
}

}  // namespace
