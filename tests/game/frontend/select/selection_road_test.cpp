// The one-player selection after the skater select, as the shell runs it on the synthetic game:
// the board select and the level select on a scripted pad with a fresh career, then the launch.
#include "game/frontend/select/roster.h"
#include "tests/game/frontend/select/select_test.h"
#include "tools/game_image/select_tables.h"
#include "tools/game_image/skater_tables.h"

namespace {

class SelectionRoad : public SelectTest {};

TEST_F(SelectionRoad, BoardThenLevelSelectWithAFreshCareerLaunchTheChosenLevel) {
  // A fresh career whose skater has the 3 tapes the synthetic roster's deck 1 needs.
  GameMode = GAMEMODE_CAREER;
  Career_Init();
  CareerData.records[0].tapes = 3;
  Shell_FreeFileSet();
  Shell_ResetFileSetState();
  // Board select: deck 1, tight trucks, wheels 3. Level select: right twice to Downtown (locked:
  // 5 tapes), left to School, accept.
  std::vector<std::pair<u32, u32>> s;
  u32 t = 20;
  for (u32 b : {kDown, kRight, kDown, kRight, kDown, kDown, kDown, kCross, 0u, kRight, kRight, kCross, kLeft, kCross}) {
    if (b) s.push_back({t, b}), s.push_back({t + 4, 0});
    t += b == kCross ? 200 : 60;
  }
  script(s);
  const ShellNext launch = shell_run_step(ShellNext{ShellStep::selection, 0x10, LOAD_CAREER, 1, 1, 0, 0});
  EXPECT_EQ(launch.step, ShellStep::launch);
  EXPECT_EQ(launch.value, 1) << "School";
  EXPECT_EQ(launch.kind, LOAD_CAREER);
  EXPECT_EQ(launch.skater, 0);
  EXPECT_EQ(CareerData.deck[0], 1);
  EXPECT_EQ(CareerData.trucks[0], TRUCKS_TIGHT);
  EXPECT_EQ(CareerData.wheels[0], 3);
  EXPECT_EQ(CareerData.level_cursor, 1);
  std::vector<u8> record(Player1Attributes, Player1Attributes + 5), expected;
  for (s32 k = 0; k < 4; ++k) expected.push_back(u8(synthetic_level_attribute(1, k)));
  expected.push_back(u8(kSyntheticTruckTurns[TRUCKS_TIGHT]));
  EXPECT_EQ(record, expected);
  EXPECT_EQ(sounds(), (std::vector<s32>{149, SOUND_MOVE, 150, SOUND_MOVE, 151, 151, 151, SOUND_ACCEPT, SOUND_MOVE,
                                        SOUND_MOVE, SOUND_REFUSED, SOUND_MOVE, SOUND_ACCEPT}));
}

}  // namespace
