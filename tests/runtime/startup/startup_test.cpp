// The real program, started on synthetic discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

// A run of the program with its folders inside the test's own folder (the settings folder too,
// where the host takes it from the environment).
ProgramRun run_zept(const std::string& dir, std::vector<std::string> env, bool no_stderr = false) {
  env.push_back("XDG_DATA_HOME=" + dir + "/home");
  env.push_back("ZEPT_DATA_DIR=" + dir + "/Data");
  env.push_back("SDL_AUDIODRIVER=dummy");
  return run_program({ZEPT_PROGRAM_PATH}, env, "", 60000, no_stderr);
}

// The settings folder of such a run.
std::string settings_folder_of(const std::string& dir) {
#if defined(_WIN32)
  (void)dir;  // the known folder for saved games
  char base[HOST_PATH_MAX];
  return host_user_data_folder(base, sizeof base) ? std::string(base) + "\\Brelmoint\\Zeptiva" : std::string();
#else
  return dir + "/home/Brelmoint/Zeptiva";
#endif
}

// Whether the lines come in this order in the output.
::testing::AssertionResult in_order(const std::string& out, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << out;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Startup, RunsToTheGameMainOnASyntheticDisc) {
  std::string dir = test_temp_dir("run");
  std::string disc = make_synthetic_game_disc(dir);
  ASSERT_FALSE(disc.empty());
  ProgramRun run = run_zept(dir, {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_TRACE_CULL=1", "ZEPT_FRAMES=120"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The game's start-up runs, plays the logo movie, skips the two that are not on the disc and
  // enters the front end, whose title waits until the frame limit ends the run.
  EXPECT_TRUE(in_order(run.output, {
                                       "disc image " + disc + " (",
                                       "functions: ",
                                       "heap 800dc950 size 0011b6ac, PS1 stack 801ffff8\n",
                                       "starting game main at 80026d44\n",
                                       "VSyncCallback(",
                                       "movie -2 skipped\n",
                                       "movie -25 skipped\n",
                                       "ZEPT_FRAMES reached (120), exiting\n",
                                   }));
  EXPECT_EQ(run.output.find("note: binding:"), std::string::npos) << run.output;
  // The stubs are counted: the library's and every declared function not written yet (none).
  const std::size_t functions = run.output.find("functions: ");
  ASSERT_NE(functions, std::string::npos);
  const std::string line = run.output.substr(functions, run.output.find('\n', functions) - functions);
  int c = 0, hle = 0, mips = -1, stubs = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "functions: %d decompiled C, %d HLE, %d translated MIPS, %d missing (stubs)", &c,
                        &hle, &mips, &stubs),
            4)
      << line;
  EXPECT_EQ(mips, 0);
  EXPECT_GE(stubs, 3) << line;  // at least WaitEvent and two nameless internals
#if !defined(_WIN32)
  EXPECT_FALSE(file_exists((settings_folder_of(dir) + "/zept.log").c_str())) << "a console keeps the log";
#endif
}

TEST(Startup, WithoutStandardErrorTheLogGoesToTheSettingsFolder) {
  std::string dir = test_temp_dir("nolog");
  std::string disc = make_synthetic_game_disc(dir);
  ASSERT_FALSE(disc.empty());
  std::string log_path = settings_folder_of(dir) + HOST_SEP + "zept.log";
  file_delete(log_path.c_str());
  ProgramRun run = run_zept(dir, {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_FRAMES=120"}, true);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::string log = read_file(log_path);
  std::erase(log, '\r');  // a Windows log file ends its lines with CR LF
  EXPECT_TRUE(in_order(log, {"functions: ", "starting game main at 80026d44\n", "ZEPT_FRAMES reached (120), exiting\n"}));
}

TEST(Startup, NoDiscIsFatalWithoutAMessageBoxWhenHeadless) {
  std::string dir = test_temp_dir("nodisc");
  // Headless even when empty: a message box would wait for a click (and time the run out).
  ProgramRun run = run_zept(dir, {"ZEPT_DISC", "ZEPT_HEADLESS="});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("FATAL: The game data has to be extracted from your disc first, and no disc image was "
                            "found. Put a raw .bin image (MODE2/2352) of Zeptiva (USA) next to "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("functions: "), std::string::npos);

  // ZEPT_DISC naming a missing file is no disc either.
  run = run_zept(dir, {"ZEPT_DISC=" + dir + "/nothing.bin", "ZEPT_HEADLESS=1"});
  EXPECT_EQ(run.exit_code, 1);
}

TEST(Startup, AnotherDiscIsRefusedWithItsOwnMessage) {
  struct Case {
    const char* what;
    std::vector<DiscFile> files;
  } cases[] = {
      {"executable with a wrong header", {{"SYSTEM.CNF", test_system_cnf()}, {kTestBootName, test_game_exe("magic")}}},
      {"executable without the stack size word", {{"SYSTEM.CNF", test_system_cnf()}, {kTestBootName, test_game_exe("stack")}}},
      {"no SYSTEM.CNF", {{kTestBootName, test_game_exe()}}},
      {"SYSTEM.CNF naming a missing file", {{"SYSTEM.CNF", "BOOT = cdrom:\\OTHER.EXE;1\r\n"}}},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string dir = test_temp_dir("wrong" + std::to_string(i++));
    std::string disc = make_test_disc(dir, c.files);
    ASSERT_FALSE(disc.empty()) << c.what;
    ProgramRun run = run_zept(dir, {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1"});
    EXPECT_EQ(run.exit_code, 1) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find("FATAL: " + disc + " is not the Zeptiva (USA) PS1 disc: "), std::string::npos)
        << c.what << "\n" << run.output;
  }
}
