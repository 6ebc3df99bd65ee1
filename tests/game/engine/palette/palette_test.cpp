// Palettes: the CLUT areas, the transparency key, rows given out and back, and the limit.
#include <gtest/gtest.h>

#include <vector>

#include "game/engine/palette/palette.h"
#include "tests/support/streaming_fixture.h"

namespace {

class Palettes : public streaming_test::StreamingTest {
 protected:
  std::vector<u16> row_in_vram(const tag_S_Pal* p, u32 n) {
    std::vector<u16> out;
    // The flag picks the area and the palette's row is added to its top line, so a palette is one
    // line of video memory with one word per colour.
    s32 x = (p->flags & pal_16) ? Pal16X : Pal256X, y = ((p->flags & pal_16) ? Pal16Y : Pal256Y) + p->row;
    for (u32 i = 0; i < n; ++i) out.push_back(vram(x + s32(i), y));
    return out;
  }
};

TEST_F(Palettes, InitReservesTheTwoAreasAndRowZeroOfTheLargeOne) {
  // The 256-colour area first, then the 16-colour one, both through the packer as reserved.
  EXPECT_EQ(Pal256X, 512);
  EXPECT_EQ(Pal256Y, 0);
  EXPECT_EQ(Pal16X, 768);
  EXPECT_EQ(Pal16Y, 0);
  EXPECT_EQ(psx_ptr<TSPack>(PackUsedList)->owner, 0xff);
  // The call also takes the row it returns; the first is 1 because row 0 is kept back.
  EXPECT_EQ(GetFree256Slot(), 1);
  EXPECT_EQ(GetFree16Slot(), 0);
  // The word holds y from bit 6 up and x / 16 below it: with the area at (512, 0), row 3 is 3 * 64
  // + 32 = 224, which gives 3 back.
  EXPECT_EQ(Get256SlotNumber(u16((Pal256Y + 3) << 6 | ((Pal256X >> 4) & 63))), 3);
  EXPECT_EQ(Get256SlotNumber(0xFFFF), 75);
}

TEST_F(Palettes, TheKeyMakesItsColourTransparentAndWhatFollowsOpaque) {
  std::vector<u16> colours(16, 0x1234);
  colours[0] = 0x0000;
  colours[1] = 0x7C1F;
  colours[2] = 0x001F;
  std::vector<u16> expected = psx_region::keyed_colours(colours);
  EXPECT_EQ(expected[0], 0x8000);
  EXPECT_EQ(expected[1], 0x0000);
  EXPECT_EQ(expected[2], 0x801F);
  tag_S_Pal* p = Pal_LoadPalette(0xABCD, colours.data(), pal_16);
  EXPECT_EQ(row_in_vram(p, 16), expected);
  EXPECT_EQ(colours, expected);  // keyed in place
  EXPECT_EQ(p->in_vram, 1);
  EXPECT_EQ(p->clut, u16(Pal16Y << 6 | (Pal16X >> 4)));

  std::vector<u16> plain = psx_region::gradient_palette(1, 256).colours;
  // Loading rewrites the caller's colours in place, so the originals are copied first to compare
  // against.
  std::vector<u16> raw = plain;
  tag_S_Pal* q = Pal_LoadPalette(0x5555, plain.data(), pal_256);
  for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(row_in_vram(q, 256)[i], raw[i] | 0x8000) << i;
  EXPECT_EQ(q->row, 1);
  EXPECT_EQ(Pal_FindPaletteEntry(0xABCD), p);
}

TEST_F(Palettes, UnusedPalettesGiveTheirRowsBack) {
  std::vector<u16> colours(16, 0x1111);
  tag_S_Pal* a = Pal_LoadPalette(1, colours.data(), pal_16);
  tag_S_Pal* b = Pal_LoadPalette(2, colours.data(), pal_16);
  // Only b is marked as used, so the clean-up drops a, and its row 0 is free for the next palette.
  b->usage = 1;
  EXPECT_EQ(a->row, 0);
  EXPECT_EQ(b->row, 1);
  Pal_RemoveUnusedPalettes();
  EXPECT_EQ(Pal_FindPaletteEntry(1), nullptr);
  EXPECT_EQ(Pal_FindPaletteEntry(2), b);
  EXPECT_EQ(Pal_LoadPalette(3, colours.data(), pal_16)->row, 0);
}

TEST_F(Palettes, AllRowsTakenIsFatalNamingTheLimit) {
  // The block runs in a child process, so the rows it takes and the variable it sets do not reach
  // this test. Rows 1 to 74 go out first and the 75th call ends the process.
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        for (int i = 0; i < 75; ++i) GetFree256Slot();
      },
      testing::ExitedWithCode(1), "all 74 rows of 256-colour palettes are taken");
  Pal_Init();
  // These 256 calls must all succeed here; the one in the child process is the 257th.
  for (int i = 0; i < 256; ++i) GetFree16Slot();
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        GetFree16Slot();
      },
      testing::ExitedWithCode(1), "all 256 rows of 16-colour palettes are taken");
}

}  // namespace
