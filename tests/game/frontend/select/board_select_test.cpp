// The one-player board select on the synthetic roster (board j needs 3 j tapes and adds j + k to
// attribute k): the pictures' load order around the stored choices, stored choices past their
// columns, locked decks and the banner's texts, the columns' wraps, accept's attribute record,
// the banner's states and hold, presses queued during a scroll, and what accept during a scroll stores.
#include <algorithm>
#include <cstring>

#include "game/frontend/select/board_columns.h"
#include "game/frontend/select/roster.h"
#include "tests/game/frontend/select/select_test.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/select_tables.h"
#include "tools/game_image/skater_tables.h"

namespace {

class BoardSelect : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    GameMode = 1;
    views.clear();
    on_flip() = [this] {
      BoardSelectView v;
      if (board_select_view(&v)) views.push_back(v);
    };
  }
  // Presses held 4 blanks, `gap` apart from 20 blanks on, then `last` after a pause.
  static void press(const std::vector<u32>& buttons, u32 gap, u32 last) {
    std::vector<std::pair<u32, u32>> s;
    u32 t = 20;
    for (u32 b : buttons) {
      s.push_back({t, b});
      s.push_back({t + 4, 0});
      t += gap;
    }
    s.push_back({t + 60, last});
    s.push_back({t + 64, 0});
    script(s);
  }
  std::vector<s32> runs_of(s32 BoardSelectView::*field) const {
    std::vector<s32> r;
    for (const BoardSelectView& v : views)
      if (r.empty() || r.back() != v.*field) r.push_back(v.*field);
    return r;
  }
  std::vector<BoardSelectView> views;
};

TEST_F(BoardSelect, PicturesLoadAroundTheStoredChoicesColumnsInTurn) {
  CareerData.deck[0] = 2;
  CareerData.trucks[0] = 1;
  CareerData.wheels[0] = 5;
  GBoardSelectSkater = 0;
  Shell_LoadBoardParts();
  std::vector<std::pair<s32, s32>> order;
  for (int i = 0; i < 40 && !GBoardAllLoaded; ++i) {
    Shell_LoadBoardPartStep();
    if (!GBoardAllLoaded) order.push_back({GBoardLoadColumn, GBoardLoadItem});
  }
  const std::vector<std::pair<s32, s32>> expected = {
      {0, 2}, {1, 1}, {2, 5}, {0, 1}, {1, 0}, {2, 4},  {0, 3}, {1, 2},  {2, 6},  {0, 0},  {2, 3},  {0, 4},  {2, 7},
      {0, 7}, {2, 2}, {0, 5}, {2, 8}, {0, 6}, {2, 1},  {2, 9}, {2, 0},  {2, 10}, {2, 14}, {2, 11}, {2, 13}, {2, 12}};
  EXPECT_EQ(order, expected);
  for (s32 c = 0; c < 3; ++c)
    for (s32 i = 0; i < GBoardColumnCount[c]; ++i) EXPECT_NE(GBoardPictures[c][i], 0u) << c << " " << i;
  EXPECT_EQ(GBoardLoadBuffer, 0u) << "the decoder took the last file";
  const u32 before = heap_free();
  Shell_FreeBoardParts();
  EXPECT_GT(heap_free(), before);
  for (s32 c = 0; c < 3; ++c)
    for (s32 i = 0; i < 15; ++i) EXPECT_EQ(GBoardPictures[c][i], 0u);
}

TEST_F(BoardSelect, StoredChoicesPastTheirColumnsStartAtTheFirstItem) {
  CareerData.deck[0] = 8;
  CareerData.trucks[0] = 3;
  CareerData.wheels[0] = 200;
  GBoardSelectSkater = 0;
  Shell_LoadBoardParts();
  EXPECT_EQ(GBoardColumnBase[0], 0);
  EXPECT_EQ(GBoardColumnBase[1], TRUCKS_MEDIUM);
  EXPECT_EQ(GBoardColumnBase[2], 0);
  Shell_FreeBoardParts();
}

TEST_F(BoardSelect, LockedDecksShowTheLockAndCannotBeTaken) {
  // No tapes: only deck 0 is open. Down twice to deck 2, accept (refused), back.
  for (s32 mode : {1, 2}) {
    GameMode = mode;
    sounds().clear();
    views.clear();
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
    press({kDown, kDown, kCross}, 60, kTriangle);
    EXPECT_EQ(Shell_BoardSelect(0), -1);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().deck, 2);
    EXPECT_STREQ(views.back().banner_text, mode == 1 ? "Get 6 tapes to unlock" : "Unlock in career mode");
    EXPECT_EQ(sounds(), (std::vector<s32>{149, 149, SOUND_REFUSED, SOUND_BACK}));
    EXPECT_EQ(CareerData.deck[0], 0) << "nothing stored";
  }
  GBoardSelectSkater = 0;
  Shell_LoadBoardParts();
  EXPECT_STREQ(GBoardFileNames[0][0], synthetic_board_picture(0, 0).c_str());
  for (s32 j = 1; j < 8; ++j) EXPECT_STREQ(GBoardFileNames[0][j], "b1lock01.bmp") << j;
  Shell_FreeBoardParts();
}

TEST_F(BoardSelect, ColumnsWrapAndAcceptWritesTheUnlockedLevelsAttributes) {
  // Three tapes open deck 1. Up from deck 0 wraps to 7 and back down to 0; right to the trucks,
  // down three times (tight, loose, medium) and up once (loose, wrapping back); right to the
  // wheels, up once (the last wheel); accept.
  CareerData.records[0].tapes = 3;
  press({kUp, kDown, kRight, kDown, kDown, kDown, kUp, kRight, kUp}, 60, kCross);
  EXPECT_EQ(Shell_BoardSelect(0), 1);
  std::vector<s32> decks;
  for (const BoardSelectView& v : views)
    if (decks.empty() || decks.back() != v.deck) decks.push_back(v.deck);
  EXPECT_EQ(decks, (std::vector<s32>{0, 7, 0}));
  EXPECT_EQ(sounds().back(), SOUND_ACCEPT);
  EXPECT_EQ(CareerData.deck[0], 0);
  EXPECT_EQ(runs_of(&BoardSelectView::trucks), (std::vector<s32>{TRUCKS_MEDIUM, TRUCKS_TIGHT, TRUCKS_LOOSE, TRUCKS_MEDIUM, TRUCKS_LOOSE}));
  EXPECT_EQ(CareerData.trucks[0], TRUCKS_LOOSE);
  EXPECT_EQ(CareerData.wheels[0], 14);
  // The unlocked level (1) gives attribute k the value 1 + k, whatever deck was taken.
  EXPECT_EQ(std::vector<u8>(Player1Attributes, Player1Attributes + 5),
            (std::vector<u8>{u8(synthetic_level_attribute(1, 0)), u8(synthetic_level_attribute(1, 1)),
                             u8(synthetic_level_attribute(1, 2)), u8(synthetic_level_attribute(1, 3)), 5}));
}

TEST_F(BoardSelect, TheBannerSlidesOutAndInAndHoldsOnAFocusChange) {
  press({kDown, kRight}, 90, kTriangle);
  EXPECT_EQ(Shell_BoardSelect(0), -1);
  // States by runs, from the first frame that shows the deck scroll's pause.
  std::vector<s32> states;
  size_t first = 0;
  while (first < views.size() && views[first].banner_state != BANNER_PAUSE) ++first;
  ASSERT_LT(first, views.size());
  for (size_t i = first; i < views.size(); ++i) {
    if (states.empty() || states.back() != views[i].banner_state) states.push_back(views[i].banner_state);
  }
  ASSERT_GE(states.size(), 7u);
  EXPECT_EQ(std::vector<s32>(states.begin(), states.begin() + 7),
            (std::vector<s32>{BANNER_PAUSE, BANNER_OUT, BANNER_IN, BANNER_SETTLE, BANNER_REST, BANNER_HOLD, BANNER_REST}));
  // The focus moved to the trucks.
  EXPECT_EQ(views.back().focus, BOARD_TRUCKS);

  // A hold entered while the banner slides keeps it still in that frame and the next.
  BoardBanner b{};
  b.state = BANNER_IN;
  b.counter = 5;
  b.step = 10;
  board_banner_hold(b);
  std::vector<s32> xs;
  for (int frame = 0; frame < 4; ++frame) {
    board_banner_step(b, nullptr);
    xs.push_back(b.x);
  }
  EXPECT_EQ(xs, (std::vector<s32>{0, 0, 10, 20}));
  EXPECT_EQ(b.counter, 3) << "the slide goes on where it was held";
}

TEST_F(BoardSelect, PressesDuringAScrollAreTakenOneAtATime) {
  CareerData.records[0].tapes = 30;
  press({kDown, kDown, kDown}, 8, kCross);
  EXPECT_EQ(Shell_BoardSelect(0), 1);
  std::vector<s32> decks;
  for (const BoardSelectView& v : views)
    if (decks.empty() || decks.back() != v.deck) decks.push_back(v.deck);
  EXPECT_EQ(decks, (std::vector<s32>{0, 1, 2, 3}));
  EXPECT_EQ(CareerData.deck[0], 3);
}

TEST_F(BoardSelect, AcceptDuringAScrollStoresTheCheckedDeckAndTheTrucksWhereTheyRest) {
  // A deck scroll shows the incoming deck at once, but the deck whose lock is checked (and the
  // banner's) changes only when the scroll ends: that one is stored. With no tapes Up from deck
  // 0 shows the locked deck 7 while accept still finds deck 0.
  struct Case {
    s32 tapes;
    u8 deck;
    u32 button;
    u32 after;  // blanks from the press to accept
  };
  for (const Case& c : {Case{0, 0, kUp, 6}, Case{0, 0, kUp, 8}, Case{0, 0, kDown, 6}, Case{30, 3, kUp, 8},
                        Case{30, 3, kDown, 8}}) {
    SCOPED_TRACE(testing::Message() << c.tapes << " tapes, deck " << int(c.deck) << ", " << (c.button == kUp ? "up" : "down") << " +"
                                    << c.after);
    Career_Init();
    CareerData.records[0].tapes = c.tapes;
    CareerData.deck[0] = c.deck;
    views.clear();
    sounds().clear();
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
    script({{20, c.button}, {24, 0}, {20 + c.after, kCross}, {24 + c.after, 0}, {120, kTriangle}, {124, 0}});
    EXPECT_EQ(Shell_BoardSelect(0), 1);
    ASSERT_FALSE(views.empty());
    if (c.button == kUp) {
      EXPECT_NE(views.back().visible[BOARD_DECK], c.deck) << "accept came while the scroll showed the next deck";
    }
    EXPECT_EQ(views.back().deck, c.deck);
    EXPECT_EQ(sounds(), (std::vector<s32>{149, SOUND_ACCEPT}));
    EXPECT_EQ(CareerData.deck[0], c.deck);
  }
  // The trucks are stored where their scroll comes to rest, and their turn value is that one's.
  for (u32 button : {kDown, kUp}) {
    SCOPED_TRACE(button == kUp ? "up" : "down");
    Career_Init();
    views.clear();
    Shell_FreeFileSet();
    Shell_ResetFileSetState();
    script({{20, kRight}, {24, 0}, {40, button}, {44, 0}, {48, kCross}, {52, 0}});
    EXPECT_EQ(Shell_BoardSelect(0), 1);
    const u8 ends_on = button == kDown ? TRUCKS_TIGHT : TRUCKS_LOOSE;
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().trucks, TRUCKS_MEDIUM) << "accept came before the scroll ended";
    EXPECT_EQ(CareerData.trucks[0], ends_on);
    EXPECT_EQ(Player1Attributes[4], u8(kSyntheticTruckTurns[ends_on]));
  }
}

TEST_F(BoardSelect, ASlotWithoutItsPictureDrawsNothing) {
  // The one-player columns with nothing loaded and no lock picture: every focus draws the same
  // (its clip only); the trucks' picture, once loaded, is drawn.
  u32 pictures[3][WHEEL_COLUMN_ITEMS] = {};
  BoardPlayer p{};
  const s32 frames[3][4] = {{144, 117, 127, 280}, {289, 261, 155, 134}, {429, 273, 118, 110}};
  const s32 counts[3] = {8, 3, 15};
  for (s32 c = 0; c < 3; ++c) {
    p.columns[c] = BoardColumn{frames[c][0], frames[c][1], frames[c][2], frames[c][3], 0, 0, counts[c], pictures[c], {}, nullptr, nullptr};
    board_column_start(p.columns[c], 1);
  }
  auto drawn = [&] {
    const u32 before = PrimPtr;
    board_draw_columns(p);
    return PrimPtr - before;
  };
  std::vector<u32> bytes;
  for (s32 focus = 0; focus < 3; ++focus) {
    p.focus = focus;
    bytes.push_back(drawn());
  }
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_EQ(bytes[1], bytes[2]);
  SlicedImage* trucks = board_load_now("T1_mdium.bmp");
  ASSERT_NE(trucks, nullptr);
  pictures[BOARD_TRUCKS][1] = psx_addr(trucks);
  EXPECT_GT(drawn(), bytes[2]);
  board_release_slots(p);
  vdelete<VTABLE_AT_FRONT_END>(trucks);
}

}  // namespace
