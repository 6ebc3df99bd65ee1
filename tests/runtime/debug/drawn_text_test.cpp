// The texts of the last finished frame: a frame ends when drawing moves to the other buffer or
// starts again at the front of the same one, an empty frame shows nothing, and nothing is kept
// unless recording is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/debug/drawn_text.h"

namespace {

using Texts = std::vector<std::string>;
constexpr u32 kBufferA = 0x800f0000, kBufferB = 0x800f8000;

struct DrawnText : ::testing::Test {
  void SetUp() override {
    drawn_text_forget();
    drawn_text_recording = true;
  }
  void TearDown() override {
    drawn_text_recording = false;
    drawn_text_forget();
  }
};

TEST_F(DrawnText, AFrameIsFinishedWhenDrawingMovesOrStartsAgain) {
  drawn_text_note(kBufferA, 0x80100000, "SCORE");
  drawn_text_note(kBufferA, 0x80100100, "0:59");
  EXPECT_EQ(drawn_text_last_frame(kBufferA), Texts{}) << "the frame is still being built";
  EXPECT_EQ(drawn_text_last_frame(kBufferB), (Texts{"SCORE", "0:59"}));
  // The next frame in B; the same texts again are kept twice, as drawn twice.
  drawn_text_note(kBufferB, 0x80180000, "P1");
  drawn_text_note(kBufferB, 0x80180000, "P1");
  EXPECT_EQ(drawn_text_last_frame(kBufferB), (Texts{"SCORE", "0:59"}));
  // B drawn again from the front of its primitives, without a swap.
  drawn_text_note(kBufferB, 0x80180000 - 0x40, "loading...");
  EXPECT_EQ(drawn_text_last_frame(kBufferB), (Texts{"P1", "P1"}));
  // A frame that draws no text finishes empty.
  EXPECT_EQ(drawn_text_last_frame(kBufferA), Texts{"loading..."});
  EXPECT_EQ(drawn_text_last_frame(kBufferB), Texts{});
}

TEST_F(DrawnText, LongTextsAreCutAndNothingIsKeptWhenNotRecording) {
  const std::string long_text(DRAWN_TEXT_MAX + 40, 'x');
  drawn_text_note(kBufferA, 0x80100000, long_text.c_str());
  EXPECT_EQ(drawn_text_last_frame(kBufferB), Texts{long_text.substr(0, DRAWN_TEXT_MAX)});
  drawn_text_recording = false;
  drawn_text_note(kBufferB, 0x80100000, "unseen");
  EXPECT_EQ(drawn_text_last_frame(kBufferA), Texts{});
}

}  // namespace
