// The debug font prints to the log.
#include <string>

#include "tests/gpu/libgpu/libgpu_fixture.h"

namespace {

class DebugFont : public LibGpuTest {
 protected:
  void SetUp() override {
    LibGpuTest::SetUp();
    FntLoad(960, 256);
  }
  // No stream stays open with text in it for a later test's flush to print.
  void TearDown() override { FntLoad(960, 256); }
  static u32 fmt(const char* text) { return psx_addr(text); }
};

TEST_F(DebugFont, RepeatedTextIsPrintedOnce) {
  const int id = FntOpen(0, 0, 320, 200, 0, 512);
  EXPECT_EQ(id, 0);
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(FntPrint(id, "speed %d", 12), 8);
    FntFlush(id);
  }
  FntPrint(fmt("lap %d\n"), 2);  // without an id: the stream last opened
  FntFlush(-1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[fnt0] speed 12\n[fnt0] lap 2\n");
}

TEST_F(DebugFont, StreamsAreLimitedAndNeedOpening) {
  EXPECT_EQ(FntPrint(0, "closed"), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(FntOpen(0, 0, 1, 1, 0, 1), i);
  EXPECT_EQ(FntOpen(0, 0, 1, 1, 0, 1), -1);
  EXPECT_EQ(FntPrint(3, nullptr), 0);
  testing::internal::CaptureStderr();
  FntPrint(3, "three");
  FntFlush(3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[fnt3] three\n");
  FntLoad(0, 0);
  EXPECT_EQ(FntPrint(3, "gone"), 0);
  EXPECT_EQ(FntOpen(0, 0, 1, 1, 0, 1), 0);
}

TEST_F(DebugFont, TextIsCutAt1023CharactersAndTheLengthStaysInside) {
  const int id = FntOpen(0, 0, 320, 200, 0, 512);
  const std::string block(1000, 'a');
  EXPECT_EQ(FntPrint(id, "%s", block.c_str()), 1000);
  EXPECT_EQ(FntPrint(id, "%s", block.c_str()), 23);  // only what fits is counted
  EXPECT_EQ(FntPrint(id, "x"), 0);                   // full
  testing::internal::CaptureStderr();
  FntFlush(id);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[fnt0] " + std::string(1023, 'a') + "\n");
  EXPECT_EQ(FntPrint(id, "after"), 5);  // the flush emptied the stream
}

}  // namespace
