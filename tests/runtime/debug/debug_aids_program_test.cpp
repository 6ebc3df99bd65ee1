// The call aids in the real program on the synthetic game disc: start-up installs them in its
// order, and the hooked game main writes its snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/types.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

TEST(DebugAidsProgram, StartUpInstallsSnapshotsAndTheWatch) {
  const std::string dir = test_temp_dir("game");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string snaps = dir + "/snaps";
  ProgramRun run = run_program(
      {ZEPT_PROGRAM_PATH},
      {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_FAST=1", "SDL_AUDIODRIVER=dummy",
       "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data", "ZEPT_SAVE_DIR=" + dir + "/Saves",
       "ZEPT_COUNT=80026d44", "ZEPT_SNAP=80026d44:1,80fff000", "ZEPT_SNAPDIR=" + snaps, "ZEPT_WATCH=800d1aff", "ZEPT_FRAMES=200"},
      "", 120000);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string& out = run.output;
  // In start-up's order: the bindings, the snapshot hooks, ..., the heap, the watch, the game.
  const std::size_t functions = out.find("functions: "), hooked = out.find("ZEPT_SNAP: 1 functions hooked, snapshots to ");
  const std::size_t heap = out.find("heap 800dc950"), watch = out.find("watching writes to 800d1afc\n");
  const std::size_t main = out.find("starting game main at 80026d44\n");
  const std::size_t snapshot = out.find("ZEPT_SNAP: " + snaps);
  EXPECT_NE(out.find("ZEPT_SNAP: 80fff000 is not a function\n"), std::string::npos) << out;
  ASSERT_NE(main, std::string::npos) << out;
  EXPECT_LT(functions, hooked) << out;
  EXPECT_LT(hooked, heap) << out;
  EXPECT_LT(heap, watch) << out;
  EXPECT_LT(watch, main) << out;
  EXPECT_GT(snapshot, main) << out;
  const std::string file = read_file(snaps + "/80026d44_0.snp");
  ASSERT_GT(file.size(), 80u);
  EXPECT_EQ(file.substr(0, 4), "ZSNP");
  u32 address = 0, sp = 0;
  std::memcpy(&address, &file[8], 4);
  std::memcpy(&sp, &file[24], 4);
  EXPECT_EQ(address, 0x80026D44u);
  EXPECT_EQ(sp, 0x801FFFF8u) << "the PS1 stack start-up set up";
}
