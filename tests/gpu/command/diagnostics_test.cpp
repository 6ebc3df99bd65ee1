// The diagnostics switches: each is read at its first use, so every test starts afresh.
#include <cstdlib>
#include <string>

#include "runtime/core/frame_state.h"
#include "tests/gpu/command/gpu_fixture.h"

namespace {

// A switch's value is kept after its first use, so each test calls setenv before it sends any
// command. Standard error is captured before the commands whose output is compared.
class Diagnostics : public GpuTest {
 protected:
  void TearDown() override {
    for (const char* name : {"ZEPT_GPUTRACE", "ZEPT_GPUDUMP", "ZEPT_GPUSTATS", "ZEPT_GPUBT", "ZEPT_GLSTATS",
                             "ZEPT_DBG_NOSEMI", "ZEPT_DBG_NOCLIP"})
      unsetenv(name);
    // Forgets the values already read. Unsetting the variables alone would leave a switch on for
    // the next test.
    gpu_diagnostics_reset();
    frame_number = 0;
  }
  static void triangle(s32 x, s32 y) {
    // Sends a flat triangle (x, y), (x + 1, y), (x, y + 1), with y in the upper half of each word.
    // Coordinates must not be negative, as the sign bits of x would run into y.
    gp0({0x20000000, static_cast<u32>(x) | static_cast<u32>(y) << 16, static_cast<u32>(x + 1) | static_cast<u32>(y) << 16,
         static_cast<u32>(x) | static_cast<u32>(y + 1) << 16});
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(Diagnostics, TraceLogsChangedEnvironmentWordsAndTransfersFromItsFrame) {
  setenv("ZEPT_GPUTRACE", "5", 1);
  frame_number = 4;
  testing::internal::CaptureStderr();
  gp0({0xE1000001});  // before frame 5: silent
  frame_number = 5;
  // The first word equals the one sent in frame 4 but is still logged, because nothing was logged
  // then; its repeat is dropped.
  gp0({0xE1000001, 0xE1000001, 0xE1000002, 0xE6000000});
  gp0({0x02000000, 0x00100020, 0x00080010});
  // A load of 1 by 1 pixel: three header words and one data word, which must be sent to finish the
  // transfer and does not appear in the log.
  gp0({0xA0000000, 0, 1 | 1 << 16, 0});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "gpu f5: E1 000001\n"
            "gpu f5: E1 000002\n"
            "gpu f5: E6 000000\n"
            "gpu f5: fill 02000000 00100020 00080010\n"
            "gpu f5: load a0000000 00000000 00010001\n");
}

TEST_F(Diagnostics, PixelDataExecutedAsACommandDumpsTheHistoryOnce) {
  // Frame 1000 is never reached, so the ordinary trace stays silent while the history is still
  // kept.
  setenv("ZEPT_GPUTRACE", "1000", 1);
  testing::internal::CaptureStderr();
  // 70 words and the 4 of the first copy make 74. The last 64 leave out the first ten, 0 to 9, so
  // the dump begins at e000000a.
  for (u32 i = 0; i < 70; ++i) gp0({0xE0000000 | i});
  gp0({0x80008000, 0, 0, 0});
  // The same words again must not cause a second dump.
  gp0({0x80008000, 0, 0, 0});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "*** pixel data executed as a GPU command"), 1u);
  // The last 64 words, oldest first, eight to a line, up to the copy's last word.
  EXPECT_NE(log.find("\ne000000a e000000b e000000c"), std::string::npos) << log;
  EXPECT_NE(log.find("e0000045 80008000 00000000 00000000 00000000\n"), std::string::npos);
  EXPECT_EQ(log.find("e0000009"), std::string::npos);
}

TEST_F(Diagnostics, StatsReportEachFrameAtTheFirstPolygonOfTheNext) {
  // An empty value is enough to turn this switch on.
  setenv("ZEPT_GPUSTATS", "", 1);
  open_clip();
  gp0({0xE4000000 | 100 << 10 | 100});
  testing::internal::CaptureStderr();
  frame_number = 7;
  triangle(10, 20);
  triangle(200, 300);  // outside the drawing area
  // 0x7FF is -1 as an 11-bit signed coordinate, so x runs from -1 to 1023, a width of 1024. The
  // triangle is rejected but still counts as a polygon and widens the reported x range.
  gp0({0x20000000, 0, 1023, 0x7FF});  // 1024 wide: rejected
  frame_number = 8;
  // The first polygon of frame 8 prints the report for frame 7. The oversized one after it belongs
  // to frame 8, so frame 7 still shows one rejection.
  triangle(0, 0);
  gp0({0x20000000, 0, 1023, 0x7FF});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("gpu f7: 3 polygons (1 outside the drawing area), x -1..1023 y 0..301, area 0,0-100,100 ofs 0,0\n"),
            std::string::npos);
  EXPECT_NE(log.find("  too-big tri (0,0)-(1023,0)-(-1,0)\n"), std::string::npos);
  EXPECT_NE(log.find("gpu f7: 1 oversized triangles rejected\n"), std::string::npos);
  EXPECT_EQ(log.find("gpu f8:"), std::string::npos);  // frame 8 is reported when frame 9 draws
}

TEST_F(Diagnostics, BacktraceOnceAtTheFirstPolygonInTheBox) {
  // The frame comes first, then the box as left, top, right, bottom.
  setenv("ZEPT_GPUBT", "3,50,50,60,60", 1);
  testing::internal::CaptureStderr();
  frame_number = 2;
  triangle(55, 55);  // wrong frame
  frame_number = 3;
  triangle(0, 0);    // outside the box
  triangle(59, 55);  // vertex 1 is at x = 60: vertex 0 already hits
  // Also inside the box, but the hit has already been reported.
  triangle(55, 55);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "GPUBT hit"), 1u);
  EXPECT_NE(log.find("*** GPUBT hit: v0=(59,55) f3\n"), std::string::npos);
}

TEST_F(Diagnostics, DumpRangeLogsEnvironmentAndPolygons) {
  setenv("ZEPT_GPUDUMP", "3-4", 1);
  testing::internal::CaptureStderr();
  frame_number = 2;
  gp0({0xE3000000 | 1 << 10 | 2});
  EXPECT_FALSE(gpu_dump_frame());
  frame_number = 4;
  EXPECT_TRUE(gpu_dump_frame());
  // Clip words hold x in the low ten bits and y from bit 10: 1 << 10 | 2 is left 2, top 1.
  gp0({0xE3000000 | 1 << 10 | 2, 0xE5000000 | 3});
  // 0x2A is a semi-transparent flat quad. The logged corners include the offset of 3 just set, so
  // x = 0 and 1 appear as 3 and 4; the fourth corner appears only as +quad.
  gp0({0x2A010203, 0, 1, 2 << 16, 3});
  gpu_write_gp1(0x05000000 | 8 << 10 | 16);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "env f4 E3 clip_l=2 clip_t=1\n"
            "env f4 E5 ofs_x=3 ofs_y=0\n"
            "poly f4 quad=1 tex=0 semi=1 abr=0 raw=0 v0=(3,0,rgb030201) v1=(4,0,rgb030201) v2=(3,2,rgb030201) +quad\n"
            "env f4 GP1(05) disp_x=16 disp_y=8\n");
}

TEST_F(Diagnostics, DebugSwitchesDropSemiTransparencyAndClipping) {
  setenv("ZEPT_DBG_NOSEMI", "1", 1);
  setenv("ZEPT_DBG_NOCLIP", "", 1);
  gp0({0xE3000000 | 10 << 10 | 10, 0xE4000000 | 20 << 10 | 20});
  // The triangle at the origin lies outside the clip area of 10 to 20 and asks for
  // semi-transparency, yet it must be drawn opaque with the whole 1024 by 512 area open.
  gp0({0x22000000, 0, 1, 1 << 16});
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0].state.semi);
  EXPECT_EQ(d[0].state.clip.left, 0);
  EXPECT_EQ(d[0].state.clip.right, 1023);
  EXPECT_EQ(d[0].state.clip.bottom, 511);
}

TEST_F(Diagnostics, PreciseVertexCountsEverySixtyFrames) {
  setenv("ZEPT_GLSTATS", "1", 1);
  testing::internal::CaptureStderr();
  frame_number = 59;
  triangle(0, 0);
  // The first polygon of frame 60 prints the count before adding itself, so the report shows only
  // the one from frame 59. The next, at frame 120, covers two from frame 60 and one from frame
  // 119.
  frame_number = 60;
  triangle(0, 0);
  triangle(0, 0);
  frame_number = 119;
  triangle(0, 0);
  frame_number = 120;
  triangle(0, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[gl] precise vertices: 0 polygons, 1 without\n"
            "[gl] precise vertices: 0 polygons, 3 without\n");
}

}  // namespace
