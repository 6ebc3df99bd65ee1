#include <gtest/gtest.h>

#include "media/mpeg/mpeg_bit_buffer.h"

TEST(MpegBitBuffer, ReadsMostSignificantFirstAndNeverPastTheData) {
  const u8 bytes[] = {0xA5, 0x0F, 0x00, 0x00, 0x01, 0xB3, 0x12, 0x00, 0x00, 0x00, 0x00};
  MpegBitBuffer* b = mpeg_buffer_create_with_bytes(bytes, sizeof bytes);
  EXPECT_EQ(mpeg_buffer_read(b, 3), 0b101u);
  EXPECT_EQ(mpeg_buffer_read(b, 9), 0b001010000u);
  EXPECT_EQ(mpeg_buffer_read(b, 4), 0xFu);
  EXPECT_TRUE(mpeg_buffer_has_start_code(b, 0xB3));
  EXPECT_EQ(b->bit_index, 16u) << "a look-ahead leaves the position";
  EXPECT_EQ(mpeg_buffer_next_start_code(b), 0xB3);
  EXPECT_EQ(mpeg_buffer_read(b, 8), 0x12u);
  EXPECT_EQ(mpeg_buffer_read(b, 33), 0u);
  EXPECT_EQ(b->bit_index, 56u) << "a read that cannot be had consumes nothing";
  EXPECT_EQ(mpeg_buffer_read(b, 32), 0u);
  EXPECT_EQ(b->bit_index, 88u);
  EXPECT_EQ(mpeg_buffer_next_start_code(b), -1);
  EXPECT_TRUE(b->has_ended);
  mpeg_buffer_destroy(b);
}

TEST(MpegBitBuffer, RingAppendDropsReadBytesAndForgetsTheSize) {
  MpegBitBuffer* b = mpeg_buffer_create(4, true);
  const u8 a[] = {1, 2, 3, 4, 5, 6};
  mpeg_buffer_append(b, a, 6);
  b->total_size = 6;
  EXPECT_EQ(mpeg_buffer_read(b, 20), 0x01020u);
  mpeg_buffer_append(b, a, 6);
  EXPECT_EQ(b->length, 10u);  // two whole bytes were dropped
  EXPECT_EQ(b->total_size, 0u);
  EXPECT_EQ(mpeg_buffer_read(b, 12), 0x304u);
  mpeg_buffer_destroy(b);
}
