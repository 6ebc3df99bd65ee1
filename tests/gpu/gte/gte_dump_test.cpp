// ZEPT_GPUDUMP: the GTE's depth and culling traces within the frame range. The range is read
// once per process, so this runs in its own test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gpu/gte/gte.h"
#include "runtime/core/frame_state.h"

namespace {

TEST(GteDump, TracesOnlyInsideTheFrameRange) {
  setenv("ZEPT_GPUDUMP", "5-6", 1);
  gte_reset();
  gte_mtc2(15, 0x00000000);
  gte_mtc2(15, 0x0000000A);
  gte_mtc2(15, 0x000A0000);
  gte_mtc2(17, 0xFFFF);
  gte_mtc2(18, 0xFFFF);
  gte_mtc2(19, 0xFFFF);
  gte_ctc2(29, 0x7FFF);

  frame_number = 4;
  EXPECT_FALSE(gte_dump_frame());
  testing::internal::CaptureStderr();
  gte_command(0x06);
  std::string outside = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outside, "");

  frame_number = 6;
  EXPECT_TRUE(gte_dump_frame());
  testing::internal::CaptureStderr();
  gte_command(0x06);
  gte_command(0x2D);
  std::string inside = testing::internal::GetCapturedStderr();
  EXPECT_EQ(inside,
            "nclip f6 (0,0)-(10,0)-(0,10) area=100\n"
            "avsz3 f6 sz=65535,65535,65535 zsf3=32767 raw=1572792 otz=65535 SAT\n");
  EXPECT_EQ(gte_mfc2(7), 0xFFFFu);

  frame_number = 7;
  EXPECT_FALSE(gte_dump_frame());
  unsetenv("ZEPT_GPUDUMP");
}

}  // namespace
