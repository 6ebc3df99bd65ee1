// A real OpenGL 3.3 core context in a hidden SDL window (under Xvfb: Mesa's llvmpipe), the back
// end started on it for each test, and the command processor driven through its ports.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "gpu/command/gpu.h"
#include "gpu/gl/gl_backend.h"

// The one window of the test process, made on first use and kept to the end; null when no
// OpenGL 3.3 core context can be had (the tests then fail with the reason).
SDL_Window* gl_test_window();
const char* gl_test_window_error();
void gl_test_resize(int width, int height);

class GlTest : public testing::Test {
 protected:
  void TearDown() override { gl_shutdown(); }
  // Starts the back end at this scale (0 = fit the window) with a clean video memory and an
  // open drawing area with no offset.
  void start(int scale, int window_w = 1024, int window_h = 512);

 public:
  static void gp0(std::initializer_list<u32> words) {
    for (u32 w : words) gpu_write_gp0(w);
  }
  static void open_clip() { gp0({0xE3000000, 0xE4000000 | 511 << 10 | 1023, 0xE5000000}); }
  static void clip(int x0, int y0, int x1, int y1) {
    gp0({0xE3000000u | static_cast<u32>(y0) << 10 | static_cast<u32>(x0),
         0xE4000000u | static_cast<u32>(y1) << 10 | static_cast<u32>(x1)});
  }
  // CPU to video memory load of w x h pixels.
  static void load(int x, int y, int w, int h, const std::vector<u16>& pixels);
  static void load_fill(int x, int y, int w, int h, u16 value);
  // Video memory to CPU store through the GP0 store command and GPUREAD.
  static std::vector<u16> store(int x, int y, int w, int h);
  // A GP0 position word.
  static u32 xy(int x, int y) { return (static_cast<u32>(y) & 0x7FF) << 16 | (static_cast<u32>(x) & 0x7FF); }
  // A GP0 texture-page attribute (as in E1's low bits): page x/64, page y/256, blend, depth.
  static u32 tpage(int px, int py, int abr, int depth) {
    return static_cast<u32>(px / 64 | (py / 256) << 4 | abr << 5 | depth << 7);
  }
  static u32 clut(int cx, int cy) { return static_cast<u32>(cx / 16 | cy << 6); }
};
