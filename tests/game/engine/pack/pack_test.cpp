// The video-memory packer: placement by best fit within pages, options, aligned placement,
// giving back, merging and defragmentation; and the invariant that used and free rectangles
// tile the texture area without overlapping.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/engine/pack/pack.h"
#include "tests/support/streaming_fixture.h"

namespace {

struct Rect {
  s32 x, y, w, h;
  bool operator==(const Rect&) const = default;
};

std::vector<Rect> list(u32 head) {
  std::vector<Rect> out;
  for (u32 at = head; at; at = psx_ptr<TSPack>(at)->next) {
    const TSPack* r = psx_ptr<TSPack>(at);
    out.push_back({r->x, r->y, r->w, r->h});
  }
  return out;
}

// Every word of the area from `left` is covered exactly once by the used and free rectangles.
testing::AssertionResult tiles_area(s32 left) {
  std::vector<u8> count(1024 * 512, 0);
  for (u32 head : {PackFreeList, PackUsedList})
    for (const Rect& r : list(head)) {
      if (r.x < left || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > 1024 || r.y + r.h > 512)
        return testing::AssertionFailure() << "rectangle (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h
                                           << ") outside the area";
      for (s32 y = r.y; y < r.y + r.h; ++y)
        for (s32 x = r.x; x < r.x + r.w; ++x)
          if (++count[y * 1024 + x] > 1) return testing::AssertionFailure() << "overlap at " << x << ", " << y;
    }
  for (s32 y = 0; y < 512; ++y)
    for (s32 x = left; x < 1024; ++x)
      if (!count[y * 1024 + x]) return testing::AssertionFailure() << "word " << x << ", " << y << " is lost";
  return testing::AssertionSuccess();
}

class Pack : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    Pack_Init();  // without the palettes' areas
  }
  TSPack* pack(s32 owner, s32 w, s32 h, s32 depth, s32 mode = 0) {
    x_ = y_ = -1;
    return Pack_Pack(owner, w, h, &x_, &y_, depth, mode, 0);
  }
  s32 x_ = -1, y_ = -1;
};

TEST_F(Pack, InitMakesTwoHalvesWithTheTopOneFirst) {
  EXPECT_EQ(list(PackFreeList), (std::vector<Rect>{{512, 0, 512, 256}, {512, 256, 512, 256}}));
  EXPECT_TRUE(list(PackUsedList).empty());
  Pack_Init640x480();
  EXPECT_EQ(list(PackFreeList), (std::vector<Rect>{{640, 0, 384, 256}, {640, 256, 384, 256}}));
  EXPECT_EQ(PackAreaLeft, 640);
}

TEST_F(Pack, BestFitTakesTheExactWidthNext) {
  TSPack* a = pack(0, 64, 64, 8);
  ASSERT_TRUE(a);
  EXPECT_EQ(x_, 512);
  EXPECT_EQ(y_, 0);
  EXPECT_EQ(list(PackFreeList), (std::vector<Rect>{{512, 64, 32, 192}, {544, 0, 480, 256}, {512, 256, 512, 256}}));
  EXPECT_EQ(a->w, 32);
  EXPECT_EQ(a->req_width, 64);
  EXPECT_EQ(a->depth, 8);
  ASSERT_TRUE(pack(0, 64, 64, 8));
  EXPECT_EQ(x_, 512);
  EXPECT_EQ(y_, 64);
  EXPECT_TRUE(tiles_area(512));
}

TEST_F(Pack, OrdinaryRectanglesStayInTheirPageReservedOnesMayCross) {
  PackFreeList = 0;
  Pack_NewUsed(512, 0, 48, 512);
  Pack_NewUsed(600, 0, 424, 512);
  Pack_NewFree(560, 0, 40, 512);
  EXPECT_FALSE(pack(0, 128, 64, 4));  // 32 words from 560 run past 575
  ASSERT_TRUE(pack(-1, 128, 64, 4));
  EXPECT_EQ(x_, 560);
  EXPECT_EQ(psx_ptr<TSPack>(PackUsedList)->owner, 0xff);
}

TEST_F(Pack, OptionsKeepRectanglesOffHalfEndsAndPageEnds) {
  PackFreeList = 0;
  Pack_NewFree(576, 0, 64, 256);
  Pack_NewFree(512, 192, 64, 64);
  PackOptionA = 1;
  ASSERT_TRUE(pack(0, 128, 64, 8));  // 64 lines from 192 would end on line 256
  EXPECT_EQ(x_, 576);
  EXPECT_EQ(y_, 0);
  EXPECT_EQ(psx_ptr<TSPack>(PackUsedList)->group, 1);
  PackOptionA = 0;
  PackFreeList = 0;
  Pack_NewFree(512, 0, 64, 64);
  PackOptionB = 1;
  EXPECT_FALSE(pack(0, 256, 64, 4));  // 64 words of 4-bit pixels end where the page ends
  PackOptionB = 0;
  ASSERT_TRUE(pack(0, 256, 64, 4));
  EXPECT_EQ(x_, 512);
}

TEST_F(Pack, PositiveModesAlignToTheRectanglesSize) {
  // A used strip leaves the free space starting off the page grid.
  PackFreeList = 0;
  PackUsedList = 0;
  Pack_NewUsed(512, 0, 8, 512);
  Pack_NewFree(520, 0, 504, 256);
  Pack_NewFree(520, 256, 504, 256);
  for (int i = 0; i < 6; ++i) {
    TSPack* r = pack(0, 64, 64, 4, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(x_ % 16, 0) << i;
    EXPECT_EQ(y_ % 64, 0) << i;
    EXPECT_EQ(r->w, 16);
    EXPECT_EQ(r->mode, 2);
  }
  EXPECT_TRUE(tiles_area(512));
  // A 256 x 256 request with a positive mode is placed as with mode 0.
  TSPack* big = pack(0, 256, 256, 8, 1);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->mode, 0);
  EXPECT_TRUE(tiles_area(512));
}

TEST_F(Pack, AWholeSixteenBitBlockGivesItsRightHalfBack) {
  // No 64-aligned room is left, so a 16-bit 64 x 256 texture takes a 256 x 256 block of
  // 256 words; what it does not use goes back to the free list.
  PackFreeList = 0;
  PackUsedList = 0;
  Pack_NewUsed(512, 0, 8, 256);
  Pack_NewUsed(956, 0, 68, 256);
  Pack_NewUsed(512, 256, 512, 256);
  Pack_NewFree(520, 0, 436, 256);
  ASSERT_TRUE(pack(0, 64, 256, 16, 1));
  EXPECT_EQ(x_, 576);
  EXPECT_EQ(y_, 0);
  EXPECT_TRUE(tiles_area(512));
}

TEST_F(Pack, AnAlignedPlaceOutsideItsBlockIsRefused) {
  // An 8-bit 256-wide texture needs x on 128 words, but the only block starts at 576.
  PackFreeList = 0;
  PackUsedList = 0;
  Pack_NewUsed(512, 0, 64, 512);
  Pack_NewUsed(704, 0, 320, 512);
  Pack_NewFree(576, 0, 128, 512);
  EXPECT_FALSE(pack(0, 256, 64, 8, 1));
  EXPECT_TRUE(tiles_area(512));
}

TEST_F(Pack, GivingBackMergesNeighboursButNotAcrossTheHalves) {
  PackFreeList = 0;
  PackUsedList = 0;
  Pack_NewUsed(512, 0, 64, 256);
  Pack_NewUsed(576, 0, 64, 256);
  Pack_Unpack(512, 0);
  Pack_Unpack(576, 0);
  EXPECT_EQ(list(PackFreeList), (std::vector<Rect>{{512, 0, 128, 256}}));
  PackFreeList = 0;
  Pack_NewUsed(512, 192, 64, 64);
  Pack_NewUsed(512, 256, 64, 64);
  Pack_Unpack(512, 192);
  Pack_Unpack(512, 256);
  EXPECT_EQ(list(PackFreeList).size(), 2u);
  Pack_Unpack(100, 100);  // nothing there
  EXPECT_EQ(list(PackFreeList).size(), 2u);
}

TEST_F(Pack, DefragmentingAfterEverythingIsReturnedRestoresTheHalves) {
  std::vector<std::pair<s32, s32>> placed;
  for (s32 i = 0; i < 40; ++i)
    if (pack(0, 8 + 4 * (i % 9), 4 + 3 * (i % 7), i % 2 ? 8 : 4)) placed.emplace_back(x_, y_);
  for (auto [x, y] : placed) Pack_Unpack(s16(x), s16(y));
  Pack_DefragmentFully();
  EXPECT_EQ(list(PackFreeList), (std::vector<Rect>{{512, 0, 512, 256}, {512, 256, 512, 256}}));
}

TEST_F(Pack, RandomRunsKeepTheAreaTiled) {
  for (s32 left : {512, 640}) {
    if (left == 640) Pack_Init640x480();
    std::mt19937 rng(1234 + left);
    std::vector<std::pair<s32, s32>> placed;
    for (int step = 0; step < 600; ++step) {
      u32 what = rng() % 10;
      if (what < 6) {
        static const s32 depths[3] = {4, 8, 16};
        s32 depth = depths[rng() % 3];
        s32 w = 1 << (2 + rng() % 6), h = 1 << (2 + rng() % 6);
        s32 mode = rng() % 4 == 0 ? 2 : 0;
        s32 owner = rng() % 8 == 0 ? -1 : 0;
        if (pack(owner, w, h, depth, mode)) placed.emplace_back(x_, y_);
      } else if (what < 9 && !placed.empty()) {
        std::size_t i = rng() % placed.size();
        Pack_Unpack(s16(placed[i].first), s16(placed[i].second));
        placed.erase(placed.begin() + std::ptrdiff_t(i));
      } else {
        Pack_DefragmentFully();
      }
      ASSERT_TRUE(tiles_area(left)) << "left " << left << " step " << step;
    }
  }
}

}  // namespace
