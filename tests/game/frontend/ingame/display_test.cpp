// What the in-game screens draw, read back from the glyphs and quads of a frame: the blinking
// reinsert request and demo caption, the sliding statistics columns, names cut at their first
// space, the HORSE loss line, the graffiti statistics and the prompts' button icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/texture/texture.h"
#include "game/play/career/career.h"
#include "game/world/bits/bits.h"
#include "tests/game/engine/text/glyph_reader.h"
#include "tests/game/frontend/ingame/ingame_test.h"

using namespace ingame_test;

namespace {

class InGameDisplay : public InGame {
 protected:
  // The texts of one frame drawn in the current menu code, top to bottom.
  static std::vector<text_test::ShownRow> drawn() {
    frame();
    Front_Display();
    return text_test::shown_rows(linked_at(TextOTLayer), kWordGap);
  }
  static std::string all_text() {
    std::string all;
    for (const auto& r : drawn()) all += (all.empty() ? "" : " | ") + r.text;
    return all;
  }
  static constexpr s32 kWordGap = 6;
};

// Texts at one height are one row: the words of a text run together, texts apart from each
// other are a space apart.
const text_test::ShownRow* row_with(const std::vector<text_test::ShownRow>& rows, const std::string& text) {
  for (const auto& r : rows)
    if (r.text.find(text) != std::string::npos) return &r;
  return nullptr;
}

TEST_F(InGameDisplay, TheReinsertRequestBlinksEveryTenSteps) {
  // Pad 1 is out, so the request stays up; the engine's logic runs every other frame, each run
  // one step.
  Controls[0].connection = 0;
  GamePaused = 1;
  PausedStatus = PAUSED_REINSERTCONTROLLER;
  std::string seen;
  for (s32 step = 0; step < 60; ++step) {
    Game_Logic();
    Game_Logic();
    ASSERT_EQ(PausedStatus, PAUSED_REINSERTCONTROLLER);
    seen += row_with(drawn(), "PLEASEREINSERTCONTROLLER") ? '1' : '0';
  }
  // Runs of ten steps shown and ten hidden, wherever the step count stood at the start.
  std::vector<s32> runs;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i == 0 || seen[i] != seen[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  ASSERT_GE(runs.size(), 5u) << seen;
  EXPECT_LE(runs.front(), 10) << seen;
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 10) << seen;
}

TEST_F(InGameDisplay, TheDemoCaptionHidesTwelveFramesInEvery48) {
  // One caption centred with one player, one over each half with two; from the first frame on
  // it shows 36 frames and hides 12.
  for (s32 players : {1, 2}) {
    SCOPED_TRACE(players);
    NumPlayers = players;
    GDemoBlink = 0;
    std::string seen, expected;
    for (s32 f = 0; f < 3 * 48; ++f) {
      frame();
      Front_PrintDemo();
      const auto rows = text_test::shown_rows(linked_at(TextOTLayer), kWordGap);
      const text_test::ShownRow* caption = row_with(rows, "DEMOMODE");
      seen += caption ? '1' : '0';
      expected += f % 48 < 36 ? '1' : '0';
      if (caption && f == 0) {
        EXPECT_EQ(caption->text, players == 1 ? "DEMOMODE" : "DEMOMODE DEMOMODE");
      }
    }
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(InGameDisplay, StatisticsColumnsSlideInBy30ToTheirColumns) {
  GameMode = GAMEMODE_SINGLE_SESSION;
  Skater1->panel.score = 1234;
  Front_SwitchOnEndLevelMenu();
  ASSERT_EQ(PausedStatus, PAUSED_RESULTS);
  EXPECT_EQ(GStatLeftX[0], -220);
  EXPECT_EQ(GStatRightX[1], 512 + 190);
  for (s32 f = 1; f <= 14; ++f) {
    SCOPED_TRACE(f);
    const auto rows = drawn();
    const s32 left = std::min(-220 + 30 * f, 90);
    EXPECT_EQ(GStatLeftX[0], left);
    EXPECT_EQ(GStatRightX[0], std::max(732 - 30 * f, 410));
    const text_test::ShownRow* total = row_with(rows, "TOTALSCORE");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->x, left) << "left-justified at its column";
    EXPECT_NE(total->text.find(" 1234"), std::string::npos);
    EXPECT_EQ(row_with(rows, "NONE") != nullptr, left == 90) << "the best combo once the columns are in";
  }
  // The high-score table's columns rest at 180 and 412.
  PausedStatus = PAUSED_HIGHSCORES;
  for (s32 f = 0; f < 20; ++f) drawn();
  for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
    EXPECT_EQ(GStatLeftX[i], 180);
    EXPECT_EQ(GStatRightX[i], 412);
  }
}

TEST_F(InGameDisplay, HighScoreNamesShowTheirFirstWord) {
  LevelIndex = 0;
  SHighScoreEntry& e = CareerData.high_scores[0][0];
  std::memcpy(e.initials, "ABC", 4);
  e.skater = 3;
  e.score = 4321;
  roster_row(3).display_name = synthetic_string("Bob Burnquist");
  GHighScoreEntry = -1;
  PausedStatus = PAUSED_HIGHSCORES;
  const auto rows = drawn();
  const text_test::ShownRow* first = row_with(rows, "4321");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->text.find(" BOB 4321"), std::string::npos) << first->text;
  EXPECT_EQ(first->text.find("BURNQUIST"), std::string::npos);
}

TEST_F(InGameDisplay, TheLastMissReadsYouAreAOrAnAndTheWord) {
  GameMode = GAMEMODE_HORSE;
  NumPlayers = 2;
  Skater2 = test_record<CRindo>();
  for (const char* word : {"ZEP", "ONE"}) {
    SCOPED_TRACE(word);
    std::memcpy(CareerData.horse_word, word, 4);
    CareerData.horse_length = 3;
    GHorsePhase = 1;
    HorseTurn = 0;
    GHorseTarget = 700;
    GHorseLetters[0] = 2;
    GHorseLetters[1] = 0;
    Skater1->panel.points_to_count = 100;
    GHorseShowStep = 0;
    GHorseGameOver = 0;
    PausedStatus = PAUSED_RESULTS;
    std::vector<text_test::ShownRow> rows;
    for (int f = 0; f < 20; ++f) rows = drawn();
    EXPECT_NE(row_with(rows, word[0] == 'O' ? "YOUAREAN" : "YOUAREA"), nullptr);
    EXPECT_EQ(row_with(rows, "YOUAREAN") != nullptr, word[0] == 'O');
    const text_test::ShownRow* loss = row_with(rows, "YOUAREA");
    ASSERT_NE(loss, nullptr);
    EXPECT_EQ(loss->r, 255) << "the loss colour once the text has grown";
    EXPECT_NE(row_with(rows, word), nullptr);
  }
}

TEST_F(InGameDisplay, GraffitiResultsShowTheWinnerAndBothPlayersStatistics) {
  GameMode = GAMEMODE_GRAFFITI;
  NumPlayers = 2;
  Skater2 = test_record<CRindo>();
  Skater1->graffiti_count = 3;
  Skater1->steals = 1;
  Skater2->graffiti_count = 5;
  Skater2->steals = 2;
  GraffitiTallies[0] = {4, 6, 0, 9};  // wins, losses, streak, best
  GraffitiTallies[1] = {6, 4, 2, 11};
  PausedStatus = PAUSED_RESULTS;
  const auto rows = drawn();
  EXPECT_NE(row_with(rows, "PLAYERTWOWINS"), nullptr);
  const std::vector<std::string> lines = {"TAGS 3 TAGS 5", "STEALS 1 STEALS 2", "HIGH 9 HIGH 11",
                                          "WINS 4 WINS 6", "LOSSES 6 LOSSES 4", "STREAK 0 STREAK 2"};
  for (const std::string& line : lines) {
    const text_test::ShownRow* r = row_with(rows, line);
    ASSERT_NE(r, nullptr) << line;
    EXPECT_EQ(r->x, 50) << "labels at x + 20";
    EXPECT_EQ((std::vector<u8>{r->r, r->g, r->b}), (std::vector<u8>{32, 32, 128})) << "player 1's colour";
  }
  Skater2->graffiti_count = 3;
  EXPECT_NE(row_with(drawn(), "TIE"), nullptr);
}

TEST_F(InGameDisplay, PromptsShowTheButtonIconsOfThePanel) {
  // Two frames of the "Buttons" animation: accept, then back; a frame 16 x 12, 4 to the right
  // and 2 up of its place, authored for 320 columns.
  struct Anim {
    TextureAnimHeader header;
    TextureAnimFrame frames[2];
  };
  auto* textures = test_record<std::array<Texture, 2>>();
  auto* anim = test_record<Anim>();
  anim->header.frame_count = 2;
  for (u32 i = 0; i < 2; ++i) {
    (*textures)[i].u0 = u8(10 + i);
    anim->frames[i].word = u32(u8(4)) | u32(u8(-2)) << 8 | 16u << 16 | 12u << 24;
    anim->frames[i].texture = psx_addr(&(*textures)[i]);
  }
  Bit_ButtonsAnim = psx_addr(anim->frames);
  struct Icon {
    s32 x0, y0, x1, y1;
    u8 u0;
  };
  const auto icons = [] {
    std::vector<Icon> out;
    for (u32 p : linked_at(0))
      if (psx_ref<POLY_FT4>(p).code == 0x2C) {
        const POLY_FT4& q = psx_ref<POLY_FT4>(p);
        out.push_back({q.x0, q.y0, q.x3, q.y3, q.u0});
      }
    return out;
  };
  // One centred prompt: the accept icon at 192; "go back" and "select": back at 64, accept at 320.
  PausedStatus = PAUSED_SOUNDLEVELS;
  drawn();
  auto one = icons();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x0, 192 + 4 * 512 / 320);
  EXPECT_EQ(one[0].x1, 192 + 4 * 512 / 320 + 16 * 512 / 320);
  EXPECT_EQ(one[0].y0, 209);
  EXPECT_EQ(one[0].y1, 221);
  EXPECT_EQ(one[0].u0, 10);
  Front_BuildPauseMenu();
  PausedStatus = PAUSED_MENU;
  drawn();
  auto two = icons();
  ASSERT_EQ(two.size(), 2u);
  std::sort(two.begin(), two.end(), [](const Icon& a, const Icon& b) { return a.x0 < b.x0; });
  EXPECT_EQ(two[0].x0, 64 + 6);
  EXPECT_EQ(two[0].u0, 11);
  EXPECT_EQ(two[1].x0, 320 + 6);
  EXPECT_EQ(two[1].u0, 10);
  // An animation of one frame has no back icon; without the animation only the texts show.
  anim->header.frame_count = 1;
  drawn();
  two = icons();
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].x0, 320 + 6);
  Bit_ButtonsAnim = 0;
  drawn();
  EXPECT_TRUE(icons().empty());
}

}  // namespace
