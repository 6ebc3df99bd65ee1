// The end-to-end run: the whole program (tools/game_run) on the synthetic game disc, headless and
// deterministic with the scripted pad of tests/data/game_run/pad.txt. Its state trace is compared
// exactly with the one kept in tests/data/game_run/trace.txt (the same file for both programs);
// screenshots of a few ticks are left in the build's artefacts/game_run for a person to look at.
// Damaged variants of the disc end with their clear message and nothing crashes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

const std::string kKept = std::string(ZEPT_TEST_DATA_DIR) + "/game_run/";
constexpr const char* kShotTicks = "100,250,350,500";

// The pad script's entries, comments left out, as ZEPT_INPUT takes them.
std::string pad_script() {
  std::istringstream lines(read_text_file(kKept + "pad.txt"));
  std::string script, line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    script += (script.empty() ? "" : ",") + line;
  }
  return script;
}

ProgramRun run_road(const std::string& dir, const std::string& disc, std::vector<std::string> args,
                    std::vector<std::string> env = {}) {
  env.insert(env.end(), {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_FAST=1",
                         "ZEPT_INPUT=" + pad_script(), "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/home",
                         "ZEPT_DATA_DIR=" + dir + "/Data", "ZEPT_SAVE_DIR=" + dir + "/Saves"});
  args.insert(args.begin(), tool_program("game_run"));
  return run_program(args, env, "", 240000);
}

// Where two traces first differ, for the failure message.
std::string first_difference(const std::string& kept, const std::string& made) {
  std::istringstream a(kept), b(made);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return "none";
    if (la != lb || more_a != more_b)
      return "line " + std::to_string(n) + "\n  kept: " + (more_a ? la : "(end)") + "\n  made: " + (more_b ? lb : "(end)");
  }
}

}  // namespace

TEST(EndToEnd, TheRoadRunsAndLeavesTheKeptTrace) {
  const std::string dir = test_temp_dir("game_run");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string shots = "artefacts/game_run";
  host_remove_tree(shots.c_str());
  const std::string trace = dir + "/trace.txt";
  ProgramRun run = run_road(dir, disc, {"--trace", trace}, {"ZEPT_SHOT=" + std::string(kShotTicks), "ZEPT_SHOTDIR=" + shots});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("game main returned\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("game_run: "), std::string::npos) << run.output;

  const std::string made = read_file(trace), kept = read_file(kKept + "trace.txt");
  EXPECT_TRUE(made == kept) << "the trace differs from the kept one at " << first_difference(kept, made)
                        << "\nIf the change is meant, copy " << trace << " to tests/data/game_run/trace.txt and say why in "
                        << "the commit.";
  for (const char* tick : {"00100", "00250", "00350", "00500"})
    EXPECT_FALSE(read_file(shots + "/frame" + tick + ".bmp").empty()) << "no screenshot of tick " << tick;
}

// Each damage of tools/game_image, with what the program must say and how it must end.
struct DamagedRun {
  const char* damage;
  int exit_code;
  const char* message;
};

TEST(EndToEnd, DamagedDiscsEndWithTheirMessage) {
  const DamagedRun runs[] = {
      {"damaged-skater-model", 1,
       "FATAL: SKATER1.psx is damaged (a model lies past the file). Delete Data\\Manifest.txt to extract the game "
       "files from the disc again."},
      {"trigger-offset-past-end", 1,
       "FATAL: LEVEL1_T.trg is damaged (node 20 lies at 4294967280, outside the file's 2048 bytes). Delete "
       "Data\\Manifest.txt to extract the game files from the disc again."},
      {"truncated-level", 1,
       "FATAL: ZLEVEL.psx is damaged (a texture's pixels run past the file). Delete Data\\Manifest.txt to extract the "
       "game files from the disc again."},
  };
  ProgramRun listed = run_program({tool_program("make_game_disc"), "--damages"});
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  std::string names;
  for (const DamagedRun& r : runs) names += std::string(r.damage) + "\n";
  EXPECT_EQ(listed.output, names) << "every damage of the synthetic disc has its run here";

  for (const DamagedRun& r : runs) {
    SCOPED_TRACE(r.damage);
    const std::string dir = test_temp_dir(std::string("damaged_") + r.damage);
    std::string log;
    const std::string disc = make_synthetic_game_disc(dir, &log, r.damage);
    ASSERT_FALSE(disc.empty()) << log;
    ProgramRun run = run_road(dir, disc, {"--no-window"}, {"ZEPT_FRAMES=2000"});
    EXPECT_EQ(run.exit_code, r.exit_code) << run.output;
    EXPECT_NE(run.output.find(r.message), std::string::npos) << run.output;
  }
}
