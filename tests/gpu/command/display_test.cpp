// The displayed area from the display registers, and its conversion to 32-bit pixels.
#include "tests/gpu/command/gpu_fixture.h"

namespace {

using Display = GpuTest;

TEST_F(Display, GeometryFromModeAndRanges) {
  struct Case {
    u32 mode, x1, x2, y1, y2;
    s32 width, height;
    bool interlaced, pal;
  } cases[] = {
      {0x24, 608, 3168, 16, 256, 256, 480, true, false},  // interlaced doubles the height
      {0x01, 608, 3168, 16, 256, 320, 240, false, false},
      {0x40, 0, 0, 16, 256, 368, 240, false, false},      // no range: the mode's width
      {0x40, 608, 3168, 16, 256, 364, 240, false, false}, // the range narrows 368
      {0x03, 608, 1888, 16, 256, 320, 240, false, false}, // 1280 / 4 + 2, rounded down to 4
      {0x00, 608, 3168, 20, 320, 256, 240, false, false}, // NTSC height over 256: 240
      {0x08, 608, 3168, 0, 0, 256, 256, false, true},     // PAL without a height: 256
      {0x08, 608, 3168, 10, 298, 256, 288, false, true},
  };
  // Each pass rewrites the mode and both ranges, so no case inherits them from the one before.
  for (const Case& c : cases) {
    gpu_write_gp1(0x08000000 | c.mode);
    // The width comes from x2 - x1 in video clocks, divided by the mode's clocks per pixel. 3168 -
    // 608 = 2560 gives 256 at 10 and 320 at 8; at 7 it gives 365, plus 2 is 367, rounded down to
    // 364.
    gpu_write_gp1(0x06000000 | c.x2 << 12 | c.x1);
    gpu_write_gp1(0x07000000 | c.y2 << 10 | c.y1);
    DisplayGeometry g;
    gpu_display_geometry(&g);
    EXPECT_EQ(g.width, c.width) << "mode " << c.mode;
    EXPECT_EQ(g.height, c.height) << "mode " << c.mode;
    EXPECT_EQ(g.interlaced, c.interlaced);
    EXPECT_EQ(g.pal, c.pal);
  }
}

TEST_F(Display, StartEnableAndDepth) {
  DisplayGeometry g;
  gpu_display_geometry(&g);
  EXPECT_FALSE(g.enabled);  // disabled after a reset
  // Bit 0 of this command is a disable flag, so a zero parameter turns the display on.
  gpu_write_gp1(0x03000000);
  gpu_write_gp1(0x05000000 | 240 << 10 | 320);
  gpu_write_gp1(0x08000010);
  // The geometry is a snapshot, so it has to be queried again after the register writes.
  gpu_display_geometry(&g);
  EXPECT_TRUE(g.enabled);
  EXPECT_TRUE(g.rgb24);
  EXPECT_EQ(g.x, 320);
  EXPECT_EQ(g.y, 240);
}

TEST_F(Display, FifteenBitPixelsWidenToEightBits) {
  gpu_write_gp1(0x05000000 | 10 << 10 | 1022);  // start near the right edge: columns wrap
  gpu_write_gp1(0x08000000);
  set_pixel(1022, 10, 0x7C1F);
  set_pixel(1023, 10, 0x0421);
  set_pixel(0, 10, 0x83E0);
  set_pixel(1022, 11, 0x0010);
  u32 out[4 * 2] = {};
  s32 w = 0, h = 0;
  // Rows in out are 4 pixels apart while at most 3 x 2 are converted, so the second row begins at
  // out[4].
  gpu_display_to_rgba(out, 4, 3, 2, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Red lands in bits 16-23 and alpha is 0xFF. Five bits widen by repeating their top bits: 31
  // becomes 0xFF, 1 becomes 0x08.
  EXPECT_EQ(out[0], 0xFFFF00FFu);
  EXPECT_EQ(out[1], 0xFF080808u);
  EXPECT_EQ(out[2], 0xFF00FF00u);  // the mask bit is not shown
  EXPECT_EQ(out[4], 0xFF840000u);  // red 16 -> 0x84
  EXPECT_EQ(out[3], 0u);           // beyond the clamped width: untouched
  // The last back-end call must be the read-back request, so that pixels the back end drew reach
  // video memory before the conversion reads them.
  const GpuCall& c = rec().calls.back();
  EXPECT_EQ(c.kind, GpuCall::BeforeStore);
  EXPECT_EQ(c.w, 3);
}

TEST_F(Display, TwentyFourBitPixelsReadThreeBytesFromTheStartByte) {
  gpu_write_gp1(0x05000000 | 1 << 10 | 1);  // start x 1: byte 2 of the row
  gpu_write_gp1(0x08000010);
  // Row 1 starts 1024 halfwords in; start x counts halfwords even in 24-bit mode.
  u8* row = reinterpret_cast<u8*>(gpu_vram() + 1024);
  const u8 bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  for (int i = 0; i < 6; ++i) row[2 + i] = bytes[i];
  u32 out[2] = {};
  s32 w = 0, h = 0;
  gpu_display_to_rgba(out, 2, 2, 1, &w, &h);
  EXPECT_EQ(out[0], 0xFF112233u);
  EXPECT_EQ(out[1], 0xFF445566u);
  // The read-back width is in halfwords: two pixels take 6 bytes, hence 3, with an odd byte count
  // rounded up.
  EXPECT_EQ(rec().calls.back().w, (2 * 3 + 1) / 2);
}

}  // namespace

#include "gpu/window/window_backend.h"

namespace {

TEST_F(Display, WindowReachesTheDisplayThroughItsHooks) {
  // The hooks are function pointers; ASSERT ends the test here instead of calling through a null
  // one.
  ASSERT_NE(window_gpu_display_geometry, nullptr);
  gpu_write_gp1(0x03000000);
  gpu_write_gp1(0x05000000 | 2 << 10 | 640);
  gpu_write_gp1(0x08000001);
  VideoDisplayArea area{};
  window_gpu_display_geometry(&area);
  EXPECT_EQ(area.x, 640);
  EXPECT_EQ(area.y, 2);
  EXPECT_EQ(area.width, 320);
  EXPECT_TRUE(area.enabled);
  EXPECT_FALSE(area.is_24bit);
  // Pointer equality: the window sees video memory itself, not a copy.
  EXPECT_EQ(window_gpu_vram_pixels(), gpu_vram());
  ASSERT_NE(window_gpu_toggle_field, nullptr);
  // The field is compared with its earlier value, so the test doesn't depend on which one is
  // current.
  const bool field = gpu_field();
  window_gpu_toggle_field();
  EXPECT_NE(gpu_field(), field);
  ASSERT_NE(window_gpu_reset, nullptr);
  ASSERT_NE(window_gpu_display_to_rgba, nullptr);
}

}  // namespace
