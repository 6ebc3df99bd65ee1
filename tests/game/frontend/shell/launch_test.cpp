// The launch of a level and its runs until one ends with a code other than a restart in place,
// and the front end's display after them.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/engine/trigger/trigger.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "game/play/trigger/executor.h"
#include "tests/game/engine/game/game_test.h"
#include "tools/make_trg/trg_writer.h"

namespace {

std::vector<s32> end_codes;
void scripted_run() {
  CallRecorder::note("PlayAway");
  EndCode = end_codes.empty() ? ENDCODE_QUIT : end_codes.front();
  if (!end_codes.empty()) end_codes.erase(end_codes.begin());
}
void clobbering_once() {
  CallRecorder::note("Init_Once");
  std::memset(&LaunchGameState, 0xAA, sizeof LaunchGameState);  // as the menus' set-up does
}
// The level's trigger file, a restart point and a command point, served by the file module.
trg::Written trigger_file;
int open_trigger_file(const char*) {
  fileio_set_opened_size(u32(trigger_file.bytes.size()));
  return static_cast<int>(trigger_file.bytes.size());
}
int load_trigger_file(void* to) {
  std::memcpy(to, trigger_file.bytes.data(), trigger_file.bytes.size());
  return static_cast<int>(trigger_file.bytes.size());
}
void sync_trigger_file() {}
constexpr s32 kRestartNode = 0, kCommandPointNode = 1;
void load_level_trigger_file(const char* description = "node restart\nname Start_1\nnode point\nid 7\n") {
  std::string error;
  const std::optional<trg::File> file = trg::parse_description(description, &error);
  ASSERT_TRUE(file.has_value()) << error;
  trigger_file = trg::write_file(*file);
  psx_test_redirect(at::FileIO_Open.address, &open_trigger_file);
  psx_test_redirect(at::FileIO_Load.address, &load_trigger_file);
  psx_test_redirect(at::FileIO_Sync.address, &sync_trigger_file);
  Trig_InitialParseTRGFile("LEVEL4_T");
}

class Launch : public EngineTest {
 protected:
  CallRecorder calls;
  void SetUp() override {
    EngineTest::SetUp();
    calls.watch<at::Db_Init.address, at::Game_CreatePlayers.address, at::Front_LoadPreferences.address,
                at::LoadScreen_Show.address, at::Front_LoadLevelAssets.address, at::Horse_Reset.address>();
    calls.watch_with_argument<at::Init_Restart.address, at::Init_Cleanup.address, at::Screen_Init.address>();
    psx_test_redirect(at::PlayAway.address, &scripted_run);
    psx_test_redirect(at::Init_Once.address, &clobbering_once);
  }
  static std::vector<std::string> launch_start() {
    return {"Init_Restart(EPackInitType, int)(0)", "Init_Once", "Front_LoadPreferences", "LoadScreen_Show",
            "Front_LoadLevelAssets"};
  }
  static std::vector<std::string> back_to_the_front_end() {
    return {"Init_Restart(EPackInitType, int)(0)", "Db_Init(void)", "Init_Restart(EPackInitType, int)(1)",
            "Screen_Init(int)(1)"};
  }
};

// A restart keeps the level: its trigger file is parsed again (its command points made anew) and
// the skaters go to the restart point (the file's first when none is set).
TEST_F(Launch, ARestartRunsAgainInPlaceAndAnyOtherCodeGoesBack) {
  load_level_trigger_file();
  for (s32 code : {ENDCODE_DEAD, ENDCODE_QUIT, ENDCODE_LOAD_FAILED, 3}) {
    calls.clear();
    Trig_DeleteCommandPoints();
    CurrentRestart = NO_NODE;
    end_codes = {ENDCODE_TWEAKJUMP, code};
    NumPlayers = 2;
    std::strcpy(LaunchGameState.level_name, "LEVEL4_T");
    LaunchGame();
    EXPECT_NE(GetCommandPoint(kCommandPointNode), nullptr) << code;
    EXPECT_EQ(CurrentRestart, kRestartNode) << code;
    std::vector<std::string> expected = launch_start();
    for (const char* c : {"PlayAway", "Init_Cleanup(int)(1)", "Game_CreatePlayers(void)", "PlayAway"})
      expected.push_back(c);
    for (const std::string& c : back_to_the_front_end()) expected.push_back(c);
    EXPECT_EQ(calls.names(), expected) << code;
    EXPECT_EQ(NumPlayers, 1);
    EXPECT_STREQ(LaunchGameState.level_name, "LEVEL4_T") << "the launch state is kept across the set-up";
  }
}

TEST_F(Launch, EachRunStartsWithTheLayoutOfItsPlayers) {
  NumPlayers = 2;
  end_codes = {ENDCODE_QUIT};
  AltSingleView = 1;
  Controls[1].button[PAD_OLLIE].pressed = 1;
  psx_test_redirect(at::PlayAway.address, +[] {
    CallRecorder::note("SplitLayout " + std::to_string(SplitLayout) + " " + std::to_string(AltSingleView));
    EXPECT_EQ(Controls[1].button[PAD_OLLIE].held, 1);
    EXPECT_EQ(Controls[1].button[PAD_OLLIE].pressed, 0);
    EndCode = ENDCODE_QUIT;
  });
  LaunchGame();
  GameMode = GAMEMODE_HORSE;
  NumPlayers = 2;
  LaunchGame();
  std::vector<std::string> runs;
  for (const std::string& c : calls.names())
    if (c.rfind("SplitLayout", 0) == 0 || c == "Horse_Reset") runs.push_back(c);
  EXPECT_EQ(runs, (std::vector<std::string>{"SplitLayout 1 0", "Horse_Reset", "SplitLayout 0 0"}));
}

TEST_F(Launch, ACancelledLoadGoesBackAtOnce) {
  psx_test_redirect(at::Front_LoadLevelAssets.address, +[](SSaveGame*) { LoadCancelled = 1; });
  for (s32 idle : {0, 1600}) {
    calls.clear();
    IdleCountdown = idle;
    LaunchGame();
    EXPECT_EQ(ReturnScreen, idle == 0 ? 4 : 1);
    EXPECT_EQ(LoadCancelled, 0);
    EXPECT_EQ(calls.names().back(), "LoadScreen_Show");
  }
}

// A level whose start script chooses its sky colour keeps it in the runs after a restart in
// place (the end-of-run menu's Retry): the end of each run sets the display up anew (Db_Init,
// the sky black), and a restart in place runs no start script again. Each run saw its picture
// cleared to black after the first.
TEST_F(Launch, ARestartInPlaceKeepsTheSkyColourOfTheLevelsStart) {
  psx_test_redirect(at::Front_LoadLevelAssets.address, +[](SSaveGame*) {
    load_level_trigger_file("node start\ncmd 202 0x0020 0x4060\nnode restart\nname Start_1\n");
  });
  static std::vector<std::string> skies;
  skies.clear();
  psx_test_redirect(at::PlayAway.address, +[] {
    for (const SDisplayBuffer& b : DisplayBuffers)
      skies.push_back(std::to_string(SkyColour) + " " + std::to_string(b.draw.isbg) + " " + std::to_string(b.draw.r0) +
                      "," + std::to_string(b.draw.g0) + "," + std::to_string(b.draw.b0));
    scripted_run();
    Db_Init();  // the run's end
  });
  end_codes = {ENDCODE_TWEAKJUMP, ENDCODE_TWEAKJUMP, ENDCODE_QUIT};
  std::strcpy(LaunchGameState.level_name, "LEVEL4_T");
  LaunchGame();
  const std::string level = std::to_string(0x204060) + " 1 32,64,96";
  EXPECT_EQ(skies, (std::vector<std::string>(6, level)));
}

}  // namespace
