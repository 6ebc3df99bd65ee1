// The boards a skater's career tapes unlock: the level stops at the first board too dear, and
// the tapes needed are compared on their low byte.
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/game/career_data.h"
#include "game/engine/game/game.h"
#include "tests/game/engine/engine_test.h"

namespace {

class RosterBoards : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memset(CareerData.records, 0, sizeof CareerData.records);
  }
  // The tapes needed of one skater's eight boards, as the shipped roster's are laid out.
  static void shipped_boards(s32 slot) {
    const u32 needed[8] = {0, 0, 3, 7, 10, 15, 21, 24};
    for (s32 j = 0; j < ROSTER_BOARDS; ++j) ::Roster[slot].boards[j].tapes_needed = needed[j];
  }
};

TEST_F(RosterBoards, TheUnlockedBoardLevelStopsAtTheFirstBoardTooDear) {
  shipped_boards(2);
  struct Case {
    u8 tapes;
    s32 level;
  };
  for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{3, 2}, Case{9, 3}, Case{20, 5}, Case{23, 6}, Case{24, 7},
                        Case{255, 7}}) {
    CareerData.records[2].tapes = c.tapes;
    EXPECT_EQ(Roster_UnlockedBoardLevel(2), c.level) << int(c.tapes);
    for (s32 j = 0; j < ROSTER_BOARDS; ++j) EXPECT_EQ(Roster_BoardLocked(2, j), j > c.level) << int(c.tapes) << " " << j;
  }
  // A cheaper entry behind a dear one stays out of reach.
  ::Roster[2].boards[3].tapes_needed = 50;
  ::Roster[2].boards[4].tapes_needed = 1;
  CareerData.records[2].tapes = 24;
  EXPECT_EQ(Roster_UnlockedBoardLevel(2), 2);
  EXPECT_FALSE(Roster_BoardLocked(2, 4));
}

TEST_F(RosterBoards, TapesNeededAreComparedOnTheirLowByte) {
  shipped_boards(5);
  ::Roster[5].boards[2].tapes_needed = 0x1200 + 3;  // low byte 3
  CareerData.records[5].tapes = 3;
  EXPECT_FALSE(Roster_BoardLocked(5, 2));
  EXPECT_EQ(Roster_UnlockedBoardLevel(5), 2);
}

}  // namespace
