// The level start on the synthetic game's files, run by the launch as the shell starts a level:
// the restart point the launch names (none, one of the file's, one the file has not), and the
// loading screen abandoned before the players are made.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/frontend/shell/shell.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_trg/trg_writer.h"

namespace {

// What the run found when the level loop took over.
struct RunStart {
  bool ran = false;
  std::string recorded_restart;
  u32 checksum = 0;
  CVector skater{};
};
RunStart& run_start() {
  static RunStart r;
  return r;
}
void note_run() {
  RunStart& r = run_start();
  r.ran = true;
  r.recorded_restart = GSaveGameNow.restart_name;
  r.checksum = GSaveGameNow.checksum;
  if (SkaterList) r.skater = item_position(reinterpret_cast<Item*>(SkaterList));
  EndCode = ENDCODE_QUIT;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class LevelStart : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The game's files beside the front end's, but the demo replays (their writer runs the
    // game's recorder here).
    std::set<std::string> front_end;
    for (const auto& [name, bytes] : pre::frontend_files()) front_end.insert(upper(name));
    std::vector<pre::File> files;
    for (const std::string& name : game_disc_file_names())
      if (name.rfind("DEMO", 0) != 0 && !front_end.count(name)) files.emplace_back(name, game_disc_file(name));
    use_data_files(files);
    use_scripted_pad();
    psx_test_redirect(at::PlayAway.address, &note_run);
    run_start() = {};
  }
  // A free skate of the first level from the launch, the loading screen answered by a button
  // held from the start.
  static void launch(const char* restart, u32 button) {
    GameMode = 2;
    NumPlayers = 1;
    Player1Skater = 0;
    LevelIndex = 0;
    IdleCountdown = 1600;
    LoadScreen_SetParams(0, LOAD_PLAIN, 0);
    std::snprintf(LaunchGameState.level_name, sizeof LaunchGameState.level_name, "%s", synthetic_level_file(0));
    std::snprintf(LaunchGameState.restart_name, sizeof LaunchGameState.restart_name, "%s", restart);
    script({{0, button}});
    LaunchGame();
  }
  static constexpr u32 kCross = 0x4000, kTriangle = 0x1000;
};

TEST_F(LevelStart, TheRunStartsAtTheNamedRestartPointOrTheFilesOwn) {
  // The synthetic level's trigger file, whose start names no restart point (the file's own is
  // then its first, Re_Start), and the same with its start naming H_South.
  std::string description = trg::demo_description();
  const std::string start = "node start ";
  description.insert(description.find('\n', description.find(start)) + 1, "cmd 176 H_South\n");
  std::string error;
  const auto own_south = trg::parse_description(description.c_str(), &error);
  ASSERT_TRUE(own_south) << error;
  struct Case {
    bool file_names_south;
    const char* named;
    const char* starts_at;
    s32 x, z;  // the restart point's place, whole units
  };
  for (const Case& c : {Case{false, "", "Re_Start", 0, -150}, Case{false, "H_North", "H_North", -60, -150},
                        Case{false, "No_Such_Point", "Re_Start", 0, -150}, Case{true, "", "H_South", 60, -150},
                        Case{true, "H_North", "H_North", -60, -150}, Case{true, "No_Such_Point", "H_South", 60, -150}}) {
    SCOPED_TRACE(testing::Message() << (c.file_names_south ? "H_South's file, " : "") << "named \"" << c.named << '"');
    write_file(data_dir_ + "/LEVEL1_T.TRG",
               c.file_names_south ? trg::write_file(*own_south).bytes : game_disc_file("LEVEL1_T.TRG"));
    data_folder_forget();
    data_index_build();
    run_start() = {};
    launch(c.named, kCross);
    ASSERT_TRUE(run_start().ran);
    EXPECT_EQ(run_start().recorded_restart, c.starts_at);
    EXPECT_EQ(run_start().checksum & 1, 1u) << "the state was recorded";
    EXPECT_EQ(run_start().skater.x, c.x * 4096);
    EXPECT_EQ(run_start().skater.z, c.z * 4096);
  }
}

TEST_F(LevelStart, AnAbandonedLoadMakesNoPlayersAndRecordsNoState) {
  launch("", kTriangle);
  EXPECT_FALSE(run_start().ran);
  EXPECT_EQ(SkaterList, nullptr);
  EXPECT_EQ(GSaveGameNow.checksum, 0u) << "the state is the template's";
  EXPECT_EQ(ReturnScreen, 1);
  EXPECT_EQ(LoadCancelled, 0);
}

}  // namespace
