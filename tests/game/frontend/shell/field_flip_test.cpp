// The front end's wait for the next field: it returns on the other field from the one it saw
// last, and a clock that moves only while the game waits still lets it return.
#include <gtest/gtest.h>

#include "game/frontend/shell/shell.h"
#include "runtime/clock/vblank_clock.h"
#include "tests/game/frontend/frontend_test.h"

namespace {

class FieldFlip : public FrontEndTest {
 protected:
  void TearDown() override {
    unsetenv("ZEPT_DETERMINISTIC");
    vblank_clock_reset();
    FrontEndTest::TearDown();
  }
};

TEST_F(FieldFlip, EachWaitEndsOnTheOtherField) {
  setenv("ZEPT_DETERMINISTIC", "1", 1);
  vblank_clock_reset();
  for (s32 flag : {0, 1}) {
    for (int i = 0; i < 4; ++i) {
      GShellFieldFlag = flag;
      const u32 before = vblank_count();
      Shell_WaitFieldFlip();
      EXPECT_NE(GetODE(), u32(flag)) << flag << " " << i;
      EXPECT_EQ(GShellFieldFlag, flag ^ 1);
      EXPECT_GE(vblank_count() - before, 1u);
      EXPECT_LE(vblank_count() - before, 3u);
    }
  }
}

}  // namespace
