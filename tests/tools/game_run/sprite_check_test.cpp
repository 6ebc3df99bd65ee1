// The roads' check of their sprites on the screen (tools/game_run/sprite_check.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/tools/game_run/road_support.h"

namespace {

// The sprite check of a road fails when a sprite it draws is not on the screen: the pause road
// with the heads-up display's score panel noted as drawn but left off the screen. The check
// reports that sprite, and no other, at the ticks of free skate it looks at, with a picture;
// the special bar's frame beside it is seen.
TEST(EndToEndRoads, ASpriteNotOnTheScreenFailsTheScreenCheck) {
  const std::string dir = test_temp_dir("road_hidden_sprite");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::vector<std::string> env = {"ZEPT_SCREEN_CHECK=" + dir + "/shots", "ZEPT_RENDER3D=psx",
                                        "ZEPT_HIDE_SPRITE=scorep.bmp"};
  const ProgramRun run = run_road(dir + "/run", disc, {"--trace", dir + "/trace.txt"}, env, "pause_pad.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  int reports = 0;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("screen check: tick ", 0) != 0 || line.find(": sprite \"") == std::string::npos) continue;
    ++reports;
    EXPECT_NE(line.find(": sprite \"scorep.bmp\" drawn at "), std::string::npos) << line;
    const std::string tick = line.substr(19, line.find(':', 19) - 19);
    EXPECT_FALSE(read_file(dir + "/shots/sprites" + std::string(5 - std::min<std::size_t>(5, tick.size()), '0') + tick + ".bmp").empty())
        << "no picture of tick " << tick;
  }
  EXPECT_GT(reports, 0) << run.output;
  const std::size_t summary = run.output.find("game_run: sprite check: ");
  ASSERT_NE(summary, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" " + std::to_string(reports) + " not seen", summary), std::string::npos) << run.output;
}

}  // namespace
