// The real program draws through the back end: its window starts it on its OpenGL context.
#include <gtest/gtest.h>

#include <string>

#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

// Runs the program as a child process on a synthetic disc, with its data folders inside the test's
// own directory. The expected lines are ones that gl_init logs, so finding "2x" shows that
// ZEPT_GL_SCALE reached the back end. The output is attached to each check to explain a failure.
TEST(GlProgram, TheWindowStartsTheBackEndOnItsContext) {
  const std::string dir = test_temp_dir("gl_program");
  const std::string disc = make_synthetic_game_disc(dir);
  ASSERT_FALSE(disc.empty());
  const ProgramRun run = run_program({ZEPT_PROGRAM_PATH},
                                     {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_GL_SCALE=2",
                                      "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data",
                                      "SDL_AUDIODRIVER=dummy", "ZEPT_FRAMES=120"},
                                     "", 60000);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("[gl] OpenGL renderer: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("screens at 2x the PS1 resolution"), std::string::npos) << run.output;
}
