// When the batch is flushed, and what a primitive that samples freshly drawn pixels sees.
#include "gpu/gl/gl_internal.h"
#include "tests/gpu/gl/gl_fixture.h"

namespace {

// Sends GP0 command words and checks when collected primitives are drawn, by counting flushes and
// by reading pixels back from video memory. Primitives gather in one batch until a state change
// forces it out, so each expected count is the number of batches a command list splits into. The
// other tests cover sampling pixels the batch has just drawn and the colour a fill leaves.
class Batching : public GlTest {
 protected:
  void SetUp() override { start(1); }
};

TEST_F(Batching, OnlyAChangeOfClipTargetTextureOrSubtractiveModeFlushes) {
  struct Case {
    const char* what;
    std::vector<u32> words;
    int flushes;
  };
  const Case cases[] = {
      {"same clip, different additive blend modes",
       {0xE1000000 | tpage(0, 0, 0, 0), 0x62FFFFFF, xy(0, 0), 8 << 16 | 8, 0xE1000000 | tpage(0, 0, 1, 0), 0x62FFFFFF,
        xy(20, 0), 8 << 16 | 8, 0x60FFFFFF, xy(40, 0), 8 << 16 | 8},
       1},
      {"two clip rectangles",
       {0x60FFFFFF, xy(0, 0), 8 << 16 | 8, 0xE3000000, 0xE4000000 | 200 << 10 | 200, 0x60FFFFFF, xy(20, 0), 8 << 16 | 8},
       2},
      {"a subtractive primitive between additive ones",
       {0xE1000000 | tpage(0, 0, 1, 0), 0x62FFFFFF, xy(0, 0), 8 << 16 | 8, 0xE1000000 | tpage(0, 0, 2, 0), 0x62FFFFFF,
        xy(20, 0), 8 << 16 | 8, 0xE1000000 | tpage(0, 0, 1, 0), 0x62FFFFFF, xy(40, 0), 8 << 16 | 8},
       3},
      {"opaque primitives in blend mode 2 are not subtractive",
       {0xE1000000 | tpage(0, 0, 2, 0), 0x60FFFFFF, xy(0, 0), 8 << 16 | 8, 0xE1000000 | tpage(0, 0, 0, 0), 0x60FFFFFF,
        xy(20, 0), 8 << 16 | 8},
       1},
      {"a primitive wholly outside the clip is dropped",
       {0xE3000000, 0xE4000000 | 100 << 10 | 100, 0x60FFFFFF, xy(300, 300), 8 << 16 | 8},
       0},
  };
  for (const Case& c : cases) {
    // A fresh start per case keeps the clip and blend mode of one list out of the next. The
    // counter is cleared afterwards, so flushes made while starting are not counted.
    start(1);
    gl_counters().flushes = 0;
    for (u32 w : c.words) gpu_write_gp0(w);
    // Pushes out the last batch, so a list that never splits counts 1 and one whose only primitive
    // was dropped counts 0.
    gl_flush();
    EXPECT_EQ(gl_counters().flushes, c.flushes) << c.what;
  }
}

TEST_F(Batching, ATexturePageDrawnByTheBatchIsReadBackBeforeItIsSampled) {
  // Draw into the texture page at 640,0, then sample it in the same run of primitives.
  gp0({0x6000FF00, xy(640, 0), 16 << 16 | 16});  // green
  gp0({0xE1000000 | tpage(640, 0, 0, 2)});
  gp0({0x65808080, xy(10, 10), 0 << 16 | 0 << 8 | 0, 8 << 16 | 8});
  EXPECT_GE(gl_counters().readbacks, 1);
  const std::vector<u16> got = store(10, 10, 8, 8);
  // The sprite is drawn raw, so the green must arrive unchanged.
  for (u16 p : got) ASSERT_EQ(p, 31 << 5);
}

TEST_F(Batching, FillsTakeFiveBitsOfTheColourAndClearTheMaskBit) {
  // Setting the mask bit makes the white 0xFFFF, so a fill that kept the bit would show in got[0].
  gp0({0xE6000001, 0x60FFFFFF, xy(0, 0), 32 << 16 | 32});
  gp0({0x02ABCDEF, xy(0, 0), 16 << 16 | 16});
  const std::vector<u16> got = store(0, 0, 32, 1);
  EXPECT_EQ(got[0], (0xEF >> 3) | (0xCD >> 3) << 5 | (0xAB >> 3) << 10);
  EXPECT_EQ(got[20], 0xFFFF) << "beyond the fill the masked white stays";
}

}  // namespace
