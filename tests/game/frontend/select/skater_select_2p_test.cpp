// The two-player skater select: the spool base between the stored skaters, the players' start
// slots, acceptance (the first player starts accepted, a slot the other has accepted is refused),
// back, the end the moment the second player accepts, the stored choices and the player-2
// global, and the shared preview area with one model installed once for both windows.
#include <gtest/gtest.h>

#include <map>

#include "game/engine/game/game.h"
#include "game/world/render/render.h"
#include "tests/game/frontend/select/skater_select_fixture.h"

namespace {

std::map<s32, s32>& parses() {
  static std::map<s32, s32> m;
  return m;
}
void counting_parse(s32 region) {
  ++parses()[region];
  M3dInit_ParsePSX(region);
}

class SkaterSelect2P : public SkaterSelectTest {
 protected:
  void SetUp() override {
    SkaterSelectTest::SetUp();
    NumPlayers = 2;
    parses().clear();
    psx_test_redirect(at::M3dInit_ParsePSX.address, &counting_parse);
  }
  static void stored(u8 one, u8 two) {
    CareerData.skater[0] = one;
    CareerData.skater[1] = two;
  }
};

TEST_F(SkaterSelect2P, TheSpoolBaseLiesMidwayAroundTheRing) {
  struct Case {
    s32 a, b, base;
  };
  for (const Case& c : {Case{2, 9, 0}, Case{3, 5, 4}, Case{0, 10, 10}, Case{9, 2, 0}, Case{4, 4, 4}, Case{1, 8, 10}})
    EXPECT_EQ(skater_select_2p_spool_base(c.a, c.b), c.base) << c.a << " " << c.b;
}

TEST_F(SkaterSelect2P, ThePlayersStartOnTheirStoredSkatersApart) {
  struct Case {
    u8 one, two;
    bool hidden;
    s32 before, first, second;
  };
  for (const Case& c : {Case{3, 7, false, 0, 3, 7}, Case{5, 5, false, 0, 5, 6}, Case{9, 9, false, 0, 9, 0},
                        Case{3, 7, true, 0, 10, 7}, Case{3, 10, true, 0, 3, 10}, Case{10, 10, false, 1, 0, 1},
                        Case{10, 10, true, 1, 10, 0}, Case{250, 1, false, 0, 0, 1}}) {
    stored(c.one, c.two);
    CareerData.records[0].tapes = c.hidden ? 31 : 0;
    GHiddenSlotBefore2P = c.before;
    s32 cursors[2];
    skater_select_2p_start_cursors(cursors);
    EXPECT_EQ(cursors[0], c.first) << int(c.one) << " " << int(c.two) << " " << c.hidden;
    EXPECT_EQ(cursors[1], c.second) << int(c.one) << " " << int(c.two) << " " << c.hidden;
  }
}

TEST_F(SkaterSelect2P, TheScreenEndsTheMomentTheSecondPlayerAccepts) {
  stored(2, 5);
  CareerData.deck[0] = CareerData.deck[1] = 4;
  Player2Skater = 0;
  s32 accepted_at = 0;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    // The second player accepts once its model is shown.
    if (!accepted_at && GPreviewShown2P[1]) {
      press(1, PAD_ACCEPT);
      accepted_at = f;
    }
  });
  EXPECT_EQ(r, 2);  // the first player's stored skater, accepted from the start
  EXPECT_EQ(skater_select_test::frame(), accepted_at);
  EXPECT_EQ(Player2Skater, 5);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  EXPECT_EQ(CareerData.deck[0], 4);
  EXPECT_EQ(CareerData.deck[1], 4);
  EXPECT_TRUE(previews().empty());
}

TEST_F(SkaterSelect2P, ASlotTheOtherHasAcceptedIsRefusedAndBackReleasesOrEnds) {
  stored(3, 4);
  std::vector<std::pair<s32, std::vector<s32>>> checkpoints;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    if (f == 10) press(0, PAD_BACK);        // releases the first player's acceptance
    if (f == 40) hold(kRight);              // the first player moves onto the second's slot
    if (f == 42) hold(0);
    if (f == 120) press(1, PAD_ACCEPT);     // the second accepts slot 4
    if (f == 130) press(0, PAD_ACCEPT);     // refused: slot 4 is taken
    if (f == 140) press(1, PAD_BACK);       // the second releases it
    if (f == 150) press(0, PAD_BACK);       // neither has accepted: the screen ends
  });
  EXPECT_EQ(r, -1);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_BACK, 148, SOUND_ACCEPT, SOUND_REFUSED, SOUND_BACK, SOUND_BACK}));
  EXPECT_EQ(GSkaterCursor2P[0], 4);
  EXPECT_EQ(Player2Skater, 4);  // written on every way out
  EXPECT_EQ(CareerData.skater[0], 3);  // nothing stored without both accepting
}

TEST_F(SkaterSelect2P, OneSlotInstallsItsModelOnceForBothWindows) {
  stored(3, 4);
  std::vector<CRindo*> both;
  std::map<s32, s32> parsed_when_both;
  const s32 r = run(&Shell_SkaterSelect2P, [&](s32 f) {
    if (f == 10) press(0, PAD_BACK);
    if (f == 100 && GPreviewShown2P[0] && GPreviewShown2P[1]) {
      // Two skaters, two models: each installed once.
      EXPECT_EQ(parses().size(), 2u);
      for (const auto& [region, n] : parses()) EXPECT_EQ(n, 1) << region;
      parses().clear();
      hold(kRight);
    }
    if (f == 102) hold(0);
    if (f == 200) {
      both = previews();
      parsed_when_both = parses();
      press(0, PAD_ACCEPT);
      press(1, PAD_ACCEPT);  // refused: the same slot as the first player
    }
    if (f == 210) press(0, PAD_BACK);
    if (f == 211) press(0, PAD_BACK);
  });
  EXPECT_EQ(r, -1);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->region, both[1]->region);
  EXPECT_EQ(both[0]->roster_row, 4);
  EXPECT_EQ(both[1]->roster_row, 4);
  // The change reinstalled the one model the two windows show, once.
  ASSERT_EQ(parsed_when_both.size(), 1u);
  EXPECT_EQ(parsed_when_both.begin()->first, both[0]->region);
  EXPECT_EQ(parsed_when_both.begin()->second, 1);
}

}  // namespace
