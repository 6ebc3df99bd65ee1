#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "gpu/window/bmp_dump.h"
#include "gpu/window/window_backend.h"
#include "runtime/debug/frame_aids.h"
#include "runtime/host/host.h"
#include "tests/gpu/window/bmp_reader.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

namespace {

struct FrameAids : testing::Test {
  void SetUp() override {
    for (const char* name : {"ZEPT_FRAMES", "ZEPT_SHOT", "ZEPT_SHOTDIR", "ZEPT_POKE", "ZEPT_R3D_DUMP"}) unsetenv(name);
    frame_debug_aids_reset();
    psx_test_clear(0x80100000, 64);
  }
};

TEST_F(FrameAids, PokeItemsAndTheirLimits) {
  PokeItem items[8];
  int n = poke_parse("0x80100000:1,0x1234:5,0x80100002:7,2148532228:0x20,0x80100008:010,0x80100010,0x80800000:3",
                     items, 8);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(items[0].address, 0x80100000u);
  EXPECT_EQ(items[0].value, 1u);
  EXPECT_EQ(items[1].address, 0x80100004u);  // decimal address
  EXPECT_EQ(items[1].value, 0x20u);
  EXPECT_EQ(items[2].value, 8u);  // octal value
  EXPECT_EQ(items[3].address, 0x80100010u);
  EXPECT_EQ(items[3].value, 0u);  // no value
  EXPECT_EQ(poke_parse("0x80100000:1;0x80100004:2", items, 8), 1) << "only a comma leads to the next item";
  EXPECT_EQ(poke_parse("0x80100000:1 ,0x80100004:2", items, 8), 1) << "right after the item";
  EXPECT_EQ(poke_parse("0x80100000:0x1g,0x80100004:2", items, 8), 1);
  EXPECT_EQ(poke_parse("0x80100000:1,0x80100004:2,0x80100008:3", items, 2), 2);
}

TEST_F(FrameAids, PokesHoldTheirWordsAtEveryTick) {
  setenv("ZEPT_POKE", "0x800ffffc:0x11,0x80100000:1,0x1234:5", 1);
  frame_debug_aids();
  EXPECT_EQ(psx_ref<u32>(0x80100000), 1u);
  EXPECT_EQ(psx_ref<u32>(0x800ffffc), 0x11u);
  psx_ref<u32>(0x80100000) = 99;  // the game writes between ticks
  frame_debug_aids();
  EXPECT_EQ(psx_ref<u32>(0x80100000), 1u);
  setenv("ZEPT_POKE", "0x80100000:2", 1);
  frame_debug_aids();
  EXPECT_EQ(psx_ref<u32>(0x80100000), 1u) << "read on the first tick only";
  psx_ref<u32>(0x800ffffc) = 0;
}

TEST_F(FrameAids, ShotsAtTheListedTicks) {
  std::string dir = test_temp_dir("frame_aids_shots");
  setenv("ZEPT_SHOT", "2,4", 1);
  setenv("ZEPT_SHOTDIR", dir.c_str(), 1);
  testing::internal::CaptureStderr();
  for (int tick = 1; tick <= 5; ++tick) frame_debug_aids();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("frame 1:"), std::string::npos) << log;
  EXPECT_NE(log.find("frame 2: dumped display\n"), std::string::npos) << log;
  EXPECT_NE(log.find("frame 4: dumped display\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("frame 5:"), std::string::npos) << log;
  // The displayed area and video memory at each listed tick, and no other file.
  std::vector<std::string> names;
  DirListing* listing = dir_open(dir.c_str());
  DirEntry entry;
  while (dir_next(listing, &entry)) names.push_back(entry.name);
  dir_close(listing);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame00002.bmp", "frame00004.bmp", "vram00002.bmp", "vram00004.bmp"}));
  EXPECT_TRUE(bmp_read(read_file(dir + "/frame00004.bmp")).ok);
}

TEST_F(FrameAids, VideoMemoryDumpWidensEveryChannel) {
  ASSERT_NE(window_gpu_vram_pixels, nullptr);
  u16* vram = const_cast<u16*>(window_gpu_vram_pixels());
  vram[0] = 31 | 0 << 5 | 16 << 10;    // red 31, green 0, blue 16
  vram[1023 + 511 * 1024] = 1 << 5;    // the last pixel: green 1
  std::string path = test_temp_dir("frame_aids_vram") + "/vram.bmp";
  ASSERT_EQ(video_dump_vram(path.c_str()), 0);
  vram[0] = vram[1023 + 511 * 1024] = 0;
  BmpPicture picture = bmp_read(read_file(path));
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 1024);
  EXPECT_EQ(picture.height, 512);
  EXPECT_EQ(picture.pixel(0, 0), 0xFF0084u);
  EXPECT_EQ(picture.pixel(1023, 511), 0x000800u);
  EXPECT_EQ(picture.pixel(1, 0), 0u);
  EXPECT_FALSE(file_exists((path + ".tmp").c_str()));
}

}  // namespace
