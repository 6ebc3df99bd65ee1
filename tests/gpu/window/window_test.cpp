// The window under a real X server and OpenGL (Xvfb with Mesa).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <string>

#include "gpu/window/bmp_dump.h"
#include "gpu/window/video_settings.h"
#include "gpu/window/window.h"
#include "gpu/window/window_backend.h"
#include "runtime/input/input.h"
#include "runtime/settings/settings_file.h"
#include "tests/gpu/window/bmp_reader.h"
#include "tests/support/run_program.h"

namespace {

// Opens the program's window for a test, with a settings file in a directory named after that
// test. The variables are cleared and the path is set before the window opens, because opening
// reads both the environment and Settings.ini. A failed assertion here keeps the test body from
// running without a window.
struct Window : testing::Test {
  std::string dir, settings;
  void SetUp() override {
    for (const char* name : {"ZEPT_HEADLESS", "ZEPT_WINDOW", "ZEPT_WIDESCREEN", "ZEPT_GL_SCALE"}) unsetenv(name);
    dir = test_temp_dir(std::string("window_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    settings = dir + "/Settings.ini";
    settings_use_path(settings.c_str());
    video_open_window(3);
    ASSERT_NE(video_window(), nullptr);
  }
  // SDL copies the event into its queue, and pumping straight away handles it before this returns,
  // so callers can check the effect on the next line.
  static void send(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
    input_pump_events();
  }
  // Builds the key press by hand, addressed to the program's window. The defaults are a fresh
  // press with left Alt; the arguments make the variants that must be ignored or that use the
  // other Alt key.
  static SDL_Event alt_return(bool repeat = false, Uint16 mod = KMOD_LALT) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(video_window());
    e.key.repeat = repeat;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = mod;
    return e;
  }
  // Returns the Mode value from the saved file, or an empty string when there is no such line. The
  // match is 8 characters long, counting its newline, and the second search starts one further on
  // to skip that newline. In "\nMode = Windowed\n" the next newline is at 16, so 16 - 0 - 8 gives
  // the 8 letters.
  std::string written_mode() const {
    std::string text = read_text_file(settings);
    size_t at = text.find("\nMode = ");
    return at == std::string::npos ? "" : text.substr(at + 8, text.find('\n', at + 1) - at - 8);
  }
};

// The type cannot be deduced from the name, so callers spell out the function's signature. The
// lookup needs the OpenGL context that opening the window made current.
template <class F>
F gl_entry(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

TEST_F(Window, OneOpenGL33CoreWindowThatPresentsAndIsReadBack) {
  SDL_Window* w = video_window();
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Zeptiva");
  Uint32 flags = SDL_GetWindowFlags(w);
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  auto get_string = gl_entry<const GLubyte*(APIENTRY*)(GLenum)>("glGetString");
  auto get_integer = gl_entry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
  GLint major = 0, minor = 0, profile = 0;
  get_integer(GL_MAJOR_VERSION, &major);
  get_integer(GL_MINOR_VERSION, &minor);
  get_integer(GL_CONTEXT_PROFILE_MASK, &profile);
  // Folds the version into one number, so 3.3 gives 33 and 4.5 gives 45, and a newer context
  // passes too.
  EXPECT_GE(major * 10 + minor, 33) << get_string(GL_VERSION);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  // Scale 3 gives three times 320x240.
  EXPECT_EQ(dw, 960);
  EXPECT_EQ(dh, 720);
  EXPECT_NE(read_file(settings).find("[Video]"), std::string::npos) << "opening the window reads Settings.ini";
  video_open_window(3);
  EXPECT_EQ(video_window(), w) << "one window";

  // Without the GPU module's display conversion, a dump reads the shown picture back from the
  // window; without a back end, that picture is black.
  auto display_to_rgba = window_gpu_display_to_rgba;
  // Taking the conversion away forces the dump down the path that reads the window. The old
  // pointer is put back at the end of the test, since the hook is global.
  window_gpu_display_to_rgba = nullptr;
  video_present();
  std::string shot = dir + "/black.bmp";
  ASSERT_EQ(video_dump_display(shot.c_str()), 0);
  BmpPicture black = bmp_read(read_file(shot));
  ASSERT_TRUE(black.ok);
  EXPECT_EQ(black.width, 960);
  EXPECT_EQ(black.height, 720);
  // Opposite corners, so a dump that covers just part of the window is more likely to show.
  EXPECT_EQ(black.pixel(0, 0), 0u);
  EXPECT_EQ(black.pixel(959, 719), 0u);

  // A back end's present is what the screenshot shows: a colour in the top half only.
  static SDL_Window* presented_to = nullptr;
  // The hook is a plain function pointer, so the lambda captures nothing and reports the window
  // through a static variable. It also swaps the buffers itself.
  window_gl_present = [](SDL_Window* win, int, int, int, int, bool, bool) {
    presented_to = win;
    auto clear_color = gl_entry<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
    auto clear = gl_entry<void(APIENTRY*)(GLbitfield)>("glClear");
    auto enable = gl_entry<void(APIENTRY*)(GLenum)>("glEnable");
    auto disable = gl_entry<void(APIENTRY*)(GLenum)>("glDisable");
    auto scissor = gl_entry<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glScissor");
    clear_color(0, 0, 0, 1);
    clear(GL_COLOR_BUFFER_BIT);
    // Clearing obeys the scissor box, so the first clear blackens the whole window and the second
    // colours the box alone. Rows 360 to 719 from the bottom are the top half of a 720-row
    // picture.
    enable(GL_SCISSOR_TEST);
    scissor(0, 360, 960, 360);  // OpenGL's rows count from the bottom
    clear_color(0.25f, 0.5f, 0.75f, 1);
    clear(GL_COLOR_BUFFER_BIT);
    disable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(win);
  };
  video_present();
  window_gl_present = nullptr;
  EXPECT_EQ(presented_to, w);
  shot = dir + "/colour.bmp";
  ASSERT_EQ(video_dump_display(shot.c_str()), 0);
  BmpPicture colour = bmp_read(read_file(shot));
  ASSERT_TRUE(colour.ok);
  // Row 100 counted from the top lies in the coloured half, and row 600 in the black one, so a
  // picture dumped upside down would fail both checks. The colours are 0.25, 0.5 and 0.75 of 255,
  // and the tolerance of 1 allows for rounding, as 127.5 may go either way.
  u32 top = colour.pixel(480, 100);
  EXPECT_NEAR(static_cast<int>(top >> 16), 64, 1);
  EXPECT_NEAR(static_cast<int>((top >> 8) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(top & 0xFF), 191, 1);
  EXPECT_EQ(colour.pixel(480, 600), 0u) << "the bottom half stays black";
  window_gpu_display_to_rgba = display_to_rgba;
}

TEST_F(Window, AltReturnSwitchesBetweenWindowAndFullscreenAndSaves) {
  ASSERT_EQ(video_settings().mode, VIDEO_WINDOWED);
  // From a window the shortcut goes to the last fullscreen mode, which is borderless at first. The
  // new mode is saved at once and the mouse cursor is hidden.
  send(alt_return());
  EXPECT_EQ(video_settings().mode, VIDEO_BORDERLESS);
  EXPECT_EQ(written_mode(), "Borderless");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  send(alt_return(true));  // a repeat is not a press
  // Return without Alt must leave the mode alone.
  send(alt_return(false, KMOD_NONE));
  EXPECT_EQ(video_settings().mode, VIDEO_BORDERLESS);
  send(alt_return(false, KMOD_RALT));
  EXPECT_EQ(video_settings().mode, VIDEO_WINDOWED);
  EXPECT_EQ(written_mode(), "Windowed");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  send(alt_return());
  EXPECT_EQ(video_settings().mode, VIDEO_BORDERLESS) << "back to the last fullscreen mode";

  // Exclusive fullscreen at a size the display lacks falls back to the desktop's mode.
  send(alt_return());
  // The press above went back to a window, so the next one enters whichever mode is stored here.
  // Changing it now selects exclusive fullscreen without going through the settings.
  video_last_fullscreen_mode() = VIDEO_FULLSCREEN;
  video_settings().fullscreen_width = 1234;
  video_settings().fullscreen_height = 999;
  // Capturing begins just before the switch, so the text holds the message from this attempt.
  testing::internal::CaptureStderr();
  send(alt_return());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(video_settings().mode, VIDEO_FULLSCREEN);
  EXPECT_NE(log.find("video: no 1234x999 display mode, using the desktop's"), std::string::npos) << log;
  // The fallback changes the display mode used, not the setting: the file still says Fullscreen.
  EXPECT_EQ(written_mode(), "Fullscreen");
  send(alt_return());
  EXPECT_EQ(video_settings().mode, VIDEO_WINDOWED);
  EXPECT_FALSE(SDL_GetWindowFlags(video_window()) & SDL_WINDOW_FULLSCREEN);
}

// ZEPT_WIDESCREEN holds for the whole run: Alt+Enter and applied settings keep it.
TEST_F(Window, WidescreenOverrideOutlastsModeSwitchesAndAppliedSettings) {
  // Static, because the hook below is a function pointer and its lambda cannot capture a local.
  static int shown = -1;
  const auto gl_set_widescreen = window_gl_set_widescreen;
  window_gl_set_widescreen = [](int on) { shown = on; };
  struct Case {
    const char* env;
    // The first two rows set the variable against the setting, and the variable must win. The last
    // two leave it unset, and the setting must decide.
    int setting, expect;
  } cases[] = {{"1", 0, 1}, {"0", 1, 0}, {nullptr, 1, 1}, {nullptr, 0, 0}};
  for (const Case& c : cases) {
    if (c.env) setenv("ZEPT_WIDESCREEN", c.env, 1);
    else unsetenv("ZEPT_WIDESCREEN");
    video_settings().widescreen = c.setting;
    // -1 is neither on nor off, so a switch that never calls the hook fails the check instead of
    // passing on an old value.
    shown = -1;
    send(alt_return());
    EXPECT_EQ(shown, c.expect) << "Alt+Enter, ZEPT_WIDESCREEN " << (c.env ? c.env : "unset");
    // A second press undoes the first, so the settings are applied, and the next row begins, in
    // the mode this row started from.
    send(alt_return());
    VideoSettings s;
    // The settings are read and applied unchanged, to show that applying passes on the overridden
    // value as well.
    video_get_settings(&s);
    shown = -1;
    video_apply_settings(&s);
    EXPECT_EQ(shown, c.expect) << "applied, ZEPT_WIDESCREEN " << (c.env ? c.env : "unset");
  }
  unsetenv("ZEPT_WIDESCREEN");
  // The hook is shared by the whole process and would otherwise keep pointing at this test's
  // lambda.
  window_gl_set_widescreen = gl_set_widescreen;
}

TEST_F(Window, AppliedAndResizedWindowSizesAreKept) {
  VideoSettings s;
  video_get_settings(&s);
  s.window_width = 800;
  s.window_height = 600;
  video_apply_settings(&s);
  int w = 0, h = 0;
  // The window system may carry out a resize some time after the request. The loop pumps events
  // and looks again, for up to 200 rounds of 5 ms, about one second, and the checks after it
  // report a size that never came.
  for (int i = 0; i < 200 && (w != 800 || h != 600); ++i) {
    input_pump_events();
    SDL_GetWindowSize(video_window(), &w, &h);
    SDL_Delay(5);
  }
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // The window is resized from outside (as a user drags its border).
  SDL_SetWindowSize(video_window(), 1024, 700);
  // Waits on the settings record rather than on the window, since the resize event handled while
  // pumping is what has to update it.
  for (int i = 0; i < 200 && video_settings().window_width != 1024; ++i) {
    input_pump_events();
    SDL_Delay(5);
  }
  EXPECT_EQ(video_settings().window_width, 1024);
  EXPECT_EQ(video_settings().window_height, 700);
  // Saving writes the size taken from the resize, 1024x700, and not the 800x600 applied earlier.
  ASSERT_TRUE(video_save_settings());
  EXPECT_NE(read_text_file(settings).find("\nWindowSize = 1024x700\n"), std::string::npos);
}

}  // namespace
