// The two-player board select on the synthetic roster (board j needs 3 j tapes): both players'
// pictures loading one file at a time in turns, the two-player file names, "board chosen" over an
// accepted half and back taking it back, accept in the middle of a deck scroll, the attribute
// records, and the screen's three endings.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "game/frontend/select/board_columns.h"
#include "game/frontend/select/roster.h"
#include "tests/game/frontend/select/select_test.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/select_tables.h"

namespace {

struct Event {
  s32 frame, pad, button;
};

class BoardSelect2P : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    GameMode = GAMEMODE_FREE_SKATE;
    NumPlayers = 2;
    Player2Skater = 1;
    for (s32 p = 0; p < 2; ++p) {
      CareerData.deck[p] = 0;
      CareerData.trucks[p] = TRUCKS_MEDIUM;
      CareerData.wheels[p] = 0;
    }
    views[0].clear();
    views[1].clear();
    on_flip() = [this] {
      for (s32 p = 0; p < 2; ++p) {
        BoardSelectView v;
        if (board_select_2p_view(p, &v)) views[p].push_back(v);
      }
      if (at_flip) at_flip(frames());
      // Directions are held for one frame; accept and back are pressed.
      for (SControl& c : Controls)
        for (int b : {PAD_MENU_UP, PAD_MENU_DOWN, PAD_MENU_LEFT, PAD_MENU_RIGHT}) c.button[b].held = 0;
      for (const Event& e : events) {
        if (e.frame != frames()) continue;
        SButton& b = Controls[e.pad].button[e.button];
        if (e.button == PAD_ACCEPT || e.button == PAD_BACK)
          b.pressed = 1;
        else
          b.held = 1;
      }
      if (frames() > 600) {
        ADD_FAILURE() << "the screen was still running";
        GAttractFlag = 1;
      }
    };
  }
  void TearDown() override {
    GAttractFlag = 0;
    SelectTest::TearDown();
  }
  s32 run(std::vector<Event> e) {
    events = std::move(e);
    frames() = 0;
    views[0].clear();
    views[1].clear();
    sounds().clear();
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
    return Shell_BoardSelect2P(0);
  }
  static std::vector<s32> runs(const std::vector<BoardSelectView>& v, s32 BoardSelectView::*field) {
    std::vector<s32> r;
    for (const BoardSelectView& x : v)
      if (r.empty() || r.back() != x.*field) r.push_back(x.*field);
    return r;
  }
  std::vector<Event> events;
  std::vector<BoardSelectView> views[2];
  std::function<void(s32)> at_flip;
};

TEST_F(BoardSelect2P, PicturesLoadOneFileAtATimeThePlayersTakingTurns) {
  CareerData.deck[0] = 2, CareerData.trucks[0] = 1, CareerData.wheels[0] = 5;
  CareerData.deck[1] = 9, CareerData.trucks[1] = 4, CareerData.wheels[1] = 200;  // past their columns
  CareerData.records[1].tapes = 30;
  GBoard2PSkater[0] = 0;
  GBoard2PSkater[1] = 1;
  const u32 free_before = heap_free();
  Shell_LoadBoardParts2P();
  EXPECT_EQ(std::vector<s32>(GBoard2PColumnBase[1], GBoard2PColumnBase[1] + 3), (std::vector<s32>{0, TRUCKS_MEDIUM, 0}));
  // The two-player names: copies with the second character '2'; the roster keeps its own.
  EXPECT_STREQ(GBoard2PFileNames[0][0][0], "B2sk01bd0.bmp");
  EXPECT_STREQ(GBoard2PFileNames[0][0][1], "b2lock01.bmp") << "locked without tapes";
  EXPECT_STREQ(GBoard2PFileNames[1][0][5], "B2sk02bd5.bmp");
  EXPECT_STREQ(GBoard2PFileNames[1][1][2], "T2_tight.bmp");
  EXPECT_STREQ(GBoard2PFileNames[1][2][14], "W2yell01.bmp");
  EXPECT_STREQ(Roster_Text(roster_row(1).boards[5].picture), synthetic_board_picture(1, 5).c_str());

  std::vector<std::tuple<s32, s32, s32>> order;
  for (int i = 0; i < 80 && !GBoard2PAllLoaded; ++i) {
    Shell_LoadBoardPartStep2P();
    EXPECT_TRUE(GBoard2PAllLoaded || GBoard2PLoadBuffer[1 - GBoard2PLoadPlayer] == 0) << "one file at a time";
    if (!GBoard2PAllLoaded) order.emplace_back(GBoard2PLoadPlayer, GBoard2PLoadColumn[GBoard2PLoadPlayer], GBoard2PLoadItem);
  }
  ASSERT_TRUE(GBoard2PAllLoaded);
  ASSERT_EQ(order.size(), 52u);
  // The players take turns, each around their own stored choices as one player does.
  const std::vector<std::pair<s32, s32>> first = {
      {0, 2}, {1, 1}, {2, 5}, {0, 1}, {1, 0}, {2, 4},  {0, 3}, {1, 2},  {2, 6},  {0, 0},  {2, 3},  {0, 4},  {2, 7},
      {0, 7}, {2, 2}, {0, 5}, {2, 8}, {0, 6}, {2, 1},  {2, 9}, {2, 0},  {2, 10}, {2, 14}, {2, 11}, {2, 13}, {2, 12}};
  std::vector<std::pair<s32, s32>> seen[2];
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [player, column, item] = order[i];
    EXPECT_EQ(player, s32(i % 2)) << i;
    seen[player & 1].push_back({column, item});
  }
  EXPECT_EQ(seen[0], first);
  EXPECT_EQ(seen[1].front(), (std::pair<s32, s32>{0, 0}));
  EXPECT_EQ(seen[1][1], (std::pair<s32, s32>{1, TRUCKS_MEDIUM}));
  // Every item has its own picture (none lost to the other player's request, none twice).
  std::set<u32> pictures;
  for (s32 p = 0; p < 2; ++p)
    for (s32 c = 0; c < 3; ++c)
      for (s32 i = 0; i < GBoard2PColumnCount[c]; ++i) {
        EXPECT_NE(GBoard2PPictures[p][c][i], 0u) << p << " " << c << " " << i;
        pictures.insert(GBoard2PPictures[p][c][i]);
      }
  EXPECT_EQ(pictures.size(), 52u);
  Shell_FreeBoardParts2P();
  EXPECT_EQ(heap_free(), free_before) << "every picture, buffer and the lock picture freed";
}

TEST_F(BoardSelect2P, AnAcceptedHalfShowsBoardChosenUntilBack) {
  // Player 1 accepts at 10 and takes it back at 30; player 2 accepts at 50, player 1 at 60.
  constexpr s32 kX = kSyntheticBoard2PLayout.accepted_x[0] - 40, kY = 150;
  std::map<s32, std::vector<u16>> region;
  at_flip = [&](s32 f) {
    std::vector<u16> r;
    for (s32 y = kY; y < kY + 80; ++y)
      for (s32 x = kX; x < kX + 80; ++x) {
        r.push_back(vram(x, y));
        if (f == 20) set_vram(x, y, 0x7C1F);  // what the texts drew over the kept background
      }
    region[f] = std::move(r);
  };
  const s32 r = run({{10, 0, PAD_ACCEPT}, {30, 0, PAD_BACK}, {50, 1, PAD_ACCEPT}, {60, 0, PAD_ACCEPT}});
  at_flip = nullptr;
  EXPECT_EQ(r, 1);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT, SOUND_BACK, SOUND_ACCEPT, SOUND_ACCEPT}));
  EXPECT_EQ(runs(views[0], &BoardSelectView::accepted), (std::vector<s32>{0, 1, 2, 3, 4, 0}));
  ASSERT_GE(views[0].size(), 31u);
  EXPECT_FALSE(views[0][12].chosen_shown);
  EXPECT_TRUE(views[0][13].chosen_shown) << "frame 14: the background under the texts is kept";
  EXPECT_FALSE(views[0][30].chosen_shown);
  // The background kept under the texts comes back on back.
  EXPECT_NE(region[21], region[14]);
  EXPECT_EQ(region[31], region[14]) << "the kept background is put back";
  EXPECT_EQ(runs(views[1], &BoardSelectView::accepted), (std::vector<s32>{0, 1, 2, 3, 4}));
  EXPECT_EQ(views[0].size(), 60u) << "the screen ends in the frame the second acceptance comes";
}

TEST_F(BoardSelect2P, AcceptDuringADeckScrollStoresTheDeckItBeganOn) {
  // Player 2 (all decks open) scrolls from deck 3 and accepts some frames after the press.
  CareerData.records[0].tapes = CareerData.records[1].tapes = 30;
  struct Case {
    int button;
    s32 after;
  };
  for (const Case& c : {Case{PAD_MENU_DOWN, 4}, Case{PAD_MENU_UP, 4}, Case{PAD_MENU_DOWN, 0}, Case{PAD_MENU_UP, 9}}) {
    CareerData.deck[0] = 5;
    CareerData.deck[1] = 3;
    CareerData.trucks[1] = TRUCKS_TIGHT;
    const s32 r = run({{20, 1, c.button}, {20 + c.after, 1, PAD_ACCEPT}, {80, 0, PAD_ACCEPT}});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(CareerData.deck[1], 3) << c.button << " " << c.after;
    EXPECT_EQ(runs(views[1], &BoardSelectView::deck), (std::vector<s32>{3}));
    ASSERT_FALSE(views[1].empty());
    EXPECT_EQ(views[1].back().visible[BOARD_DECK], 3) << "the scroll came back";
    EXPECT_EQ(sounds(), (std::vector<s32>{149, SOUND_ACCEPT, SOUND_ACCEPT}));
    // Both records hold 3 for every attribute whatever the deck, and the trucks' turn value.
    EXPECT_EQ(std::vector<u8>(Player1Attributes, Player1Attributes + 5), (std::vector<u8>{3, 3, 3, 3, 3}));
    EXPECT_EQ(std::vector<u8>(Player2Attributes, Player2Attributes + 5), (std::vector<u8>{3, 3, 3, 3, 1}));
    EXPECT_EQ(CareerData.deck[0], 5);
  }
  // A trucks scroll is not turned back: what it ends on is stored and its turn value recorded.
  CareerData.trucks[1] = TRUCKS_MEDIUM;
  for (int button : {PAD_MENU_DOWN, PAD_MENU_UP}) {
    EXPECT_EQ(run({{10, 1, PAD_MENU_RIGHT}, {20, 1, button}, {24, 1, PAD_ACCEPT}, {80, 0, PAD_ACCEPT}}), 1);
    const u8 ends_on = button == PAD_MENU_DOWN ? TRUCKS_TIGHT : TRUCKS_LOOSE;
    EXPECT_EQ(CareerData.trucks[1], ends_on);
    EXPECT_EQ(views[1].back().visible[BOARD_TRUCKS], ends_on);
    EXPECT_EQ(Player2Attributes[4], u8(kSyntheticTruckTurns[ends_on]));
    CareerData.trucks[1] = TRUCKS_MEDIUM;
  }
}

TEST_F(BoardSelect2P, TheScreenEndsOnBackOnlyWhileNeitherHasAcceptedAndOnTheReset) {
  // Back while neither has accepted: -1.
  EXPECT_EQ(run({{10, 1, PAD_BACK}}), -1);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_BACK}));
  // Once one has accepted the other's back is dropped; the reset flag ends the screen with 0.
  at_flip = [](s32 f) {
    if (f == 40) GAttractFlag = 1;
  };
  EXPECT_EQ(run({{10, 0, PAD_ACCEPT}, {20, 1, PAD_BACK}, {30, 1, PAD_BACK}}), 0);
  at_flip = nullptr;
  GAttractFlag = 0;
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  EXPECT_EQ(frames(), 40);
  // A locked deck (no tapes: deck 2 needs 6) is refused and nothing is stored; the banner says
  // what it needs in every mode.
  CareerData.deck[1] = 2;
  CareerData.wheels[1] = 3;
  CareerData.trucks[1] = TRUCKS_LOOSE;
  EXPECT_EQ(run({{10, 1, PAD_MENU_RIGHT}, {20, 1, PAD_MENU_DOWN}, {40, 1, PAD_ACCEPT}, {50, 1, PAD_BACK}}), -1);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_MOVE, 150, SOUND_REFUSED, SOUND_BACK}));
  EXPECT_EQ(CareerData.deck[1], 2);
  EXPECT_EQ(CareerData.trucks[1], TRUCKS_LOOSE) << "the trucks shown are not stored";
  EXPECT_EQ(CareerData.wheels[1], 3);
  EXPECT_EQ(Player2Attributes[4], 3) << "the record is written from the trucks shown (medium)";
  ASSERT_FALSE(views[1].empty());
  EXPECT_STREQ(views[1].back().banner_text, "Get 6 tapes");
}

}  // namespace
