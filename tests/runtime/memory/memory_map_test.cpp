/*
 * Checks that PS1 RAM written through one address range reads back through the others, and that
 * pieces of the low range already in use are counted without stopping the mapping. The first test
 * works in its own process; the second runs memory_map_probe, which occupies chosen pieces before
 * it maps, and reads what it prints.
 */
#include <gtest/gtest.h>

#include <string>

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
  if (map.kuseg_failed == 0) {  // under Wine the top pieces hold the main thread's stack
    psx_ref<u32>(0x001FFFFC) = 0x12345678;  // the last KUSEG piece
    EXPECT_EQ(psx_ref<u32>(0x801FFFFC), 0x12345678u);
  }
  psx_ref<u32>(0x1F800000) = 7;
  EXPECT_EQ(psx_ref<u32>(0x1F800000), 7u);
}

#include "tests/support/run_program.h"

static int occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The run without pieces gives the host's own count, and later counts are that plus the pieces
// named. The probe exits with 2 if it can't occupy a piece, so the exit code is asserted before
// the output is read.
TEST(MemoryMap, BusyKusegPiecesAreNotedOnceAndCounted) {
  // Some hosts keep pieces of their own there (Wine: the main thread's stack), counted apart.
  ProgramRun none = run_program({test_program("memory_map_probe")});
  ASSERT_EQ(none.exit_code, 0) << none.output;
  unsigned host_busy = 0;
  std::size_t at = none.output.find("failed=");
  ASSERT_NE(at, std::string::npos) << none.output;
  // 7 is the length of "failed="; stoul stops at the space after the number.
  host_busy = static_cast<unsigned>(std::stoul(none.output.substr(at + 7)));

  ProgramRun one = run_program({test_program("memory_map_probe"), "50000"});
  ASSERT_EQ(one.exit_code, 0) << one.output;
  EXPECT_EQ(occurrences(one.output, "busy ("), 1) << one.output;
  EXPECT_NE(one.output.find("note: KUSEG 00050000 busy (state 1000, allocation "), std::string::npos) << one.output;
  EXPECT_NE(one.output.find("note: " + std::to_string(host_busy + 1) + " of 31 KUSEG RAM chunks could not be mapped\n"),
            std::string::npos);
  // The probe holds piece 00050000 itself, so its write at 80050000 doesn't show there and
  // mirror50000 is 0.
  EXPECT_NE(one.output.find("kseg0=1 kseg1=1 scratchpad=1 failed=" + std::to_string(host_busy + 1) + " mirror50000=0"),
            std::string::npos);
  EXPECT_EQ(one.output.find("state 1000 type"), std::string::npos) << "the region walk is a trace";

  ProgramRun three = run_program({test_program("memory_map_probe"), "50000", "70000", "a0000"}, {"ZEPT_TRACE=1"});
  ASSERT_EQ(three.exit_code, 0) << three.output;
  // Three pieces are taken, yet the detailed line appears once; the total tells of all three.
  EXPECT_EQ(occurrences(three.output, "busy ("), 1) << three.output;
  EXPECT_NE(three.output.find("note: " + std::to_string(host_busy + 3) + " of 31 KUSEG RAM chunks could not be mapped\n"),
            std::string::npos);
  EXPECT_NE(three.output.find("  00050000-00060000 state 1000 type"), std::string::npos) << three.output;
}
