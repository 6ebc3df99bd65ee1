/*
 * Checks a bit reader that takes MPEG data either from a fixed byte array or from a ring that
 * grows as bytes are appended. Reads move bit_index forward, a look-ahead leaves it, and a start
 * code search sets it just past the code found. Expected values are worked out by hand, or by a
 * plain byte scan that the reader's search must match from every starting byte.
 */
#include <gtest/gtest.h>

#include <vector>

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
  // After bit 56 exactly four bytes are left, so 32 bits can still be had. The zero returned here
  // is data; only bit_index tells it from the zero of the refused read above.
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
  // 20 bits are two and a half bytes, so bytes 1 and 2 go and 3 stays for its unread low half: 6 -
  // 2 + 6 = 10.
  EXPECT_EQ(b->length, 10u);  // two whole bytes were dropped
  EXPECT_EQ(b->total_size, 0u);
  EXPECT_EQ(mpeg_buffer_read(b, 12), 0x304u);
  mpeg_buffer_destroy(b);
}

TEST(MpegBitBuffer, StartCodeSearchFindsTheFirstCodeFromAnyPosition) {
  // Runs of bytes with and without zeros (codes, lone and doubled zeros, 00 00 00 01, codes cut
  // by the end), searched from every byte: the first 00 00 01 xx wholly held is found, and the
  // read position is left past it.
  u32 seed = 77;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<u8> bytes(5 + next() % 120);
    const int zeros = int(next() % 4);  // how often a byte is 0 or 1: never too often
    for (u8& v : bytes) {
      const u32 r = next() % 16;
      v = r < u32(zeros * 2) ? 0 : r < u32(zeros * 3) ? 1 : u8(2 + next() % 254);
    }
    for (u32 k = next() % 3; k > 0; --k) {
      const size_t at = next() % bytes.size();
      const u8 code[] = {0, 0, 1, u8(next())};
      for (size_t j = 0; j < 4 && at + j < bytes.size(); ++j) bytes[at + j] = code[j];
    }
    MpegBitBuffer* b = mpeg_buffer_create_with_bytes(bytes.data(), u32(bytes.size()));
    for (size_t from = 0; from < bytes.size(); ++from) {
      int expected = -1;
      size_t past = 0;
      // The scan wants one byte beyond the code: of 7 bytes the last start tried is 2, whose code
      // ends at byte 5.
      for (size_t i = from; i + 5 <= bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
          expected = bytes[i + 3];
          past = i + 4;
          break;
        }
      b->bit_index = u32(from * 8);
      ASSERT_EQ(mpeg_buffer_next_start_code(b), expected) << "trial " << trial << " from " << from;
      if (expected >= 0) {
        ASSERT_EQ(b->bit_index, past * 8) << "trial " << trial << " from " << from;
      }
    }
    mpeg_buffer_destroy(b);
  }
}
