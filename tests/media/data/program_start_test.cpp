// The real program: the first start extracts the disc, the next needs no disc at all.
#include <gtest/gtest.h>

#include "tests/media/data/data_fixtures.h"

namespace {

ProgramRun run_zept(const std::string& dir, const std::string& disc) {
  return run_program({ZEPT_PROGRAM_PATH}, {"XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                                           "ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "SDL_AUDIODRIVER=dummy"});
}

TEST(ProgramStart, ACompleteDataFolderNeedsNoDisc) {
  std::string dir = test_temp_dir("start");
  // Twelve files and the front end's sound bank, which the game loads before its front end.
  run_tool({tool("make_vab"), dir + "/SHELL.VAB", "32"});
  Ps1Disc disc = make_ps1_disc(dir, 12, {"--put", "SHELL.VAB", dir + "/SHELL.VAB"});
  // The game main starts on both; the front end then finds the disc has none of its files.
  ProgramRun first = run_zept(dir, disc.image);
  EXPECT_NE(first.output.find("extracting 13 game files"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("starting game main at 80026d44\n"), std::string::npos) << first.output;
  EXPECT_EQ(read_file(dir + "/Data/Boot/GAME.EXE"), read_file(disc.exe));

  fs::remove(disc.image);
  ProgramRun second = run_zept(dir, disc.image);
  EXPECT_EQ(second.output.find("disc image"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("extracting"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("starting game main at 80026d44\n"), std::string::npos) << second.output;
  EXPECT_EQ(second.exit_code, first.exit_code) << second.output;
}

}  // namespace
