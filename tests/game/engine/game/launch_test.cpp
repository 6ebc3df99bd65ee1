// The road from start-up into the front end and out of it into a level: the game's main entry,
// the front end's start, and the front end's launch of a level (its runs are the front end's
// LaunchGame, tests/game/frontend/shell/launch_test.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/movie/movie.h"
#include "game/engine/sound/sound.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/engine/game/game_test.h"
#include "tools/game_image/game_tables.h"

namespace {

// Follows the calls from Game_Main into the front end, and from Shell_LaunchLevel to LaunchGame,
// by comparing the recorded names with the expected order. Some routines are recorded with their
// first argument, which tells apart the two Init_Restart calls on the way back to the front end:
// layout type 0 before Db_Init, type 1 after it.
class Launch : public EngineTest {
 protected:
  CallRecorder calls;
  void SetUp() override {
    EngineTest::SetUp();
    calls.watch<at::Db_Init.address>();
    calls.watch_with_argument<at::Init_Restart.address, at::Screen_Init.address>();
  }
  static std::vector<std::string> back_to_the_front_end() {
    return {"Init_Restart(EPackInitType, int)(0)", "Db_Init(void)", "Init_Restart(EPackInitType, int)(1)",
            "Screen_Init(int)(1)"};
  }
};

TEST_F(Launch, TheLevelsNameIsCutAfterNineCharacters) {
  calls.watch<at::LaunchGame.address>();
  std::memset(LaunchGameState.restart_name, 'x', sizeof LaunchGameState.restart_name);
  Shell_LaunchLevel(2, 5);
  EXPECT_EQ(LevelIndex, 2);
  EXPECT_EQ(Player1Skater, 5);
  EXPECT_STREQ(LaunchGameState.level_name, synthetic_level_file(2));
  // The first byte of restart_name is cleared after the name is copied; a short name leaves the x
  // behind it alone.
  EXPECT_EQ(LaunchGameState.restart_name[0], 0);
  EXPECT_EQ(LaunchGameState.restart_name[1], 'x');
  GLevelTable[4].file_name = synthetic_string("ABCDEFGHIJKLMNOP");
  Shell_LaunchLevel(4, 0);
  EXPECT_STREQ(LaunchGameState.level_name, "ABCDEFGHI");
  EXPECT_STREQ(LaunchGameState.restart_name + 1, "KLMNOP");
  // A name that would run past the record is cut at its end.
  std::string longest(300, 'n');
  GLevelTable[5].file_name = synthetic_string(longest.c_str());
  Shell_LaunchLevel(5, 0);
  // This field lies well past the names, so an n here shows that the copy went on through the
  // record before it was cut.
  EXPECT_EQ(LaunchGameState.preferences[23], 'n');
  EXPECT_EQ(psx_ref<u8>(LaunchGameState_addr + sizeof(SSaveGame)), 0) << "nothing past the record";
  EXPECT_EQ(calls.names(), (std::vector<std::string>(3, "LaunchGame(void)")));
}

TEST_F(Launch, MainStartsUpPlaysTheLogosAndEntersTheFrontEnd) {
  calls.watch<at::Options_Init.address, at::Career_Init.address, at::Init_AtStartWrapper.address,
              at::Shell_Start.address>();
  calls.watch_with_argument<at::GameFMV_PlayMovie.address>();
  setenv("ZEPT_NOGAMEPAD", "1", 1);
  input_default_bindings();
  for (const char* held : {"", "0:0008"}) {  // nothing, or START
    setenv("ZEPT_INPUT", held, 1);
    // The reset comes after setenv so that this round's ZEPT_INPUT is the one in force.
    input_reset_for_tests();
    calls.clear();
    EXPECT_EQ(Game_Main(), 0);
    std::vector<std::string> expected = {"Options_Init", "Career_Init", "Init_AtStartWrapper(int)",
                                         "Init_Restart(EPackInitType, int)(0)", "Db_Init(void)"};
    // A held START leaves out the three movies and nothing else; the restarts that follow are
    // expected in both rounds.
    if (!held[0])
      for (const char* m : {"GameFMV_PlayMovie(-1)", "GameFMV_PlayMovie(-2)", "GameFMV_PlayMovie(-25)"})
        expected.push_back(m);
    for (const std::string& c : back_to_the_front_end()) expected.push_back(c);
    expected.push_back("Shell_Start(void)");
    EXPECT_EQ(calls.names(), expected) << held;
  }
  unsetenv("ZEPT_INPUT");
  unsetenv("ZEPT_NOGAMEPAD");
  input_reset_for_tests();
}

TEST_F(Launch, TheFrontEndStartsWithTheShellBank) {
  static std::string bank;
  // The lambda is passed as a plain function pointer and cannot capture, so bank has to be static.
  psx_test_redirect(at::SFX_LoadMainBank.address, +[](const char* name) { bank = name; });
  calls.watch<at::Front_CreateMenus.address, at::Shell_Main.address>();
  Shell_Start();
  EXPECT_EQ(bank, "shell.vab");
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"Front_CreateMenus", "Shell_Main"}));
}

}  // namespace
