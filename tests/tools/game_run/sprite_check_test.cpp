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

// A road and the picture whose slices the front end notes as drawn but leaves off the screen.
struct HiddenSprite {
  const char* road;
  const char* picture;
};

// The sprite check of a road fails when a sprite it draws is not on the screen, whichever way the
// game draws it: the pause road with the heads-up display's score panel hidden (linked into the
// panel's list; the special bar's frame beside it is seen), the one-player select road with the
// medium trucks' picture hidden (its column drawn through the ordering table at rest, and at
// once with DrawPrim while the focus moves between the columns), and the tricks road with the
// prompts' button icons hidden (the panel's textured quads, stretched to the screen's width). The check reports that
// picture, and no other, at the ticks it looks at, with a picture of each (the first 40).
class HiddenSprites : public ::testing::TestWithParam<HiddenSprite> {};

TEST_P(HiddenSprites, ASpriteNotOnTheScreenFailsTheScreenCheck) {
  const HiddenSprite& c = GetParam();
  const std::string dir = test_temp_dir(std::string("road_hidden_sprite_") + c.road);
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::vector<std::string> env = {"ZEPT_SCREEN_CHECK=" + dir + "/shots", "ZEPT_RENDER3D=psx",
                                        std::string("ZEPT_HIDE_SPRITE=") + c.picture};
  const ProgramRun run =
      run_road(dir + "/run", disc, {"--trace", dir + "/trace.txt"}, env, std::string(c.road) + "_pad.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  int reports = 0;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("screen check: tick ", 0) != 0 || line.find(": sprite \"") == std::string::npos) continue;
    ++reports;
    EXPECT_NE(line.find(": sprite \"" + std::string(c.picture) + "\" drawn at "), std::string::npos) << line;
    const std::string tick = line.substr(19, line.find(':', 19) - 19);
    EXPECT_FALSE(read_file(dir + "/shots/sprites" + std::string(5 - std::min<std::size_t>(5, tick.size()), '0') + tick + ".bmp").empty())
        << "no picture of tick " << tick;
  }
  EXPECT_GT(reports, 0) << run.output;
  // The summary counts every sprite not seen; the first 40 are reported.
  const std::size_t summary = run.output.find("game_run: sprite check: ");
  ASSERT_NE(summary, std::string::npos) << run.output;
  const std::size_t not_seen = run.output.find(" not seen", summary), count = run.output.rfind(' ', not_seen - 1) + 1;
  ASSERT_NE(not_seen, std::string::npos) << run.output;
  EXPECT_EQ(std::min(40, std::stoi(run.output.substr(count, not_seen - count))), reports) << run.output;
}

INSTANTIATE_TEST_SUITE_P(EndToEndRoads, HiddenSprites,
                         ::testing::Values(HiddenSprite{"pause", "scorep.bmp"}, HiddenSprite{"select_1p", "T1_mdium.bmp"},
                                           HiddenSprite{"tricks", "Buttons"}),
                         [](const ::testing::TestParamInfo<HiddenSprite>& info) { return std::string(info.param.road); });

}  // namespace
