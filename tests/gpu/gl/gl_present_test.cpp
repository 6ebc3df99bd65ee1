// Presentation: widescreen margins from the window's shape, surfaces that follow the window,
// and what the window shows for 15-bit and 24-bit displays, read from its front buffer.
#include "gpu/gl/gl_internal.h"
#include "gpu/window/window_backend.h"
#include "tests/gpu/gl/gl_fixture.h"

namespace {

bool r3d_on() { return true; }
bool r3d_off() { return false; }

class Present : public GlTest {
 protected:
  // The hook is a global that the tests here replace, so its value is kept and put back in
  // TearDown.
  void SetUp() override { saved_ = window_r3d_enabled; }
  void TearDown() override {
    window_r3d_enabled = saved_;
    // The widescreen switch outlives a restart of the back end, so it would otherwise carry over
    // into the next test.
    gl_set_widescreen(0);
    GlTest::TearDown();
  }
  static void present(int x, int y, int w, int h, bool rgb24 = false) {
    gl_present(gl_test_window(), x, y, w, h, rgb24, true);
  }
  // The picture last swapped to the window, top row first, as 0xRRGGBB. Mesa's software
  // drawables keep the back buffer through a swap (the front of a hidden window reads black),
  // and take a new window size at the next frame, so a picture is presented twice.
  static std::vector<u32> shown(int w, int h) {
    std::vector<u32> bottom_up(static_cast<size_t>(w) * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bottom_up.data());
    glReadBuffer(GL_BACK);
    std::vector<u32> out(bottom_up.size());
    // OpenGL hands back the bottom row first, so row y comes from row h - 1 - y. The mask drops
    // the alpha byte, which the comparisons must not see.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[y * w + x] = bottom_up[(h - 1 - y) * w + x] & 0xFFFFFF;
    return out;
  }

 private:
  window_r3d_enabled_fn saved_ = nullptr;
};

TEST_F(Present, WidescreenMarginFollowsTheWindowShapeAndTheNativeRenderer) {
  struct Case {
    int w, h;
    bool widescreen, r3d;
    int margin;
  };
  // The 85 follows from the shape: at 1080 lines a 4:3 picture is 1440 wide, so each of the 512
  // pixels takes 2.8125 window pixels, and the 240 left over on each side hold 85 of them.
  // 1280x960 is 4:3 already and leaves nothing. The last two cases each lack one of the two
  // switches.
  const Case cases[] = {
      {1920, 1080, true, true, 85}, {1280, 960, true, true, 0}, {1920, 1080, true, false, 0}, {1920, 1080, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " widescreen " << c.widescreen << " r3d " << c.r3d);
    window_r3d_enabled = c.r3d ? r3d_on : r3d_off;
    gl_set_widescreen(c.widescreen);
    start(0, c.w, c.h);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(gl_test_window(), &dw, &dh);
    ASSERT_EQ(dw, c.w);
    ASSERT_EQ(dh, c.h);
    present(0, 0, 512, 240);
    EXPECT_EQ(gl_widescreen_margin(), c.margin);
    gl_prepare_area_surface(0, 0, 512, 240);
    gl_prepare_area_surface(0, 256, 320, 240);
    GpuClip wide{0, 0, 511, 239}, narrow{0, 256, 319, 495};
    // The clip passed in is widened in place: with a margin of 85, left goes from 0 to -85 and
    // right from 511 to 596.
    EXPECT_EQ(gl_clip_in_surface(wide), c.margin ? 1 : 0);
    EXPECT_EQ(wide.left, -c.margin);
    EXPECT_EQ(wide.right, 511 + c.margin);
    EXPECT_EQ(gl_clip_in_surface(narrow), 0) << "a 320 x 240 screen has no margins";
  }
}

TEST_F(Present, MarginsOfDrawablesOfEveryShapeIncludingNone) {
  window_r3d_enabled = r3d_on;
  gl_set_widescreen(1);
  start(0, 640, 480);
  struct Case {
    int w, h, margin;
  };
  // By its shape alone 4000x500 would have room for 1280 pixels a side (a 4:3 picture is 667 wide
  // there), so the 400 checks an upper limit. Shapes no wider than 4:3 and sizes with a zero give
  // no margin.
  const Case cases[] = {{1920, 1080, 85}, {1280, 960, 0}, {640, 480, 0}, {1000, 1000, 0},
                        {4000, 500, 400}, {1920, 0, 0}, {0, 1080, 0}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(gl_margin_for_drawable(c.w, c.h), c.margin) << c.w << "x" << c.h;
}

TEST_F(Present, FullScreenUntexturedShapesCoverTheMarginsAndTexturedOnesDoNot) {
  window_r3d_enabled = r3d_on;
  gl_set_widescreen(1);
  start(0, 1920, 1080);
  present(0, 0, 512, 240);
  gl_prepare_area_surface(0, 0, 512, 240);
  clip(0, 0, 511, 239);
  load_fill(640, 0, 256, 256, 0x001F);  // a red 15-bit texture page
  // A raw textured rectangle of 512 x 240. Its texture coordinates run past 255 and come round
  // again, so the uniform page paints the whole screen red.
  gp0({0xE1000000 | tpage(640, 0, 0, 2), 0x65808080, xy(0, 0), 0, 240 << 16 | 512});
  s32 w = 0, h = 0;
  u32* textured = gl_capture_rect(0, 0, 512, 240, &w, &h);
  ASSERT_NE(textured, nullptr);
  EXPECT_GT(w, 1900) << "the capture of an exact screen area takes its margins";
  // Column 2 of the middle row lies inside the left margin.
  EXPECT_EQ(textured[h / 2 * w + 2] & 0xFFFFFF, 0u) << "margin untouched by the textured rectangle";
  EXPECT_EQ(textured[h / 2 * w + w / 2] & 0xFFFFFF, 0xFF0000u);
  std::free(textured);
  gp0({0x6000FF00, xy(0, 0), 240 << 16 | 512});
  u32* flat = gl_capture_rect(0, 0, 512, 240, &w, &h);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat[h / 2 * w + 2] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(flat[h / 2 * w + w - 3] & 0xFFFFFF, 0x00FF00u);
  std::free(flat);
}

TEST_F(Present, SurfacesFollowTheWindowInFitModeOnly) {
  for (int scale : {0, 2}) {
    SCOPED_TRACE(scale);
    start(scale, 1024, 768);
    gl_prepare_area_surface(0, 0, 320, 240);
    present(0, 0, 320, 240);
    s32 sx, sy, sw, sh, gw, gh;
    ASSERT_TRUE(gl_surface_info(0, &sx, &sy, &sw, &sh, &gw, &gh));
    // 320x240 fits 1024x768 exactly at 3.2 times, so fit mode gives 1024; a fixed scale of 2 gives
    // 640 whatever the window.
    EXPECT_EQ(gw, scale ? 640 : 1024);
    gl_test_resize(800, 600);
    present(0, 0, 320, 240);
    ASSERT_TRUE(gl_surface_info(0, &sx, &sy, &sw, &sh, &gw, &gh));
    EXPECT_EQ(gw, scale ? 640 : 800);
    EXPECT_EQ(gh, scale ? 480 : 600);
  }
}

TEST_F(Present, AFifteenBitDisplayAtTwiceTheScaleIsShownPixelForPixel) {
  start(2, 640, 480);
  gl_prepare_area_surface(0, 0, 320, 240);
  std::vector<u16> checker(320 * 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) checker[y * 320 + x] = (x + y) % 2 ? 0x7FFF : 0x001F;
  load(0, 0, 320, 240, checker);
  gp0({0x6000FF00, xy(100, 50), 20 << 16 | 30});  // drawn on the GPU side, never read back
  present(0, 0, 320, 240);
  present(0, 0, 320, 240);
  const std::vector<u32> picture = shown(640, 480);
  int bad = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Each video memory pixel covers 2 x 2 window pixels: the rectangle from 100 to 129 across
      // is expected at window columns 200 to 259.
      const int px = x / 2, py = y / 2;
      const bool drawn = px >= 100 && px < 130 && py >= 50 && py < 70;
      const u32 want = drawn ? 0x00FF00 : (px + py) % 2 ? 0xFFFFFF : 0xFF0000;
      if (picture[y * 640 + x] != want && ++bad <= 5)
        ADD_FAILURE() << "window pixel " << x << "," << y << " is " << std::hex << picture[y * 640 + x];
    }
  EXPECT_EQ(bad, 0);
  // The rectangle exists only on the GPU side, so a count of zero shows that presenting takes it
  // from there and not through `Vram`.
  EXPECT_EQ(gl_counters().readbacks, 0);
}

TEST_F(Present, ATwentyFourBitDisplayIsConvertedOnTheCpuAndFittedToFourByThree) {
  start(0, 1024, 512);
  // 320 x 240 pixels of three bytes: the left half red, the right half blue.
  std::vector<u16> rows(480 * 240);
  // 320 pixels of 3 bytes are 960 bytes, or 480 halfwords, hence rows of 480 and a load 480 wide.
  for (int y = 0; y < 240; ++y) {
    u8* bytes = reinterpret_cast<u8*>(rows.data() + y * 480);
    for (int k = 0; k < 320; ++k) {
      bytes[3 * k] = k < 160 ? 255 : 0;
      bytes[3 * k + 1] = 0;
      bytes[3 * k + 2] = k < 160 ? 0 : 255;
    }
  }
  load(0, 0, 480, 240, rows);
  gpu_write_gp1(0x05000000);
  gpu_write_gp1(0x08000011);  // 320 wide, 24-bit
  gpu_write_gp1(0x03000000);
  present(0, 0, 320, 240, true);
  present(0, 0, 320, 240, true);
  const std::vector<u32> picture = shown(1024, 512);
  // 4:3 inside 1024 x 512: 683 x 512 from x = 170.
  EXPECT_EQ(picture[256 * 1024 + 100], 0u) << "black bar";
  // The picture spans columns 170 to 852 and changes colour near 511, so 300 falls in the red
  // half, 700 in the blue, and 100 and 900 outside.
  EXPECT_EQ(picture[256 * 1024 + 300], 0xFF0000u);
  EXPECT_EQ(picture[256 * 1024 + 700], 0x0000FFu);
  EXPECT_EQ(picture[256 * 1024 + 900], 0u) << "black bar";
}

TEST_F(Present, ADisabledDisplayShowsBlack) {
  start(1, 640, 480);
  // White goes into video memory first, so empty memory can't be the reason for a black window.
  load_fill(0, 0, 320, 240, 0x7FFF);
  gl_present(gl_test_window(), 0, 0, 320, 240, false, false);
  gl_present(gl_test_window(), 0, 0, 320, 240, false, false);
  const std::vector<u32> picture = shown(640, 480);
  EXPECT_EQ(picture[240 * 640 + 320], 0u);
}

}  // namespace
