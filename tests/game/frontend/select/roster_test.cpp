// The roster rules the selects share: the slots offered, the shown attributes, the stored
// skaters and the equipment reset.
#include <gtest/gtest.h>

#include <cstring>

#include "game/frontend/select/roster.h"
#include "game/play/career/career.h"
#include "tests/game/engine/engine_test.h"
#include "tools/game_image/select_tables.h"
#include "tools/game_image/skater_tables.h"

namespace {

// Checks the roster functions against career data and roster rows that the tests write directly.
// The fixture zeroes the career records before each test, so a test sets just the tape counts or
// stored choices it needs and reads the result back. Inside the tests the fixture's name hides the
// global table, which is why the table is written ::Roster.
class Roster : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memset(CareerData.records, 0, sizeof CareerData.records);
  }
};

// One record is enough: 29 tapes in record 4 leave 10 slots, 30 in record 10 give 11. Record 10 is
// then cleared so that the last check rests on record 0 alone.
TEST_F(Roster, TheHiddenSlotIsOfferedOnceAnyRecordHasThirtyTapes) {
  EXPECT_EQ(Roster_SlotCount(), 10);
  CareerData.records[4].tapes = 29;
  EXPECT_EQ(Roster_SlotCount(), 10);
  CareerData.records[10].tapes = 30;
  EXPECT_EQ(Roster_SlotCount(), 11);
  CareerData.records[10].tapes = 0;
  CareerData.records[0].tapes = 200;
  EXPECT_EQ(Roster_SlotCount(), 11);
}

TEST_F(Roster, ShownAttributesAreTheBasePlusTheUnlockedBoardsValues) {
  // The synthetic roster: every base 3, board j gives attribute k the value j + k, board j
  // needs 3 j tapes.
  CareerData.records[1].tapes = 7;  // boards 0..2
  // Seven tapes open board 2 (6 needed) but not board 3 (9 needed), so attribute k must read 3 + 2
  // + k.
  for (s32 k = 0; k < ROSTER_ATTRIBUTES; ++k)
    EXPECT_EQ(Roster_ShownAttribute(1, k), kSyntheticAttributeBase + synthetic_level_attribute(2, k)) << k;
  ::Roster[1].attributes[3] = 7;
  EXPECT_EQ(Roster_ShownAttribute(1, 3), 7 + synthetic_level_attribute(2, 3));
  // Index 4 is past the last attribute and gives 0 instead of a sum.
  EXPECT_EQ(Roster_ShownAttribute(1, 4), 0);
}

TEST_F(Roster, AStoredSkaterOutsideTheOfferedSlotsGivesTheFallback) {
  CareerData.skater[0] = 9;
  CareerData.skater[1] = 10;
  EXPECT_EQ(Roster_StoredSkater(0, 10, 0), 9);
  // Slots count from 0, so a stored 10 falls back to 1 with 10 slots but stands with 11.
  EXPECT_EQ(Roster_StoredSkater(1, 10, 1), 1);
  EXPECT_EQ(Roster_StoredSkater(1, 11, 1), 10);
  CareerData.skater[0] = 200;  // a damaged career
  EXPECT_EQ(Roster_StoredSkater(0, 11, 0), 0);
}

TEST_F(Roster, AnEquipmentResetTouchesOnlyThatPlayersBytes) {
  // The fill runs on past the skater array into the fields behind it; byte 8 is level_cursor,
  // which the reset must leave at 7.
  std::memset(CareerData.skater, 7, 9);
  Roster_ResetEquipment(1);
  const u8 expected[9] = {7, 7, 7, 0, 7, 0, 7, TRUCKS_MEDIUM, 7};
  EXPECT_EQ(std::memcmp(CareerData.skater, expected, 9), 0);
  EXPECT_EQ(psx_addr(&CareerData.skater[0]), 0x800a7068u);
  EXPECT_EQ(psx_addr(&CareerData.level_cursor), 0x800a7070u);
}

TEST_F(Roster, TruckTurnValuesComeFromTheTablesAndADamagedChoiceReadsMedium) {
  EXPECT_EQ(Roster_TruckTurn(GTruckTurn1P, TRUCKS_LOOSE), 5);
  EXPECT_EQ(Roster_TruckTurn(GTruckTurn1P, TRUCKS_TIGHT), 1);
  EXPECT_EQ(Roster_TruckTurn(GTruckTurn2P, TRUCKS_MEDIUM), 3);
  EXPECT_EQ(Roster_TruckTurn(GTruckTurn2P, 9), 3);
}

TEST_F(Roster, FrontEndModelNamesComeFromTheRoster) {
  EXPECT_TRUE(Roster_HasFrontEndModel(0));
  EXPECT_STREQ(Roster_Text(::Roster[0].frontend_model), "FESK1");
  EXPECT_FALSE(Roster_HasFrontEndModel(kSyntheticNoPreviewSlot));
  ::Roster[3].frontend_model = 0;
  // A null model name alone makes a slot count as having no model.
  EXPECT_FALSE(Roster_HasFrontEndModel(3));
}

}  // namespace
