// Loads, copies and stores on the CPU copy of video memory, and the GPUREAD port.
#include "tests/gpu/command/gpu_fixture.h"

namespace {

using Transfers = GpuTest;

TEST_F(Transfers, OddLoadConsumesTwoWordsAndDropsTheLastHighHalf) {
  gp0({0xA0000000, 10 | 20 << 16, 3 | 1 << 16, 0x00020001, 0x7FFF0003});
  EXPECT_EQ(pixel(10, 20), 1);
  EXPECT_EQ(pixel(11, 20), 2);
  EXPECT_EQ(pixel(12, 20), 3);
  EXPECT_EQ(pixel(13, 20), 0);  // the dropped high half
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  // The next word starts a new command: a one-word environment word acts at once.
  gp0({0xE6000001});
  gp0({0xA0000000, 0, 1 | 1 << 16, 0x1234});
  EXPECT_EQ(pixel(0, 0), 0x9234);  // set-mask from the E6 just sent
  // The load told the back end before and after, on its rectangle.
  ASSERT_GE(rec().calls.size(), 2u);
  EXPECT_EQ(rec().calls[0].kind, GpuCall::BeforeLoad);
  EXPECT_EQ(rec().calls[1].kind, GpuCall::AfterWrite);
  EXPECT_EQ(rec().calls[1].x, 10);
  EXPECT_EQ(rec().calls[1].w, 3);
  EXPECT_EQ(rec().calls[1].h, 1);
}

TEST_F(Transfers, LoadWrapsAtTheRightAndBottomEdges) {
  // 4 x 2 at (1022, 511): columns 1022, 1023, 0, 1 of rows 511 and 0.
  gp0({0xA0000000, 1022 | 511u << 16, 4 | 2 << 16, 0x00020001, 0x00040003, 0x00060005, 0x00080007});
  EXPECT_EQ(pixel(1022, 511), 1);
  EXPECT_EQ(pixel(1023, 511), 2);
  EXPECT_EQ(pixel(0, 511), 3);
  EXPECT_EQ(pixel(1, 511), 4);
  EXPECT_EQ(pixel(1022, 0), 5);
  EXPECT_EQ(pixel(1, 0), 8);
}

TEST_F(Transfers, SizeWordsZeroMeanTheWholeWidthAndHeight) {
  // Width 0 means 1024 and height 0 means 512: the load stays pending for 512K halfwords.
  gp0({0xA0000000, 0, 0});
  EXPECT_STREQ(gpu_pending_transfer_text(), "VRAM load 0/524288 halfwords");
  gp0({0xFFFF7FFF});
  EXPECT_STREQ(gpu_pending_transfer_text(), "VRAM load 2/524288 halfwords");
  gpu_write_gp1(0x01000000);  // command reset ends the load
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  EXPECT_EQ(rec().calls.back().kind, GpuCall::AfterWrite);
  gp0({0x20000000, 0});
  EXPECT_STREQ(gpu_pending_transfer_text(), "command 20000000 has 2 of 4 words");
}

TEST_F(Transfers, MaskBitsOnLoadAndCopy) {
  set_pixel(1, 0, 0x8001);
  set_pixel(5, 5, 0x8000);
  gp0({0xE6000002});  // check mask
  gp0({0xA0000000, 0, 2 | 1 << 16, 0x00770066});
  EXPECT_EQ(pixel(0, 0), 0x0066);
  EXPECT_EQ(pixel(1, 0), 0x8001);  // protected
  set_pixel(4, 4, 0x0042);
  set_pixel(4, 5, 0x0043);
  gp0({0x80000000, 4 | 4 << 16, 5 | 5 << 16, 1 | 1 << 16});
  EXPECT_EQ(pixel(5, 5), 0x8000);  // protected from the copy too
  gp0({0xE6000001});  // set mask, no check
  gp0({0x80000000, 4 | 5 << 16, 5 | 5 << 16, 1 | 1 << 16});
  EXPECT_EQ(pixel(5, 5), 0x8043);
}

TEST_F(Transfers, OverlappingCopyWithinRowsUsesARowBufferTopToBottom) {
  for (int x = 0; x < 8; ++x) {
    set_pixel(x, 0, static_cast<u16>(x + 1));
    set_pixel(x, 1, static_cast<u16>(x + 11));
  }
  // Right by two in the same rows: a naive left-to-right copy would smear the first pixels.
  gp0({0x80000000, 0, 2, 6 | 2 << 16});
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(pixel(x + 2, 0), x + 1);
    EXPECT_EQ(pixel(x + 2, 1), x + 11);
  }
  // Down by one row: rows go top to bottom, so row 1 receives the already-copied row 0.
  gp0({0x80000000, 2, 2 | 1 << 16, 1 | 2 << 16});
  EXPECT_EQ(pixel(2, 1), 1);
  EXPECT_EQ(pixel(2, 2), 1);
  // Coherence order: the source is read back, the destination prepared, then marked written.
  const auto& c = rec().calls;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[3].kind, GpuCall::BeforeStore);
  EXPECT_EQ(c[4].kind, GpuCall::BeforeLoad);
  EXPECT_EQ(c[5].kind, GpuCall::AfterWrite);
  EXPECT_EQ(c[5].y, 1);
  EXPECT_EQ(c[5].h, 2);
}

TEST_F(Transfers, CopyWrapsAtTheEdges) {
  set_pixel(1023, 511, 0x1111);
  set_pixel(0, 511, 0x2222);
  set_pixel(1023, 0, 0x3333);
  gp0({0x80000000, 1023 | 511u << 16, 100 | 100 << 16, 2 | 2 << 16});
  EXPECT_EQ(pixel(100, 100), 0x1111);
  EXPECT_EQ(pixel(101, 100), 0x2222);
  EXPECT_EQ(pixel(100, 101), 0x3333);
}

TEST_F(Transfers, StoreReadsPixelsInPairsThenKeepsTheLatch) {
  set_pixel(1023, 7, 0x0A0A);
  set_pixel(0, 7, 0x0B0B);
  set_pixel(1, 7, 0x0C0C);
  gp0({0xC0000000, 1023 | 7 << 16, 3 | 1 << 16});
  EXPECT_EQ(rec().calls.back().kind, GpuCall::BeforeStore);
  EXPECT_EQ(gpu_read_gpuread(), 0x0B0B0A0Au);
  EXPECT_EQ(gpu_read_gpuread(), 0x00000C0Cu);  // odd count: the high half is empty
  EXPECT_EQ(gpu_read_gpuread(), 0x00000C0Cu);  // past the end: the latch
}

TEST_F(Transfers, InformationRequestsPutRegistersIntoTheLatch) {
  gp0({0xE4000000 | 200 << 10 | 300, 0xE2012345});
  gpu_write_gp1(0x10000004);
  EXPECT_EQ(gpu_read_gpuread(), (200u << 10) | 300u);
  gpu_write_gp1(0x10000002);
  EXPECT_EQ(gpu_read_gpuread(), 0x12345u);
  gpu_write_gp1(0x10000007);
  EXPECT_EQ(gpu_read_gpuread(), 2u);
  gpu_write_gp1(0x10000006);  // no effect
  EXPECT_EQ(gpu_read_gpuread(), 2u);
}

TEST_F(Transfers, ResetZeroesVramAndTellsTheBackEnd) {
  set_pixel(3, 3, 0x7FFF);
  gpu_reset();
  EXPECT_EQ(pixel(3, 3), 0);
  const GpuCall& c = rec().calls.back();
  EXPECT_EQ(c.kind, GpuCall::AfterWrite);
  EXPECT_EQ(c.w, 1024);
  EXPECT_EQ(c.h, 512);
}

}  // namespace
