// The real program draws through the back end: its window starts it on its OpenGL context.
#include <gtest/gtest.h>

#include <string>

#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

TEST(GlProgram, TheWindowStartsTheBackEndOnItsContext) {
  const std::string dir = test_temp_dir("gl_program");
  // The data step wants the game's CD.HED and CD.WAD; two synthetic files are enough.
  const ProgramRun wad = run_program({std::string(ZEPT_TOOLS_DIR) + "/make_cdwad", dir + "/wad", "2"});
  ASSERT_EQ(wad.exit_code, 0) << wad.output;
  const std::string disc = make_game_disc(
      dir, {{"CD.HED", read_file(dir + "/wad/disc/CD.HED")}, {"CD.WAD", read_file(dir + "/wad/disc/CD.WAD")}});
  ASSERT_FALSE(disc.empty());
  const ProgramRun run = run_program({ZEPT_PROGRAM_PATH},
                                     {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_GL_SCALE=2",
                                      "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                                      "SDL_AUDIODRIVER=dummy"},
                                     "", 60000);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("[gl] OpenGL renderer: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("screens at 2x the PS1 resolution"), std::string::npos) << run.output;
}
