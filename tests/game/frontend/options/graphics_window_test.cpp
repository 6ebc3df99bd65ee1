// The Graphics screen on a real window under the virtual display: APPLY of another window size
// changes the size the window system reports and the undo after 900 frames brings the old one
// back; a switch to fullscreen, which the virtual display's single mode cannot show, is seen
// through the video settings. The sizes listed are the test's: the virtual display has one.
#include <SDL.h>

#include "gpu/window/display_modes.h"
#include "gpu/window/window.h"
#include "tests/game/frontend/options/options_test.h"

namespace {

class GraphicsWindow : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    for (const char* name : {"ZEPT_HEADLESS", "ZEPT_WINDOW", "ZEPT_WIDESCREEN", "ZEPT_GL_SCALE"}) unsetenv(name);
    fake_modes() = {{640, 480}, {800, 600}, {1024, 768}};
    video_set_display_mode_source(&fake_source);
    video_forget_display_modes();
    video_open_window(2);
    ASSERT_NE(video_window(), nullptr);
  }
  void TearDown() override {
    video_set_display_mode_source(nullptr);
    OptionsTest::TearDown();
  }
  static void settle(int w, int h) {
    int now_w = 0, now_h = 0;
    for (int i = 0; i < 200; ++i) {
      input_pump_events();
      SDL_GetWindowSize(video_window(), &now_w, &now_h);
      if (now_w == w && now_h == h) return;
      SDL_Delay(5);
    }
  }
  static std::pair<int, int> window_size() {
    int w = 0, h = 0;
    SDL_GetWindowSize(video_window(), &w, &h);
    return {w, h};
  }
  static void frame(GraphicsState& s) {
    graphics_input(s);
    release_all();
  }
};

TEST_F(GraphicsWindow, AnAppliedWindowSizeIsUndoneAfter900Frames) {
  VideoSettings v;
  video_get_settings(&v);
  v.mode = VIDEO_WINDOWED;
  v.window_width = 640;
  v.window_height = 480;
  video_apply_settings(&v);
  settle(640, 480);
  ASSERT_EQ(window_size(), std::make_pair(640, 480));
  GraphicsState s{};
  video_get_settings(&s.current);
  s.edited = s.backup = s.current;
  s.row = 1;
  press(PAD_MENU_RIGHT);
  frame(s);
  const std::pair<int, int> chosen{s.edited.window_width, s.edited.window_height};
  ASSERT_EQ(chosen, std::make_pair(800, 600));
  s.row = 6;
  press(PAD_ACCEPT);
  frame(s);
  ASSERT_EQ(s.countdown, GRAPHICS_KEEP_FRAMES);
  settle(chosen.first, chosen.second);
  EXPECT_EQ(window_size(), chosen);
  for (s32 i = 0; i < GRAPHICS_KEEP_FRAMES; ++i) frame(s);
  EXPECT_EQ(s.countdown, 0);
  settle(640, 480);
  EXPECT_EQ(window_size(), std::make_pair(640, 480));
  EXPECT_EQ(option_sounds().back(), SOUND_BACK);
}

TEST_F(GraphicsWindow, AFullscreenSwitchIsKeptWhenAccepted) {
  GraphicsState s{};
  video_get_settings(&s.current);
  s.current.mode = VIDEO_WINDOWED;
  s.edited = s.backup = s.current;
  press(PAD_MENU_LEFT);
  frame(s);
  ASSERT_EQ(s.edited.mode, VIDEO_FULLSCREEN);
  s.row = 6;
  press(PAD_ACCEPT);
  frame(s);
  EXPECT_EQ(video_settings().mode, VIDEO_FULLSCREEN);
  press(PAD_ACCEPT);
  frame(s);
  EXPECT_EQ(s.countdown, 0);
  EXPECT_EQ(video_settings().mode, VIDEO_FULLSCREEN);
  ASSERT_TRUE(settings_written());
  EXPECT_NE(settings_text().find("Mode = Fullscreen"), std::string::npos) << settings_text();
  s.edited.mode = VIDEO_WINDOWED;
  video_apply_settings(&s.edited);
}

}  // namespace
