#include <gtest/gtest.h>

#include "tests/support/psx_test_memory.h"

TEST(MemoryMap, OneSectionSeenThroughEveryView) {
  const PsxMapResult& map = psx_test_memory();
  ASSERT_TRUE(map.kseg0);
  ASSERT_TRUE(map.kseg1);
  ASSERT_TRUE(map.scratchpad);
  psx_test_clear(0x80050000, 16);
  psx_ref<u8>(0x80050000) = 0x5A;
  EXPECT_EQ(psx_ref<u8>(0xA0050000), 0x5A);
  EXPECT_EQ(psx_ref<u8>(0x00050000), 0x5A);
  psx_ref<u32>(0x001FFFFC) = 0x12345678;  // the last KUSEG piece
  EXPECT_EQ(psx_ref<u32>(0x801FFFFC), 0x12345678u);
  psx_ref<u32>(0x1F800000) = 7;
  EXPECT_EQ(psx_ref<u32>(0x1F800000), 7u);
}
