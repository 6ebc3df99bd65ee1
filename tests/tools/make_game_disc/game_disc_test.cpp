// The real program on the synthetic game disc, headless and deterministic.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

ProgramRun run_game(const std::string& dir, const std::string& disc, std::vector<std::string> env = {}) {
  env.insert(env.end(), {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_FAST=1",
                         "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                         "ZEPT_SAVE_DIR=" + dir + "/Saves"});
  return run_program({ZEPT_PROGRAM_PATH}, env, "", 120000);
}

}  // namespace

TEST(SyntheticGame, DiscStartsAndTheGameMainRuns) {
  std::string dir = test_temp_dir("synthetic_game");
  std::string log;
  std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  ProgramRun run = run_game(dir, disc);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("starting game main at 80026d44\n"), std::string::npos) << run.output;
}
