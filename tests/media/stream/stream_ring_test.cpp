// The St frame ring: slots filled from video sectors, handed out oldest first, freed; what does
// not fit is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/stream/stream_ring.h"
#include "tests/support/psx_test_memory.h"

namespace {

constexpr u32 kRing = 0x80100000;
const u32 kOut = 0x801f0000;  // two words: data address, header address

// A raw video sector of `frame`; payload byte k is (frame * 31 + index * 7 + k) & 0xFF.
std::vector<u8> video_sector(u32 frame, u16 index, u16 count) {
  std::vector<u8> s(2352, 0);
  s[15] = 2;
  StrSectorHeader h = {STR_VIDEO_MAGIC, 0x8001, index, count, frame, {}};
  h.carried[0] = static_cast<u8>(index + 1);  // tells which sector's header a frame starts with
  std::memcpy(&s[STR_HEADER_OFFSET], &h, sizeof h);
  for (u32 k = 0; k < STR_PAYLOAD_BYTES; ++k) s[STR_PAYLOAD_OFFSET + k] = static_cast<u8>(frame * 31 + index * 7 + k);
  return s;
}

void store(u32 frame, u16 index, u16 count) { stream_ring_store_sector(video_sector(frame, index, count).data()); }

// Takes the next frame: its data address, or 0 when none is complete.
u32 next_frame() {
  if (StGetNext(kOut, kOut + 4) != 0) return 0;
  EXPECT_EQ(psx_ref<u32>(kOut), psx_ref<u32>(kOut + 4) + 32);
  return psx_ref<u32>(kOut);
}
u32 frame_number_at(u32 data) { return psx_ref<u32>(data - 32 + 8); }

class StreamRingTest : public testing::Test {
 protected:
  void SetUp() override {
    psx_test_clear(kRing, 64 * 2048);
    StSetRing(kRing, 64);
  }
  void TearDown() override { StUnSetRing(); }
};

TEST_F(StreamRingTest, FramesAreHandedOutOldestFirstAndFreed) {
  EXPECT_EQ(StGetNext(kOut, kOut + 4), 1u);
  // Sectors of a frame may come in any order; the frame starts with the first one's header.
  store(1, 1, 2);
  store(1, 0, 2);
  store(2, 0, 2);
  store(2, 1, 2);
  const u32 first = next_frame();
  ASSERT_EQ(first, kRing + 32);
  EXPECT_EQ(frame_number_at(first), 1u);
  EXPECT_EQ(psx_ref<u8>(first - 32 + 12), 2);  // index 1's header
  EXPECT_EQ(psx_ref<u8>(first), static_cast<u8>(1 * 31));                             // sector 0's payload
  EXPECT_EQ(psx_ref<u8>(first + STR_PAYLOAD_BYTES), static_cast<u8>(1 * 31 + 7));      // then sector 1's
  EXPECT_EQ(stream_ring_frame_bytes(first), 2 * STR_PAYLOAD_BYTES);
  EXPECT_EQ(StFreeRing(first), 0u);
  EXPECT_EQ(StFreeRing(first), 1u);
  // Frame 3 takes the freed lower slot, yet frame 2 completed first and comes first.
  store(3, 0, 1);
  const u32 second = next_frame();
  EXPECT_EQ(frame_number_at(second), 2u);
  EXPECT_EQ(frame_number_at(next_frame()), 3u);
  EXPECT_EQ(next_frame(), 0u);
  EXPECT_TRUE(stream_ring_holds_frames() == false);
}

TEST_F(StreamRingTest, SectorsThatDoNotFitAreDropped) {
  // A ring of 10 sectors (20,480 bytes) holds two 5-sector frames (10,112 bytes each).
  StSetRing(kRing, 10);
  auto whole = [](u32 frame) {
    for (u16 i = 0; i < 5; ++i) store(frame, i, 5);
  };
  whole(1);
  whole(2);
  const u32 a = next_frame(), b = next_frame();
  EXPECT_EQ(a, kRing + 32);
  EXPECT_EQ(b, kRing + 10112 + 32);
  whole(3);  // wraps to the base, where frame 1 is still held
  EXPECT_EQ(next_frame(), 0u);
  StFreeRing(a);
  whole(4);
  const u32 c = next_frame();
  EXPECT_EQ(c, kRing + 32);
  EXPECT_EQ(frame_number_at(c), 4u);
  // Malformed headers and frames larger than the ring.
  store(5, 0, 0);
  store(5, 1, 1);
  store(5, 0, 65);
  store(5, 0, 11);
  EXPECT_FALSE(stream_ring_holds_frames());
  EXPECT_EQ(next_frame(), 0u);
}

TEST_F(StreamRingTest, ASectorThatArrivesTwiceCountsOnce) {
  store(7, 0, 3);
  store(7, 0, 3);
  store(7, 1, 3);
  EXPECT_EQ(next_frame(), 0u);  // two of three sectors, whatever the arrivals
  store(7, 2, 3);
  EXPECT_EQ(frame_number_at(next_frame()), 7u);
}

TEST_F(StreamRingTest, ASectorOfAnotherFrameAbandonsTheOneFilling) {
  store(1, 0, 2);
  store(2, 0, 2);  // frame 1 is lost
  store(1, 1, 2);  // starts frame 1 afresh: one sector of two
  store(2, 1, 2);  // abandons it again; frame 2 is a new frame missing its sector 0
  EXPECT_EQ(next_frame(), 0u);
  int free_slots = 0;
  for (const StreamFrameSlot& s : stream_ring.slots) free_slots += s.state == SLOT_FREE;
  EXPECT_EQ(free_slots, 7);
}

TEST_F(StreamRingTest, RingCallsClearTheSlots) {
  store(1, 0, 1);
  store(2, 0, 2);
  for (auto clear : {+[] { StClearRing(); }, +[] { StSetStream(0, 0, 0, 0, 0); }, +[] { StSetRing(kRing, 64); }}) {
    store(1, 0, 1);
    clear();
    EXPECT_FALSE(stream_ring_holds_frames());
    EXPECT_EQ(stream_ring.filling, -1);
    EXPECT_EQ(stream_ring.write_pos, kRing);
  }
  StUnSetRing();
  EXPECT_EQ(stream_ring.base, 0u);
  EXPECT_EQ(stream_ring.size, 0u);
}

}  // namespace
