/*
 * Runs a program whose main thread stalls for 22 seconds and checks in its output that the stall
 * is reported at 5, 10 and 15 seconds and not again at 20.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

static int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(Watchdog, OneLongStallGivesThreeReports) {
  ProgramRun run = run_program({test_program("watchdog_probe"), "22"}, {}, "", 60000);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(count(run.output, "\n*** no frame presented for "), 3) << run.output;
  std::size_t five = run.output.find("*** no frame presented for 5 s (frame 0)\n    eip=");
  std::size_t ten = run.output.find("*** no frame presented for 10 s (frame 0)\n");
  std::size_t fifteen = run.output.find("*** no frame presented for 15 s (frame 0)\n");
  ASSERT_NE(five, std::string::npos) << run.output;
  EXPECT_LT(five, ten);
  EXPECT_LT(ten, fifteen);
  // A missing text gives npos, the largest value, which would pass the order checks above, so the
  // last report needs its own check.
  EXPECT_NE(fifteen, std::string::npos);
  EXPECT_EQ(count(run.output, "    backtrace:\n"), 3);
}
