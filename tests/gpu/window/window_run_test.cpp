// The window's start-up and the ticks driven by VSync, in a process of their own.
#include <gtest/gtest.h>

#include <string>

#include "runtime/host/host.h"
#include "tests/gpu/window/bmp_reader.h"
#include "tests/support/run_program.h"

namespace {

std::string driver_path() {
  std::string program = ZEPT_PROGRAM_PATH;
  return program.substr(0, program.rfind('/')) + "/tests/window_driver";
}

ProgramRun run_driver(const std::string& home, std::vector<std::string> env, const std::string& quit_at = "") {
  env.insert(env.end(), {"XDG_DATA_HOME=" + home, "ZEPT_DETERMINISTIC=1", "ZEPT_KEYS", "ZEPT_INPUT", "ZEPT_GPUDUMP",
                         "ZEPT_WIDESCREEN", "ZEPT_GL_SCALE", "ZEPT_TRACE"});
  std::vector<std::string> args = {driver_path()};
  if (!quit_at.empty()) args.push_back(quit_at);
  return run_program(args, env, home);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where a run with this home keeps Settings.ini. The Windows program keeps it under the known
// folder for saved games, which the environment cannot move: one folder for every test there.
std::string settings_path_of(const std::string& home) {
#if defined(_WIN32)
  char base[HOST_PATH_MAX];
  return host_user_data_folder(base, sizeof base) ? std::string(base) + "\\Brelmoint\\Zeptiva\\Settings.ini"
                                                  : std::string();
#else
  return home + "/Brelmoint/Zeptiva/Settings.ini";
#endif
}

// The run's settings line for a file that was missing. Tests running beside this one share the
// Windows folder and may write the file first, so there the line of a file found is as good.
bool wrote_default_settings(const std::string& output, const std::string& path) {
#if defined(_WIN32)
  if (contains(output, "settings: " + path + "\n")) return true;
#endif
  return contains(output, "settings: wrote the defaults to " + path + "\n");
}

TEST(WindowRun, HeadlessRunStopsAfterItsFramesWithShots) {
  std::string home = test_temp_dir("window_run_headless");
  const std::string settings = settings_path_of(home);
  file_delete(settings.c_str());
  ProgramRun run = run_driver(home, {"ZEPT_HEADLESS=1", "ZEPT_SCALE=2", "ZEPT_FRAMES=6", "ZEPT_SHOT=2,5,9",
                                     "ZEPT_SHOTDIR=" + home + "/shots", "ZEPT_WINDOW"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(wrote_default_settings(run.output, settings)) << run.output;
  EXPECT_TRUE(contains(run.output, "video: 640x480 window (hidden), OpenGL ")) << run.output;
  EXPECT_TRUE(contains(run.output, "frame 2: dumped display\n")) << run.output;
  EXPECT_TRUE(contains(run.output, "frame 5: dumped display\n")) << run.output;
  EXPECT_FALSE(contains(run.output, "frame 9:")) << run.output;
  EXPECT_TRUE(contains(run.output, "ZEPT_FRAMES reached (6), exiting")) << run.output;
  for (const char* name : {"/shots/frame00002.bmp", "/shots/frame00005.bmp"}) {
    BmpPicture shot = bmp_read(read_file(home + name));
    ASSERT_TRUE(shot.ok) << name;
    ASSERT_GT(shot.width, 0);
    EXPECT_EQ(shot.pixel(shot.width / 2, shot.height / 2), 0u) << "nothing is displayed yet: black";
  }
  for (const char* name : {"/shots/vram00002.bmp", "/shots/vram00005.bmp"}) {
    BmpPicture vram = bmp_read(read_file(home + name));
    ASSERT_TRUE(vram.ok) << name;
    EXPECT_EQ(vram.width, 1024);
    EXPECT_EQ(vram.height, 512);
  }
  EXPECT_TRUE(file_is_regular(settings.c_str()));
}

TEST(WindowRun, QuitEventEndsTheRunAtItsTick) {
  std::string home = test_temp_dir("window_run_quit");
  ProgramRun run = run_driver(home, {"ZEPT_HEADLESS=1", "ZEPT_SCALE=1", "ZEPT_FRAMES=500", "ZEPT_SHOT=3,4",
                                     "ZEPT_SHOTDIR=" + home, "ZEPT_WINDOW"},
                              "3");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(contains(run.output, "ZEPT_FRAMES reached")) << run.output;
  // The quit arrives with the events of tick 3; that tick's debug aids still run.
  EXPECT_TRUE(file_is_regular((home + "/frame00003.bmp").c_str())) << run.output;
  EXPECT_FALSE(file_exists((home + "/frame00004.bmp").c_str()));
}

TEST(WindowRun, HeadlessZeroShowsTheWindowAtItsSize) {
  std::string home = test_temp_dir("window_run_shown");
  ProgramRun run = run_driver(home, {"ZEPT_HEADLESS=0", "ZEPT_WINDOW=800x600", "ZEPT_FRAMES=2"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(contains(run.output, "video: 800x600 window, OpenGL ")) << run.output;
}

TEST(WindowRun, NoWindowIsFatalWithItsReason) {
  std::string home = test_temp_dir("window_run_fatal");
  // No X display: the video subsystem cannot start.
  ProgramRun run = run_driver(home, {"ZEPT_HEADLESS=1", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(contains(run.output, "FATAL: Cannot open a window (SDL: ")) << run.output;
  // A video driver without OpenGL: the window cannot have its context.
  run = run_driver(home, {"ZEPT_HEADLESS=1", "SDL_VIDEODRIVER=dummy"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(contains(run.output, "FATAL: Zeptiva needs a graphics card with OpenGL 3.3 (")) << run.output;
  EXPECT_TRUE(contains(run.output, "Updating the graphics driver may help.")) << run.output;
}

}  // namespace
