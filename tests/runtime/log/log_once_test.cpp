/*
 * Checks that a capped log site goes quiet after its cap, by capturing stderr and counting how
 * often each message got through. Each site function holds one macro, so repeated calls reach the
 * same site, and each is called from one test only, so no other test uses up its count.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/log/log.h"

namespace {

// How many times `needle` stands in `text`.
int count(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search goes on one character past the last match's start, so overlapping matches count
  // too.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

void once_site(int i) { LOG_ONCE("test: once %d", i); }
void capped_site(int i) { LOG_UP_TO(3, "test: capped %d", i); }
bool speaks_site() { return LOG_SITE_SPEAKS(2); }

TEST(LogOnce, EachSiteSpeaksUpToItsCapAndTheRestHoldTheirPeace) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) once_site(i);
  for (int i = 0; i < 5; ++i) capped_site(i);
  // Two sites of one function, and a site inside a loop body, each count for themselves.
  for (int i = 0; i < 4; ++i) {
    LOG_ONCE("test: first of two %d", i);
    LOG_ONCE("test: second of two %d", i);
  }
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(out, "test: once "), 1);
  EXPECT_EQ(count(out, "test: once 0"), 1) << "the first time the site is reached speaks";
  EXPECT_EQ(count(out, "test: capped "), 3);
  // The calls pass 0 to 4, so the third and last to print carries 2.
  EXPECT_EQ(count(out, "test: capped 2"), 1);
  EXPECT_EQ(count(out, "test: capped 3"), 0);
  EXPECT_EQ(count(out, "test: first of two "), 1);
  EXPECT_EQ(count(out, "test: second of two 0"), 1);
}

TEST(LogOnce, TheSameTestServesASiteThatPrintsItsOwnWay) {
  EXPECT_TRUE(speaks_site());
  EXPECT_TRUE(speaks_site());
  EXPECT_FALSE(speaks_site());
  EXPECT_FALSE(speaks_site());
}

}  // namespace
