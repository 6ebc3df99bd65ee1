// The screen flash and fade: levels per step, priorities, the fade's timing, and the quad.
#include "game/engine/flash/flash.h"

#include <vector>

#include "tests/game/engine/engine_test.h"

namespace {

// Drives the flash and fade state directly and checks both the numbers it holds and the packets it
// draws. A test starts from Flash_Reset, sets up a flash or a fade, and calls Flash_Update for
// each step that passes. The level on screen is read back out of primitive memory by drawn_red.
constexpr u32 kEntry = 1;

class Flash : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    level_display();
    Flash_Reset();
  }
  // The red level of the quadrilateral a draw puts at the head of the entry, or -1 for none.
  static int drawn_red() {
    const u32 before = PrimPtr;
    Flash_Display();
    if (PrimPtr == before) return -1;
    // The quadrilateral takes the first 24 bytes and the draw mode follows it, yet the list runs
    // the other way, so that the mode is in force when the quadrilateral is drawn.
    const u32* mode = psx_ptr<u32>(before + 24);
    EXPECT_EQ(CurDispBuf->ot[kEntry] & 0xFFFFFF, (before + 24) & 0xFFFFFF) << "the draw mode comes first";
    EXPECT_EQ(mode[1], 0xE1000620u);
    EXPECT_EQ(mode[0] & 0xFFFFFF, before & 0xFFFFFF) << "then the quadrilateral";
    const POLY_F4* quad = psx_ptr<POLY_F4>(before);
    EXPECT_EQ(quad->code, 0x2A);
    EXPECT_EQ(packet_words(quad), 5u);
    EXPECT_EQ(quad->x3, 512);
    EXPECT_EQ(quad->y3, 240);
    return quad->r0;
  }
};

TEST_F(Flash, DiesAwayOverItsStepsAndIsGoneAfterTheLast) {
  Flash_Screen(255, 0, 0, 10, 5, kEntry);
  std::vector<int> reds;
  for (int update = 0; update < 11; ++update) {
    reds.push_back(drawn_red());
    Flash_Update();
  }
  // Levels are 16.16 fixed point and lose 255 / 10 = 25.5 a step, so 229.5 is drawn as 229 and
  // 178.5 as 178.
  EXPECT_EQ(reds, (std::vector<int>{255, 229, 204, 178, 153, 127, 102, 76, 51, 25, -1}));
  EXPECT_EQ(FlashPriority, 0);
}

TEST_F(Flash, AFlashOfLowerPriorityIsIgnored) {
  Flash_Screen(0, 255, 0, 10, 5, kEntry);
  Flash_Screen(255, 0, 0, 20, 4, kEntry);
  EXPECT_EQ(FlashFrames, 10);
  EXPECT_EQ(FlashLevel[1], 255 << 16);
  // Equal priority is enough to take over, and the old flash's green goes with it.
  Flash_Screen(0, 0, 255, 20, 5, kEntry);
  EXPECT_EQ(FlashFrames, 20);
  EXPECT_EQ(FlashLevel[2], 255 << 16);
  EXPECT_EQ(FlashLevel[1], 0);
}

TEST_F(Flash, NoFrameCountStartsNothing) {
  // A negative count would run for 2^31 steps: ignored like 0.
  for (int frames : {0, -1, -100}) {
    Flash_Screen(255, 255, 255, frames, 9, kEntry);
    EXPECT_EQ(FlashFrames, 0);
    EXPECT_EQ(FlashPriority, 0);
  }
}

TEST_F(Flash, AFadeIsFinishedFromItsLastStep) {
  Flash_Fade(32, kEntry);
  EXPECT_EQ(FlashPriority, 255);
  for (int update = 1; update <= 32; ++update) {
    EXPECT_EQ(Flash_FadeFinished(), 0) << update;
    Flash_Update();
  }
  EXPECT_EQ(Flash_FadeFinished(), 1);
  // The steps must land exactly on 255 in fixed point.
  EXPECT_EQ(FlashLevel[0], 0xFF0000);
  EXPECT_EQ(FlashLevel[2], 0xFF0000);
  Flash_Update();
  EXPECT_EQ(Flash_FadeFinished(), 1);
}

TEST_F(Flash, AFadeOfNoFramesIsFinishedAtOnce) {
  for (int frames : {0, -5}) {
    Flash_Fade(frames, kEntry);
    Flash_Update();
    EXPECT_EQ(Flash_FadeFinished(), 1) << frames;
  }
}

TEST_F(Flash, AFlashUnderAFadeStaysDrawnAtTheFadesLevel) {
  Flash_Screen(255, 0, 0, 3, 5, kEntry);
  Flash_Fade(2, kEntry);
  Flash_Update();
  Flash_Update();
  EXPECT_EQ(FlashFrames, 3);
  EXPECT_EQ(drawn_red(), 255);
  Flash_Reset();
  EXPECT_EQ(drawn_red(), -1);
}

TEST_F(Flash, NoRoomLeftDrawsNothing) {
  Flash_Screen(255, 0, 0, 10, 5, 9000);  // an entry past the table: nothing is linked
  EXPECT_EQ(drawn_red(), -1);
  Flash_Screen(255, 0, 0, 10, 5, kEntry);
  // A draw needs 32 bytes, 24 for the quadrilateral and 8 for the draw mode; with 31 left neither
  // is written.
  PrimLimit = PrimPtr + 31;
  EXPECT_EQ(drawn_red(), -1);
  PrimLimit = PrimPtr + 32;
  EXPECT_EQ(drawn_red(), 255);
}

}  // namespace
