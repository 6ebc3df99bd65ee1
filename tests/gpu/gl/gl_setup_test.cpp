// Start and stop of the back end: its switches, its messages, and that nothing runs while off.
#include <cstdlib>
#include <string>

#include "gpu/command/gpu_backend.h"
#include "gpu/gl/gl_internal.h"
#include "gpu/gte/precise_vertex.h"
#include "gpu/window/window_backend.h"
#include "tests/gpu/gl/gl_fixture.h"

namespace {

class Setup : public GlTest {};

// A null value removes the variable, since the tests treat unset and "0" as different cases.
void set_env(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TEST_F(Setup, StartLogsTheRendererAndNormalisesItsArguments) {
  ASSERT_NE(gl_test_window(), nullptr) << gl_test_window_error();
  struct Case {
    int scale, w, h;
    const char* line;
  };
  const Case cases[] = {{2, 1024, 768, "screens at 2x the PS1 resolution"},
                        {0, 1024, 768, "screens at 1024x768"},
                        {-3, 0, 0, "screens at 640x480"}};
  // gl_init is called directly, not through start(), so that its log can be captured alone and odd
  // arguments passed. The last case expects a negative scale to mean fit and a zero window size to
  // become 640x480.
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(gl_init(c.scale, c.w, c.h), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[gl] OpenGL renderer: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_TRUE(gl_is_on());
    gl_shutdown();
  }
}

TEST_F(Setup, PreciseVertexRecordingFollowsThePerspectiveAndPreciseSwitches) {
  // The native 3D renderer records the precise vertices for itself: the switches decide only
  // with it off.
  struct Case {
    const char* perspective;
    const char* precise;
    const char* render3d;
    bool recording;
  };
  // Recording is off in one case alone: both switches "0" and the renderer set to "psx". Either
  // switch left unset counts as on, and with ZEPT_RENDER3D unset the two switches don't matter.
  const Case cases[] = {{nullptr, nullptr, "psx", true}, {"0", "0", "psx", false}, {"0", nullptr, "psx", true},
                        {nullptr, "0", "psx", true},     {"1", "0", "psx", true},  {"0", "0", nullptr, true}};
  for (const Case& c : cases) {
    set_env("ZEPT_GL_PERSPECTIVE", c.perspective);
    set_env("ZEPT_GL_PRECISE", c.precise);
    set_env("ZEPT_RENDER3D", c.render3d);
    // The variables have to be in place before this, as the back end takes them up when it starts.
    start(1);
    EXPECT_EQ(gte_precise_enabled(), c.recording)
        << "perspective " << (c.perspective ? c.perspective : "unset") << ", precise "
        << (c.precise ? c.precise : "unset") << ", 3D " << (c.render3d ? c.render3d : "native");
    gl_shutdown();
    EXPECT_FALSE(gte_precise_enabled()) << "shut down";
  }
  set_env("ZEPT_GL_PERSPECTIVE", nullptr);
  set_env("ZEPT_GL_PRECISE", nullptr);
  set_env("ZEPT_RENDER3D", nullptr);
}

TEST_F(Setup, ABrokenShaderIsLoggedWithTheDriversTextAndGivesNoProgram) {
  start(1);
  testing::internal::CaptureStderr();
  // `nope` is declared nowhere, so the fragment shader fails to compile. Linking is still
  // attempted, which is why both messages are expected, and the result is 0.
  const GLuint p = gl_link_program(gl_view_vertex_source, "#version 330 core\nout vec4 o; void main() { o = nope; }\n");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(p, 0u);
  EXPECT_NE(log.find("[gl] shader compile error:\n"), std::string::npos) << log;
  EXPECT_NE(log.find("nope"), std::string::npos) << "the driver's info log: " << log;
  EXPECT_NE(log.find("[gl] program link error:\n"), std::string::npos) << log;
}

TEST_F(Setup, WhileOffNothingIsDrawnAndTheCommandProcessorHasNoBackEnd) {
  start(2);
  // gpu_set_backend gives back the back end it replaces, null for the do-nothing one.
  EXPECT_NE(gpu_set_backend(&gpu_backend()), nullptr) << "the back end draws for the command processor";
  gl_shutdown();
  EXPECT_FALSE(gl_is_on());
  EXPECT_EQ(gpu_set_backend(&gpu_backend()), nullptr) << "the back end left the command processor";
  EXPECT_EQ(gl_surface_count(), 0);
  // Every entry is a no-op now.
  gp0({0x60FFFFFF, xy(0, 0), 16 << 16 | 16, 0x02FFFFFF, xy(32, 0), 16 << 16 | 16});
  gl_prepare_area_surface(0, 0, 320, 240);
  gl_present(gl_test_window(), 0, 0, 320, 240, false, true);
  s32 w = 0, h = 0;
  EXPECT_EQ(gl_capture_rect(0, 0, 16, 16, &w, &h), nullptr);
  EXPECT_EQ(gl_surface_count(), 0);
  // The rectangle needs the back end and leaves pixel 0 alone, while the fill at x = 32 is written
  // without it, its white cut to 0x7FFF.
  EXPECT_EQ(gpu_vram()[0], 0) << "nothing drawn reached video memory";
  EXPECT_EQ(gpu_vram()[32], 0x7FFF) << "the fill is in video memory, drawn or not";
}

TEST_F(Setup, TheWindowReachesTheBackEndThroughItsHooks) {
  EXPECT_EQ(window_gl_init, &gl_init);
  EXPECT_EQ(window_gl_shutdown, &gl_shutdown);
  EXPECT_EQ(window_gl_present, &gl_present);
  EXPECT_EQ(window_gl_set_widescreen, &gl_set_widescreen);
  // These two are checked only for being set, as the test doesn't fix which functions stand behind
  // them.
  EXPECT_NE(window_gl_before_vram_store, nullptr);
  EXPECT_NE(window_gl_capture_rect, nullptr);
}

TEST_F(Setup, CountersAreReportedEverySixtiethPresent) {
  setenv("ZEPT_GLSTATS", "1", 1);
  // The statistics switch is read at start, so it can be unset straight after.
  start(2, 640, 480);
  unsetenv("ZEPT_GLSTATS");
  // Capture begins before the surface is prepared, so that the surface's own log line is included.
  testing::internal::CaptureStderr();
  gl_prepare_area_surface(0, 0, 320, 240);
  // One rectangle for each present makes 60 draw calls in all; the 60th present prints the line
  // and sets the counters back to zero.
  for (int frame = 0; frame < 60; ++frame) {
    gp0({0x6000FF00, xy(frame, 0), 8 << 16 | 8});
    gl_present(gl_test_window(), 0, 0, 320, 240, false, true);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[gl] surface for the screen at 0,0 320x240 (+0 each side): 640x480 pixels"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[gl] last 60 frames: 60 draw calls, 0 readbacks (0 cells)"), std::string::npos) << log;
  EXPECT_EQ(gl_counters().draw_calls, 0) << "reset after the report";
}

}  // namespace
