// Transfers between PS1 memory and video memory, and the sizes that game data may get wrong.
#include "tests/gpu/libgpu/libgpu_fixture.h"

namespace {

using Images = LibGpuTest;

TEST_F(Images, LoadThenStoreRoundTripsAnOddSizedRectangle) {
  u16* src = work<u16>(0);
  for (int i = 0; i < 15; ++i) src[i] = static_cast<u16>(0x100 + i);
  const RECT r{1021, 510, 5, 3};  // wraps at both edges
  EXPECT_EQ(LoadImage(&r, work(0)), 0);
  EXPECT_EQ(pixel(1021, 510), 0x100);
  EXPECT_EQ(pixel(1, 510), 0x104);
  EXPECT_EQ(pixel(1, 0), 0x10E);
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  u16* dst = work<u16>(0x100);
  dst[15] = 0xBEEF;
  EXPECT_EQ(StoreImage(&r, work(0x100)), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(dst[i], 0x100 + i) << i;
  EXPECT_EQ(dst[15], 0);  // the high half of the last word: no pixel
  EXPECT_EQ(dst[16], 0);  // nothing written past the transfer
}

TEST_F(Images, InvalidRectanglesDoNothing) {
  const RECT empty{0, 0, 0, 4}, negative{0, 0, 4, -1}, fine{0, 0, 1, 1};
  LoadImage(nullptr, work(0));
  LoadImage(&empty, work(0));
  LoadImage(&negative, work(0));
  LoadImage(&fine, nullptr);
  StoreImage(&negative, work(0));
  ClearImage(&empty, 1, 2, 3);
  EXPECT_TRUE(rec().calls.empty());
}

TEST_F(Images, TexturePagesAndPalettes) {
  EXPECT_EQ(LoadTPage(work(0), 0, 1, 640, 256, 256, 4), GetTPage(0, 1, 640, 256));
  ASSERT_GE(rec().calls.size(), 2u);
  EXPECT_EQ(rec().calls[0].kind, GpuCall::BeforeLoad);
  EXPECT_EQ(rec().calls[0].w, 64);  // 256 4-bit texels are 64 halfwords
  EXPECT_EQ(rec().calls[0].h, 4);
  rec().calls.clear();
  LoadTPage(work(0), 1, 0, 0, 0, 255, 1);
  EXPECT_EQ(rec().calls[0].w, 127);
  rec().calls.clear();
  EXPECT_EQ(LoadClut2(work(0), 32, 480), GetClut(32, 480));
  EXPECT_EQ(rec().calls[0].w, 16);
  EXPECT_EQ(rec().calls[0].y, 480);
}

TEST_F(Images, ClearImageIsClippedToVideoMemory) {
  const RECT r{1000, -10, 100, 30};
  ClearImage(&r, 0x11, 0x22, 0x133);
  ASSERT_EQ(rec().calls.size(), 1u);
  const GpuCall& f = rec().calls[0];
  EXPECT_EQ(f.kind, GpuCall::Fill);
  EXPECT_EQ(f.x, 1000);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.w, 24);
  EXPECT_EQ(f.h, 20);
  EXPECT_EQ(f.colour, 0x332211u);
  // Video memory holds the clipped fill, drawn or not.
  const u16 filled = 0x11 >> 3 | (0x22 >> 3) << 5 | (0x33 >> 3) << 10;
  EXPECT_EQ(pixel(1000, 0), filled);
  EXPECT_EQ(pixel(1023, 19), filled);
  EXPECT_EQ(pixel(999, 0), 0);
  EXPECT_EQ(pixel(1000, 20), 0);
  EXPECT_EQ(pixel(0, 0), 0) << "nothing wraps";
}

TEST_F(Images, LoadWhileATransferIsPendingSaysSoAndGoesAhead) {
  gpu_write_gp0(0x30000000);  // a shaded triangle still waiting for its words
  const RECT r{0, 0, 2, 1};
  *work(0) = 0x00020001;
  testing::internal::CaptureStderr();
  LoadImage(&r, work(0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "LoadImage(0,0 2x1): GPU busy: command 30000000 has 1 of 6 words\n");
  // As on the console, the unfinished command takes the next words it receives.
  EXPECT_EQ(rec().count(GpuCall::Triangle), 1u);
}

// The sizes come from game data. A transfer the GPU cannot take whole would leave words behind
// that it then decodes as commands, and a transfer running past the end of RAM would read or
// write outside the game's memory; both are cut to what fits.
TEST_F(Images, OversizedTransfersAreCutToWhatFits) {
  testing::internal::CaptureStderr();
  // Wider than video memory: refused (the GPU would take width 1 and decode the rest).
  const RECT wide{0, 0, 1025, 1};
  for (u32 i = 0; i < 600; ++i) work(0)[i] = 0xE1000000 | i;
  LoadImage(&wide, work(0));
  EXPECT_EQ(pixel(0, 0), 0);
  // Taller than video memory: the first 512 rows.
  const RECT tall{0, 0, 2, 513};
  for (u32 i = 0; i < 513; ++i) work(0)[i] = 0x00010001 + i;
  LoadImage(&tall, work(0));
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  EXPECT_EQ(pixel(0, 511), 0x0001 + 511);
  EXPECT_EQ(pixel(0, 0), 0x0001);  // row 512 did not wrap over row 0
  // Data that runs past the end of RAM: only the rows that are there.
  const u32 near_end = psx_ram_end - 8;  // two words: four pixels
  psx_ref<u32>(near_end) = 0x00220011;
  psx_ref<u32>(near_end + 4) = 0x00440033;
  const RECT rows{100, 100, 3, 4};
  LoadImage(&rows, psx_ptr<u32>(near_end));
  EXPECT_EQ(pixel(100, 100), 0x11);
  EXPECT_EQ(pixel(102, 100), 0x33);
  EXPECT_EQ(pixel(100, 101), 0);
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  // A store into the end of RAM writes only what fits.
  StoreImage(&rows, psx_ptr<u32>(near_end));
  EXPECT_EQ(psx_ref<u32>(near_end), 0x00220011u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[libgpu] LoadImage(0,0 1025x1): 0 rows fit"), std::string::npos);
  EXPECT_NE(log.find("[libgpu] LoadImage(100,100 3x4): 1 rows fit"), std::string::npos);
  // Nothing that followed the cut transfers was drawn or taken as a command.
  EXPECT_TRUE(rec().drawn().empty());
  gpu_write_gp1(0x10000002);
  EXPECT_EQ(gpu_read_gpuread(), 0u);
}

TEST_F(Images, PictureGoesToTheBackEnd) {
  u16 pixels[4] = {1, 2, 3, 4};
  gpu_blit_image15(0, 0, 640, 480, pixels, 2, 2);
  ASSERT_EQ(rec().calls.size(), 1u);
  EXPECT_EQ(rec().calls[0].kind, GpuCall::Picture);
  EXPECT_EQ(rec().calls[0].w, 640);
  EXPECT_EQ(rec().calls[0].u, 2);
}

}  // namespace
