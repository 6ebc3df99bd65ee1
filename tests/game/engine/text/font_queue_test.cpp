// The sprite-font text queue: queued texts and numbers, the limits of the queue and of the
// number buffer, and the quadrilaterals drawn with the small sprite font.
#include <climits>

#include "tests/game/engine/text/text_test.h"

namespace {

using text_test::TextTest;

class FontQueue_ : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    Font_Reset();
  }
  static const FontQueueSlot& slot(u32 i) { return FontQueue[i]; }
  static std::string text_of(u32 i) { return psx_ptr<const char>(slot(i).text); }
  static u32 queued() { return (FontQueueEnd - psx_addr(&FontQueue[0])) / sizeof(FontQueueSlot); }

  // A "Fontsmll" animation whose frame f is 2 + f % 5 texels wide and 7 high.
  static void small_font(u32 count) {
    const u32 frames = text_test::kPrimsEnd - 0x3000, blocks = frames + 8 * 64;
    psx_ref<u32>(frames - 4) = count;
    for (u32 f = 0; f < 64; ++f) {
      TextureBlock& b = psx_ref<TextureBlock>(blocks + 16 * f);
      b = TextureBlock{};
      b.u0 = static_cast<u8>(8 * f), b.v0 = 10;
      b.u1 = static_cast<u8>(b.u0 + 2 + f % 5), b.v1 = 10;
      b.u2 = b.u0, b.v2 = 17;
      b.u3 = b.u1, b.v3 = 17;
      b.clut = 0x1234;
      b.tpage = 0x0005;
      SpriteFontFrame& s = psx_ref<SpriteFontFrame>(frames + 8 * f);
      s.width = static_cast<u8>(2 + f % 5);
      s.height = 7;
      s.block = blocks + 16 * f;
    }
    FontSmallFrames = frames;
  }
  static std::vector<const POLY_FT4*> quads() {
    std::vector<const POLY_FT4*> out;
    for (u32 p : packets_at(0)) out.insert(out.begin(), psx_ptr<const POLY_FT4>(p));
    return out;
  }
};

TEST_F(FontQueue_, NumbersAreWrittenInDecimal) {
  for (const auto& [n, text] : {std::pair{-205, "-205"}, std::pair{0, "0"}, std::pair{1000000000, "1000000000"},
                                std::pair{INT_MIN, "-2147483648"}, std::pair{7, "7"}, std::pair{100, "100"}}) {
    const u32 at = FontNumberNext;
    WriteNumber(n);
    EXPECT_STREQ(psx_ptr<const char>(at), text);
    EXPECT_EQ(FontNumberNext, at + std::strlen(text) + 1);
  }
}

TEST_F(FontQueue_, TextsAndNumbersAreQueuedUntilTheReset) {
  Font_Number(10, 20, -42, 1, 2, 3, 1);
  Font_String(30, 40, const_cast<char*>("FPS"), 200, 100, 50, 0);
  ASSERT_EQ(queued(), 2u);
  EXPECT_EQ(text_of(0), "-42");
  EXPECT_EQ(text_of(1), "FPS");
  EXPECT_EQ(slot(0).end, 0);
  EXPECT_EQ(slot(0).x, 10);
  EXPECT_EQ(slot(0).y, 20);
  EXPECT_EQ(slot(0).colour, 0x2C030201u);
  EXPECT_EQ(slot(0).enlarged, 1);
  EXPECT_EQ(slot(1).colour, 0x2C3264C8u);
  EXPECT_EQ(slot(2).end, 1);
  Font_Reset();
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(slot(0).end, 1);
  EXPECT_EQ(FontNumberNext, psx_addr(&FontNumbers[0]));
}

TEST_F(FontQueue_, TheQueueTakesNinetyNineTextsAndTheBufferWhatFits) {
  u8 table[128];
  std::memcpy(table, &FontSmallCharTable[0], sizeof table);
  for (int i = 0; i < 120; ++i) Font_String(0, 0, const_cast<char*>("X"), 1, 1, 1, 0);
  EXPECT_EQ(queued(), 99u);
  EXPECT_EQ(slot(99).end, 1);
  EXPECT_EQ(std::memcmp(table, &FontSmallCharTable[0], sizeof table), 0) << "the table behind the queue is intact";
  Font_Reset();
  // 512 bytes hold 42 numbers of 11 characters and their zeros, and a few short ones after.
  for (int i = 0; i < 60; ++i) Font_Number(0, 0, INT_MIN, 1, 1, 1, 0);
  EXPECT_EQ(queued(), 42u);
  EXPECT_LE(FontNumberNext, psx_addr(&FontNumbers[0]) + FONT_NUMBER_BYTES);
  EXPECT_EQ(text_of(41), "-2147483648");
}

TEST_F(FontQueue_, TextsAreDrawnWithTheSmallSpriteFont) {
  small_font(41);
  Font_String(100, 50, const_cast<char*>("A b-_"), 9, 8, 7, 0);
  Font_Display();
  const std::vector<const POLY_FT4*> q = quads();
  ASSERT_EQ(q.size(), 4u);
  // 'A' (frame 0, 2 wide: one more before it and after it), a space, 'b' (frame 1, 3 wide).
  EXPECT_EQ(q[0]->x0, 101);
  EXPECT_EQ(q[0]->x1, 103);
  EXPECT_EQ(q[0]->y0, 50);
  EXPECT_EQ(q[0]->y2, 57);
  EXPECT_EQ(q[1]->x0, 103 + 3 + 1 + 5 + 1);
  EXPECT_EQ(q[1]->x1 - q[1]->x0, 3);
  // '-' and '_' are both frame 30, two and five lines down.
  EXPECT_EQ(q[2]->y0, 52);
  EXPECT_EQ(q[3]->y0, 55);
  EXPECT_EQ(q[0]->code, 0x2C);
  EXPECT_EQ((std::vector<u8>{q[0]->r0, q[0]->g0, q[0]->b0}), (std::vector<u8>{9, 8, 7}));
  EXPECT_EQ(q[0]->clut, 0x1234);
  EXPECT_EQ(q[0]->tpage, 0x0005);
  // Enlarged: 55 / 32 of the size, one texel in.
  Font_Reset();
  std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
  Font_String(0, 0, const_cast<char*>("E"), 1, 1, 1, 1);  // frame 4: 6 wide
  Font_Display();
  ASSERT_EQ(quads().size(), 1u);
  EXPECT_EQ(quads()[0]->x1 - quads()[0]->x0, (6 * 55) >> 5);
  EXPECT_EQ(quads()[0]->y2 - quads()[0]->y0, (7 * 55) >> 5);
  EXPECT_EQ(quads()[0]->u1, 8 * 4 + 6 - 1);
}

TEST_F(FontQueue_, WhatCannotBeDrawnIsLeftOut) {
  Font_String(0, 0, const_cast<char*>("AB"), 1, 1, 1, 0);
  Font_Display();  // no "Fontsmll" animation
  EXPECT_TRUE(packets_at(0).empty());
  small_font(32);  // frames past 31 are not there: of the digits (31..40) only '0' is drawn
  Font_Reset();
  Font_String(0, 0, const_cast<char*>("A01"), 1, 1, 1, 0);
  Font_Display();
  EXPECT_EQ(quads().size(), 2u);
  // The primitive limit stops the pass.
  std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
  PrimLimit = PrimPtr + sizeof(POLY_FT4) + 10;
  Font_Reset();
  Font_String(0, 0, const_cast<char*>("AAA"), 1, 1, 1, 0);
  Font_String(0, 9, const_cast<char*>("AAA"), 1, 1, 1, 0);
  Font_Display();
  EXPECT_EQ(quads().size(), 1u);
}

}  // namespace
