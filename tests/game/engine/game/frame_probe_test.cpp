// The frame loop in the real program (tests/game/engine/game/frame_probe): headless and
// deterministic on a synthetic disc, a level launched from start-up runs its frames at two
// vertical blanks each, queues each drawn frame once and goes back to the front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

ProgramRun run_probe(const std::string& dir, const std::vector<std::string>& args, std::vector<std::string> env) {
  std::string disc = make_game_disc(dir);
  EXPECT_FALSE(disc.empty());
  env.insert(env.end(), {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_TRACE_CULL=1",
                         "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/home", "ZEPT_DATA_DIR=" + dir + "/Data"});
  std::vector<std::string> command = {test_program("frame_probe")};
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, env, "", 120000);
}

int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size())
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

// The vertical-blank count and frame scale that step `step` printed, or -1.
std::pair<long, long> step_line(const std::string& out, int step) {
  const std::string key = "probe: step " + std::to_string(step) + " vblank ";
  std::size_t at = out.find(key);
  if (at == std::string::npos) return {-1, -1};
  long vblank = -1, scale = -1;
  std::sscanf(out.c_str() + at + key.size(), "%ld scale %ld", &vblank, &scale);
  return {vblank, scale};
}

}  // namespace

TEST(FrameProbe, ALevelRunsItsFramesAndGoesBackToTheFrontEnd) {
  const int steps = 30;
  ProgramRun run = run_probe(test_temp_dir("probe"), {std::to_string(steps)}, {});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_EQ(count_lines(out, "probe: step "), steps) << out;
  // The step that quits ends the frame before it is drawn.
  EXPECT_EQ(count_lines(out, "db_render f"), steps - 1) << out;
  EXPECT_EQ(count_lines(out, "polybuf f"), steps - 1) << out;
  EXPECT_EQ(count_lines(out, "db_render_stall"), 0) << out;
  // Once running, every queued frame starts at the next blank.
  const std::size_t running = out.find("probe: step 3 ");
  ASSERT_NE(running, std::string::npos);
  EXPECT_EQ(out.find("d24_blocked", running), std::string::npos) << out;
  EXPECT_EQ(count_lines(out.substr(running), "d24_fired f"), steps - 3) << out;
  // Two vertical blanks per frame, and the scale of 30 frames per second.
  for (int step = 3; step < steps; ++step) {
    const auto [vblank, scale] = step_line(out, step);
    const auto [next_vblank, next_scale] = step_line(out, step + 1);
    EXPECT_EQ(next_vblank - vblank, 2) << "step " << step << "\n" << out;
    EXPECT_EQ(scale, 256) << "step " << step;
  }
  EXPECT_NE(out.find("game main returned\n"), std::string::npos) << out;
}

TEST(FrameProbe, TheFrameLimitEndsTheRunAtItsTick) {
  ProgramRun run = run_probe(test_temp_dir("probe_frames"), {"100000"}, {"ZEPT_FRAMES=90"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("ZEPT_FRAMES reached (90), exiting"), std::string::npos) << run.output;
  const int drawn = count_lines(run.output, "db_render f");
  EXPECT_GE(drawn, 40) << run.output;
  EXPECT_LE(drawn, 45) << run.output;
}
