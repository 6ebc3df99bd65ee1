// Competitions: the judges' marks of a run and their mends (signed penalties, the 64-bit base),
// a new competition's draws, the standings' totals and order, the judges and standings screens
// by frame, the result and closing screens with their medals, films and menu codes, the marquee,
// and a whole competition of three heats worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/movie/movie.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/pickups/pickups.h"
#include "media/cd/cd_library.h"
#include "runtime/clock/game_vblank_count.h"
#include "tests/game/engine/engine_test.h"
#include "tests/support/psx_redirect.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/select_tables.h"

namespace {

constexpr s32 kArena = 3;

std::vector<s32> sounds, films, cd_commands;

// A medal object as made: its type, the side it stands on (-1, 0, 1), scale and hover amplitude.
struct Made {
  s32 type, side, scale, amplitude;
};
Made made(u32 address) {
  const CPowerUp* m = psx_ptr<CPowerUp>(address);
  const s32 x = m->base.x;
  return {m->object_type - PICKUP_MEDAL_GOLD + MEDAL_GOLD, x < 0 ? -1 : x > 0 ? 1 : 0, m->scale[0], m->hover_amplitude};
}

SCompetition& C() { return CompetitionState; }

class Competition : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sounds.clear();
    films.clear();
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 id, s32, s32) -> u32 {
      sounds.push_back(id);
      return 1;
    });
    psx_test_redirect(at::GameFMV_PlayMovie.address, +[](s32 film) -> s32 {
      films.push_back(film);
      return 0;
    });
    cd_commands.clear();
    psx_test_redirect(at::CdControlB.address, +[](u8 command, u8*, u8*) -> int {
      cd_commands.push_back(command);
      return 1;
    });
    GameMode = GAMEMODE_CAREER;
    LevelIndex = kArena;
    Player1Skater = 4;
    skater = test_record<CRindo>();
    skater->roster_row = 4;
    Skater1 = skater;
    Competition_StaticInit();
  }
  void TearDown() override {
    Skater1 = nullptr;
    EngineTest::TearDown();
  }
  // A new competition whose judges think nothing of anyone.
  void start(u32 vblanks = 1234) {
    VblankCount = vblanks;
    Competition_Init();
    for (s32 j = 0; j < JUDGES; ++j) judge(j) = {kNobody, 0, kNobody, 0};
  }
  // The judges' random terms of the next marks: per judge its penalty draw, then its stumble.
  static std::vector<s32> stumbles(u32 seed) {
    Redbook_InitialRand(static_cast<s32>(seed));
    std::vector<s32> out;
    for (s32 j = 0; j < JUDGES; ++j) {
      Redbook_Rnd(15);
      out.push_back(Redbook_Rnd(8));
    }
    Redbook_InitialRand(static_cast<s32>(seed));
    return out;
  }
  void run(u32 score, u16 bails = 0) {
    skater->panel.score = score;
    skater->panel.bails = bails;
  }
  static std::vector<s32> marks() { return {C().judge_score, C().judge_score + JUDGES}; }
  static std::vector<std::string> texts() {
    const CompetitionText* t = nullptr;
    const s32 n = Competition_ShownTexts(&t);
    std::vector<std::string> out;
    for (s32 i = 0; i < n; ++i) out.push_back(t[i].text);
    return out;
  }
  static const CompetitionText* text_at(s32 x, s32 y) {
    const CompetitionText* t = nullptr;
    const s32 n = Competition_ShownTexts(&t);
    for (s32 i = 0; i < n; ++i)
      if (t[i].x == x && t[i].y == y) return &t[i];
    return nullptr;
  }
  static bool shows(const std::string& s) {
    for (const std::string& t : texts())
      if (t == s) return true;
    return false;
  }
  static constexpr u8 kNobody = 0xEE;
  CRindo* skater = nullptr;
};

TEST_F(Competition, BasesFollowTheThresholdsAndDoNotWrapOnHugeScores) {
  start();
  struct Case {
    u32 score;
    s64 base;
  } cases[] = {
      {0, 300},     {1, 300},     {5000, 820},  {12500, 895},    {15000, 920},
      {30000, 975}, {40000, 980}, {1078575, 1557}, {1078576, 1557}, {0xFFFFFFFFu, 2387051},
  };
  for (const Case& c : cases) EXPECT_EQ(Competition_BaseScore(c.score), c.base) << c.score;
  // Level 8's anchors.
  LevelIndex = 8;
  start();
  EXPECT_EQ(Competition_BaseScore(35000), 935);
  EXPECT_EQ(Competition_BaseScore(25000), 860);
}

TEST_F(Competition, JudgesMarkTheRunWithTheirLikesAndDropTheBestAndWorst) {
  start();
  const s32 player = C().player;
  // Everyone likes the player: each bonus lands the marks on 900, 916, 916, 917, 950.
  const s32 target[5] = {900, 916, 916, 917, 950};
  std::vector<s32> r8 = stumbles(77);
  for (s32 j = 0; j < JUDGES; ++j) judge(j) = {static_cast<u8>(player), static_cast<u8>(target[j] - 895 + r8[j]), kNobody, 0};
  run(12500);
  Competition_JudgeLogic();
  EXPECT_EQ(marks(), (std::vector<s32>{900, 916, 916, 917, 950}));
  EXPECT_EQ(C().lowest, 0);
  EXPECT_EQ(C().highest, 4);
  EXPECT_EQ(C().heat_score[player][0], 2749 / 3);
  EXPECT_EQ(C().judge_frames, 1u);
  // A second call of the same screen only counts the frame.
  Competition_JudgeLogic();
  EXPECT_EQ(C().judge_frames, 2u);

  // Of equal marks the first is the lowest, and the first of the others the highest.
  const s32 tied[5] = {916, 900, 950, 900, 950};
  r8 = stumbles(78);
  for (s32 j = 0; j < JUDGES; ++j) judge(j).bonus = static_cast<u8>(tied[j] - 895 + r8[j]);
  C().judge_frames = 0;
  Competition_JudgeLogic();
  EXPECT_EQ(C().lowest, 1);
  EXPECT_EQ(C().highest, 2);
  EXPECT_EQ(C().heat_score[player][0], (916 + 900 + 950) / 3);
}

TEST_F(Competition, BailsAndDislikesTakeMarksDownToZeroNeverToTheTop) {
  start();
  const s32 player = C().player;
  // A run of 1 point and 30 bails: base 300, the penalty 300. Judge 0 likes the player (+20),
  // judge 1 dislikes it with a malus larger than its mark, judge 2 with a smaller one.
  std::vector<s32> r8 = stumbles(5);
  judge(0) = {static_cast<u8>(player), 20, kNobody, 0};
  judge(1) = {kNobody, 0, static_cast<u8>(player), 29};
  run(1, 30);
  Competition_JudgeLogic();
  EXPECT_EQ(marks(), (std::vector<s32>{20 - r8[0], 0, 0, 0, 0}));

  // No bails: the malus counts only below the mark.
  r8 = stumbles(6);
  judge(2) = {kNobody, 0, static_cast<u8>(player), 10};
  judge(1).malus = 200;
  run(12500);
  C().judge_frames = 0;
  Competition_JudgeLogic();
  EXPECT_EQ(C().judge_score[1], 895 - r8[1] - 200);
  EXPECT_EQ(C().judge_score[2], 895 - r8[2] - 10);
  EXPECT_EQ(C().judge_score[3], 895 - r8[3]);
  // Thirty-one bails cost at least 310 from each judge: the penalty stops at 300.
  r8 = stumbles(7);
  run(12500, 31);
  C().judge_frames = 0;
  Competition_JudgeLogic();
  EXPECT_EQ(C().judge_score[3], 895 - 300 - r8[3]);

  // A run of nothing is nothing from every judge, whatever they like.
  run(0);
  C().judge_frames = 0;
  Competition_JudgeLogic();
  EXPECT_EQ(marks(), (std::vector<s32>{0, 0, 0, 0, 0}));
  EXPECT_EQ(C().heat_score[player][0], 0);
  // A top mark stays 999.
  run(5000000);
  C().judge_frames = 0;
  Competition_JudgeLogic();
  EXPECT_EQ(C().judge_score[3], 999);
}

TEST_F(Competition, ANewCompetitionDrawsTheJudgesAndRanksFromTheVerticalBlankCount) {
  for (s32 slot : {4, 10}) {
    SCOPED_TRACE(slot);
    Player1Skater = slot;
    VblankCount = 4321;
    Competition_Init();
    // The draws in their order: the hidden skater's place, the judges, the ranks' free places.
    Redbook_InitialRand(4321);
    const s32 player = slot == 10 ? Redbook_Rnd(10) : slot;
    EXPECT_EQ(C().player, player);
    for (s32 i = 0; i < COMPETITORS; ++i) EXPECT_EQ(C().slot[i], i == player && slot == 10 ? 10 : i);
    for (s32 j = 0; j < JUDGES; ++j) {
      const s32 liked = Redbook_Rnd(10), disliked = Redbook_Rnd(10), bonus = Redbook_Rnd(30), malus = Redbook_Rnd(30);
      EXPECT_EQ(judge(j).liked, liked);
      EXPECT_EQ(judge(j).disliked, disliked);
      EXPECT_EQ(judge(j).bonus, bonus);
      EXPECT_EQ(judge(j).malus, malus);
    }
    std::vector<s32> free_places{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, rank(10);
    for (s32 i = 0; i < 10; ++i) {
      const s32 k = Redbook_Rnd(10 - i);
      rank[free_places[k]] = i;
      free_places.erase(free_places.begin() + k);
    }
    for (s32 p = 0; p < 10; ++p)
      if (rank[p] == 9) rank[p] = rank[player];
    rank[player] = 0xFF;
    for (s32 p = 0; p < 10; ++p) EXPECT_EQ(C().rank[p], rank[p]) << p;
    std::vector<s32> held;
    for (s32 p = 0; p < 10; ++p)
      if (p != player) held.push_back(C().rank[p]);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<s32>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (s32 i = 0; i < 10; ++i) EXPECT_EQ(C().order[i], i);
    EXPECT_EQ(C().heat, 0);
    EXPECT_EQ(CompAnchors[0], 975);
    EXPECT_EQ(CompAnchors[4], 520);
  }
  // A roster slot beyond the competitors competes as the first, drawing nothing for it.
  Player1Skater = 12;
  VblankCount = 4321;
  Competition_Init();
  EXPECT_EQ(C().player, 0);
  Redbook_InitialRand(4321);
  EXPECT_EQ(judge(0).liked, Redbook_Rnd(10));
}

TEST_F(Competition, TotalsCountTheBestTwoHeatsAndTheComputersScoreByRank) {
  start();
  const s32 player = C().player;
  const u16 heats[2][3] = {{900, 850, 950}, {800, 800, 900}};
  for (s32 i = 0; i < 3; ++i) C().heat_score[0][i] = heats[0][i], C().heat_score[1][i] = heats[1][i];
  C().heat = 2;
  EXPECT_EQ(Competition_Total(0), 1850);
  EXPECT_EQ(Competition_Total(1), 1700);
  EXPECT_EQ(Competition_DroppedHeat(1), 0);  // the earlier of equals
  C().heat = 1;
  C().heat_score[0][2] = 0;
  EXPECT_EQ(Competition_Total(0), 1750);
  C().heat = 0;
  EXPECT_EQ(Competition_Total(0), 900);

  // The computers' heat: ranks 0-2 from the anchors, the rest drawn above A4; a liking judge
  // adds, a disliking one takes away.
  const s32 other = player == 0 ? 1 : 0;
  judge(0) = {static_cast<u8>(other), 12, kNobody, 0};
  judge(1) = {static_cast<u8>(other), 3, static_cast<u8>(other), 7};
  Redbook_InitialRand(99);
  std::vector<s32> expected(10, 0);
  for (s32 i = 0; i < 10; ++i) {
    if (i == player) continue;
    const s32 r = C().rank[i];
    const s32 base = r == 0 ? 920 : r == 1 ? 870 : r == 2 ? 820 : 520 + Redbook_Rnd(300);
    expected[i] = base - Redbook_Rnd(18) + (i == other ? 12 + 3 - 7 : 0);
  }
  Redbook_InitialRand(99);
  C().heat_score[player][0] = 0;
  Competition_LadderLogic();
  for (s32 i = 0; i < 10; ++i) EXPECT_EQ(C().heat_score[i][0], expected[i]) << i;
  Competition_LadderLogic();
  EXPECT_EQ(C().ladder_frames, 2u);
  for (s32 i = 0; i < 10; ++i) EXPECT_EQ(C().heat_score[i][0], expected[i]) << "the screen's later frames score nothing";
}

TEST_F(Competition, TheJudgesScreenByFrame) {
  start();
  run(12500);
  Competition_JudgeLogic();
  C().highest = 4, C().lowest = 0;
  C().heat_score[C().player][0] = 916;
  for (u32 t = 1; t <= 100; ++t) {
    C().judge_frames = t;
    sounds.clear();
    Competition_JudgeDisplay();
    const bool tick = t == 1 || t == 16 || t == 31 || t == 46 || t == 61;
    const s32 fade = t <= 75 ? 0 : std::min<s32>(4 * t - 300, 100);
    std::vector<s32> expected_sounds;
    if (tick) expected_sounds.push_back(52);
    if (t == 100) expected_sounds.push_back(51);
    EXPECT_EQ(sounds, expected_sounds) << t;
    EXPECT_EQ(Competition_JudgeFullyDisplayed(), t == 100) << t;
    const CompetitionText* lowest = text_at(150, 90);
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->r, 122 - fade) << t;
    EXPECT_EQ(text_at(150, 110)->r, 122);
    const std::string judge2 = text_at(150, 110)->text;
    EXPECT_EQ(judge2, t > 15 ? "JUDGE 2     " + std::to_string(C().judge_score[1] / 10) + "." +
                                   std::to_string(C().judge_score[1] % 10)
                             : std::string("JUDGE 2"));
  }
  EXPECT_EQ(texts()[0], "HEAT 1 OVER!");
  EXPECT_TRUE(shows("HEAT 1 SCORE - "));
  EXPECT_EQ(text_at(335, 195)->scale, 384);
  EXPECT_STREQ(text_at(335, 195)->text, "91.6");
  // The sound of the score once only.
  sounds.clear();
  Competition_JudgeDisplay();
  EXPECT_EQ(sounds, std::vector<s32>{});

  // Hurried on its first frame: everything at once.
  ASSERT_EQ(Competition_NewHeat(), 1);
  Competition_JudgeLogic();
  Competition_SetJudgeTimer();
  Competition_JudgeLogic();
  Competition_JudgeDisplay();
  EXPECT_TRUE(Competition_JudgeFullyDisplayed());
  EXPECT_TRUE(shows("HEAT 2 SCORE - "));
}

TEST_F(Competition, TheStandingsFillInRowByRowAndClimb) {
  start();
  // Heat 2 of a competition: competitor 9 beats everyone on the best two heats.
  for (s32 i = 0; i < 10; ++i)
    for (s32 h = 0; h < 3; ++h) C().heat_score[i][h] = static_cast<u16>(500 + 10 * i + h);
  C().heat_score[9][0] = 100;  // its dropped heat
  C().heat = 2;
  C().ladder_frames = 1;  // the logic has run
  std::vector<std::vector<s32>> orders;
  for (u32 t = 1; t <= 201; ++t) {
    C().ladder_frames = t;
    sounds.clear();
    Competition_LadderDisplay();
    const bool row_start = t % 20 == 1 && t <= 181;
    EXPECT_EQ(sounds.size(), row_start ? 3u : 0u) << t;
    EXPECT_EQ(Competition_LadderFullyDisplayed(), t > 200) << t;
    if (t == 30) {
      // Row 1 (competitor 1 at that moment, dropped heat 0) fades: 4 x (30 mod 20).
      const CompetitionText* row1 = text_at(250, 84);
      ASSERT_NE(row1, nullptr);
      EXPECT_EQ(row1->r, 122 - 40);
      EXPECT_STREQ(text_at(250, 98)->text, "52.0") << "earlier heats show at once";
      EXPECT_STREQ(text_at(370, 98)->text, "-");
    }
  }
  // Everyone climbed above those below them: best total first.
  const std::vector<s32> order(C().order, C().order + 10);
  EXPECT_EQ(order, (std::vector<s32>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(C().total[9], 591 + 592);
  EXPECT_STREQ(text_at(450, 70)->text, "118.3");
  EXPECT_EQ(text_at(250, 70)->r, 22);  // the dropped heat, faded
  EXPECT_EQ(texts()[0], "COMPETITION STANDINGS");
  EXPECT_STREQ(text_at(90, 70)->text, synthetic_display_name(9).c_str());

  // Heat 0: nothing shown of a row before its time, its heat and total after.
  start();
  C().heat_score[3][0] = 880;
  C().ladder_frames = 61;  // rows 0 to 3 are in; row 3 climbs to the top
  Competition_LadderDisplay();
  EXPECT_EQ(C().order[0], 3);
  EXPECT_STREQ(text_at(250, 70)->text, "0.0") << "drawn before the climb";
  Competition_LadderDisplay();
  EXPECT_STREQ(text_at(250, 70)->text, "88.0");
  EXPECT_STREQ(text_at(450, 70)->text, "88.0");
  EXPECT_STREQ(text_at(250, 112)->text, "0.0");
  EXPECT_STREQ(text_at(250, 126)->text, "-");
  EXPECT_STREQ(text_at(450, 126)->text, "-");
  EXPECT_STREQ(text_at(310, 70)->text, "-");
  Competition_SetLadderTimer();
  Competition_LadderDisplay();
  EXPECT_TRUE(Competition_LadderFullyDisplayed());
}

TEST_F(Competition, QuittingEarlyTheOthersSkateTheRestAndThePlayerScoresNothing) {
  start();
  const s32 player = C().player;
  for (s32 i = 0; i < 10; ++i) C().heat_score[i][0] = static_cast<u16>(600 + i);
  C().heat_score[player][0] = 990;
  ASSERT_EQ(Competition_NewHeat(), 1);  // after heat 1's standings: "End Competition"
  Competition_WinLoseDisplay();
  EXPECT_EQ(C().heat, 3);
  EXPECT_EQ(C().heat_score[player][1], 0);
  EXPECT_EQ(C().heat_score[player][2], 0);
  for (s32 i = 0; i < 10; ++i) {
    if (i == player) continue;
    EXPECT_NE(C().heat_score[i][1], 0) << i;
    EXPECT_NE(C().heat_score[i][2], 0) << i;
  }
  EXPECT_EQ(C().total[player], 990);
  // The final order: totals falling, equals keeping the lower index first.
  for (s32 p = 1; p < 10; ++p) {
    const s32 a = C().rank[p - 1], b = C().rank[p];
    EXPECT_TRUE(C().total[a] > C().total[b] || (C().total[a] == C().total[b] && a < b)) << p;
  }
}

TEST_F(Competition, TheFinalOrderKeepsTheLowerIndexFirstOnEqualTotals) {
  start();
  C().player = 5;
  for (s32 i = 0; i < 10; ++i)
    for (s32 h = 0; h < 3; ++h) C().heat_score[i][h] = 500;
  C().heat_score[7][0] = C().heat_score[7][1] = 600;
  C().heat = 3;
  Competition_WinLoseDisplay();
  EXPECT_EQ(std::vector<s32>(C().rank, C().rank + 10), (std::vector<s32>{7, 0, 1, 2, 3, 4, 5, 6, 8, 9}));
  EXPECT_EQ(texts()[0], "You lose!");
  EXPECT_TRUE(shows(synthetic_display_name(7) + ": 1st place"));
  EXPECT_TRUE(shows(synthetic_display_name(1) + ": 3rd place"));
  EXPECT_TRUE(shows("7th"));
  EXPECT_EQ(sounds, std::vector<s32>{47});
  Competition_WinLoseDisplay();
  EXPECT_EQ(sounds, std::vector<s32>{47});
  EXPECT_EQ(C().medal[0], 0u);
  // Without a medal, accept leaves for the end-of-run menu.
  s32 status = PAUSED_WINLOSE, accept = 1;
  Competition_WinLoseLogic(status, accept);
  EXPECT_EQ(status, PAUSED_ENDRUN);
  EXPECT_EQ(CareerData.results_left[4], 1u << kArena);
}

// The player wins the heat scores given; the others score nothing.
void winning_scores(s32 place) {
  SCompetition& c = CompetitionState;
  for (s32 i = 0; i < 10; ++i)
    for (s32 h = 0; h < 3; ++h) c.heat_score[i][h] = static_cast<u16>(i == c.player ? 900 : 50 * (i + 1));
  // place 0: the player first; 1 and 2: one or two others above.
  for (s32 k = 0; k < place; ++k) {
    const s32 i = c.player == k ? 9 : k;
    for (s32 h = 0; h < 3; ++h) c.heat_score[i][h] = 950;
  }
  c.heat = 3;
}

TEST_F(Competition, AMedalGoesIntoTheCareerAndStandsOnTheResultScreen) {
  struct Case {
    s32 place, type;
    const char* title;
    std::vector<s32> sounds;
  } cases[] = {{0, MEDAL_GOLD, "You win the Gold!", {45, 48}},
               {1, MEDAL_SILVER, "You win the Silver!", {48}},
               {2, MEDAL_BRONZE, "You win the Bronze!", {45}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.place);
    std::memset(&CareerData, 0, sizeof CareerData);
    sounds.clear();
    start();
    winning_scores(k.place);
    Competition_WinLoseDisplay();
    EXPECT_EQ(texts()[0], k.title);
    EXPECT_EQ(sounds, k.sounds);
    const u32 first = C().medal[0];
    ASSERT_NE(first, 0u);
    EXPECT_EQ(made(first).type, k.type);
    EXPECT_EQ(made(first).side, 0);
    EXPECT_EQ(made(first).scale, 0x800);
    EXPECT_EQ(made(first).amplitude, 10);
    EXPECT_EQ(CareerData.records[4].levels[kArena], 1u << k.type);
    EXPECT_EQ(C().level_bit, 1u << kArena);
    EXPECT_TRUE(shows("Next stop, the DOWNTOWN level."));
    // The medal's animation: the prompt from its 40th frame; accept waits for it.
    s32 status = PAUSED_WINLOSE, accept = 1;
    for (s32 f = 2; f <= 39; ++f) Competition_WinLoseDisplay();
    EXPECT_EQ(C().medal[0], first) << "made once";
    Competition_WinLoseLogic(status, accept);
    EXPECT_EQ(status, PAUSED_WINLOSE);
    Competition_WinLoseDisplay();
    Competition_WinLoseLogic(status, accept);
    EXPECT_EQ(status, PAUSED_SAVECAREER);
    EXPECT_EQ(C().medal[0], 0u);
    EXPECT_EQ(CareerData.results_left[4], 1u << kArena);
  }
}

TEST_F(Competition, TheUnlockMessagesByTheLevelsLeftBefore) {
  struct Case {
    s32 level;
    u32 left;
    const char* line;
    bool lifted;
  } cases[] = {{6, 0, "Next stop, SAN FRANCISCO.", false},
               {8, 0, "a medal in every competition.", true},
               {3, 0x148, "Now sit back and enjoy the show...", true},
               {3, 8, nullptr, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    std::memset(&CareerData, 0, sizeof CareerData);
    LevelIndex = k.level;
    start();
    CareerData.results_left[4] = k.left;
    winning_scores(0);
    Competition_WinLoseDisplay();
    Competition_WinLoseDisplay();
    if (k.line) {
      EXPECT_TRUE(shows(k.line));
    } else {
      EXPECT_EQ(texts().size(), 1u);
    }
    CPowerUp* m = psx_ptr<CPowerUp>(C().medal[0]);
    EXPECT_EQ(m->hover_amplitude == 2, k.lifted);
    if (k.lifted) {
      EXPECT_EQ(m->pos[1], m->base.y - 0x5000);
    }
    s32 status = 0, accept = 0;
    Competition_WinLoseLogic(status, accept);
    for (u32& md : C().medal) md = 0;
  }
}

TEST_F(Competition, TheThirdMedalFadesIntoTheFilmAndTheClosingScreen) {
  // Medals already won on levels 6 and 8; this is level 3's.
  CareerData.records[4].levels[6] = 1u << MEDAL_GOLD;
  CareerData.records[4].levels[8] = 1u << MEDAL_SILVER;
  start();
  winning_scores(2);
  for (s32 f = 0; f < 40; ++f) Competition_WinLoseDisplay();
  EXPECT_TRUE(Competition_AllMedals());
  EXPECT_FALSE(Competition_AllGolds());
  s32 status = PAUSED_WINLOSE, accept = 1;
  Competition_WinLoseLogic(status, accept);
  EXPECT_EQ(C().fading, 1);
  EXPECT_EQ(status, PAUSED_WINLOSE);
  accept = 0;
  for (s32 f = 0; f < 40 && status == PAUSED_WINLOSE; ++f) Competition_WinLoseLogic(status, accept);
  EXPECT_EQ(status, PAUSED_COMPENDGAME);
  EXPECT_EQ(films, std::vector<s32>{-11});
  EXPECT_EQ(cd_commands, std::vector<s32>{CdlStop}) << "the level's music stops before the film";
  EXPECT_EQ(C().fading, 0);
  EXPECT_EQ(C().medal[0], 0u);
  EXPECT_NE(DisplayBuffers[0].prim_start, 0u);
  EXPECT_EQ(DisplayBuffers[1].prim_start - DisplayBuffers[0].prim_start,
            static_cast<u32>(level_prim_allowance()) + DB_PRIM_BASE);

  // The closing screen: three medals in level order, made once however many frames it shows.
  Competition_EndGameDisplay();
  const std::vector<u32> three(C().medal, C().medal + 3);
  for (s32 f = 1; f < 45; ++f) Competition_EndGameDisplay();
  EXPECT_EQ(std::vector<u32>(C().medal, C().medal + 3), three) << "made once";
  for (u32 m : three) ASSERT_NE(m, 0u);
  EXPECT_EQ(made(three[0]).type, MEDAL_BRONZE);
  EXPECT_EQ(made(three[1]).type, MEDAL_GOLD);
  EXPECT_EQ(made(three[2]).type, MEDAL_SILVER);
  EXPECT_EQ(made(three[0]).side, -1);
  EXPECT_EQ(made(three[2]).side, 1);
  EXPECT_EQ(made(three[1]).scale, 0x500);
  EXPECT_EQ(made(three[1]).amplitude, 5);
  EXPECT_EQ(texts()[0], "Your third medal.. Good going!");
  status = PAUSED_COMPENDGAME;
  accept = 1;
  Competition_EndGameLogic(status, accept);
  EXPECT_EQ(status, PAUSED_SAVECAREER);
  EXPECT_EQ(GCreditsAsked, 1);
  EXPECT_EQ(C().medal[0], 0u);
  EXPECT_EQ(films, std::vector<s32>{-11});
}

TEST_F(Competition, AllGoldsEndWithTheSkatersFilm) {
  for (s32 level : {3, 6, 8}) CareerData.records[4].levels[level] = 1u << MEDAL_GOLD;
  start();
  for (s32 f = 0; f < 41; ++f) Competition_EndGameDisplay();
  for (u32 m : C().medal) {
    ASSERT_NE(m, 0u);
    EXPECT_EQ(made(m).type, MEDAL_GOLD);
    EXPECT_EQ(made(m).scale, 0x600);
    EXPECT_EQ(made(m).amplitude, 3);
  }
  EXPECT_EQ(texts()[0], "You scored all golds!");
  s32 status = PAUSED_COMPENDGAME, accept = 1;
  Competition_EndGameLogic(status, accept);
  EXPECT_EQ(C().fading, 1);
  accept = 0;
  for (s32 f = 0; f < 40 && status == PAUSED_COMPENDGAME; ++f) Competition_EndGameLogic(status, accept);
  EXPECT_EQ(status, PAUSED_SAVECAREER);
  EXPECT_EQ(films, std::vector<s32>{-12 - 4});
  EXPECT_EQ(cd_commands, std::vector<s32>{CdlStop});
}

TEST_F(Competition, TheMarqueeNamesTheLevelAndHeatAndScrolls) {
  C().heat = 1;
  Competition_ResetMarquee();
  EXPECT_EQ(std::string(C().marquee), synthetic_level_name(kArena) + " Place 4 - HEAT 2");
  EXPECT_EQ(C().heat, 1) << "a later heat keeps the competition";
  std::vector<s32> xs;
  for (s32 f = 0; f < 156; ++f) {
    Competition_MarqueeDisplay();
    xs.push_back(text_at(512 - static_cast<s32>((f % 154) * 5), 200) ? 1 : 0);
  }
  for (s32 f = 0; f < 156; ++f) EXPECT_EQ(xs[f], 1) << f;  // 0 .. 765, then 770 restarts at 0
  EXPECT_EQ(text_at(512 - 5, 200)->justify, 1);

  // Names longer than the buffer are cut, never written past it.
  const std::string long_name(120, 'N');
  GLevelTable[kArena].name = synthetic_string(long_name.c_str());
  C().heat = 0;
  VblankCount = 55;
  Competition_ResetMarquee();
  EXPECT_EQ(std::string(C().marquee), long_name.substr(0, MARQUEE_BYTES - 1));
  EXPECT_EQ(C().marquee_pos, 0u);
}

// A whole competition on the arena, driven as the menus drive it, against numbers worked out by
// hand from the generator's draws at vertical-blank count 2468: judges (liked, bonus, disliked,
// malus) (7, 29, 0, 14), (4, 2, 7, 1), (9, 15, 3, 19), (6, 29, 5, 15), (7, 12, 6, 9); ranks
// 4, 2, 6, 5, -, 3, 0, 7, 8, 1. Runs of 12,500, 40,000 (one bail) and 16,000 (two bails).
TEST_F(Competition, AWholeCompetitionOfThreeHeats) {
  psx_test_redirect(at::SFX_GetVoicePitch.address, +[](u32) -> s32 { return 4096; });
  VblankCount = 2468;
  struct Heat {
    u32 score;
    u16 bails;
    std::vector<s32> marks;
    s32 lowest, highest, average;
    std::vector<s32> order;
  } heats[3] = {
      {12500, 0, {893, 895, 895, 894, 890}, 4, 1, 894, {6, 4, 9, 1, 5, 3, 7, 0, 8, 2}},
      {40000, 1, {957, 969, 963, 964, 968}, 0, 1, 965, {6, 4, 9, 1, 5, 3, 7, 0, 8, 2}},
      {16000, 2, {879, 905, 892, 888, 875}, 4, 1, 886, {6, 4, 9, 1, 3, 7, 5, 0, 8, 2}},
  };
  for (s32 h = 0; h < 3; ++h) {
    SCOPED_TRACE(h);
    // The intro, the run with the crowd on, the judges, then the standings.
    Competition_ResetMarquee();
    sounds.clear();
    Crowd_Start();
    Crowd_TrickLanded(1500);
    Crowd_Bail(300);
    Crowd_Stop();
    EXPECT_EQ(sounds, (std::vector<s32>{44, 48, 46, 46, 47}));
    run(heats[h].score, heats[h].bails);
    for (s32 t = 1; t <= 100; ++t) {
      Competition_JudgeLogic();
      Competition_JudgeDisplay();
    }
    ASSERT_TRUE(Competition_JudgeFullyDisplayed());
    EXPECT_EQ(marks(), heats[h].marks);
    EXPECT_EQ(C().lowest, heats[h].lowest);
    EXPECT_EQ(C().highest, heats[h].highest);
    EXPECT_EQ(C().heat_score[4][h], heats[h].average);
    do {
      Competition_LadderLogic();
      Competition_LadderDisplay();
    } while (!Competition_LadderFullyDisplayed());
    EXPECT_EQ(std::vector<s32>(C().order, C().order + 10), heats[h].order);
    EXPECT_EQ(Competition_NewHeat(), h < 2 ? 1 : 0);
  }
  const u16 totals[10] = {1185, 1630, 1128, 1541, 1859, 1490, 1867, 1494, 1146, 1752};
  for (s32 i = 0; i < 10; ++i) EXPECT_EQ(C().total[i], totals[i]) << i;
  const u16 heats_of_6[3] = {934, 930, 933};
  for (s32 k = 0; k < 3; ++k) EXPECT_EQ(C().heat_score[6][k], heats_of_6[k]);

  // Second place: silver.
  sounds.clear();
  Competition_WinLoseDisplay();
  EXPECT_EQ(std::vector<s32>(C().rank, C().rank + 10), (std::vector<s32>{6, 4, 9, 1, 3, 7, 5, 0, 8, 2}));
  EXPECT_EQ(texts()[0], "You win the Silver!");
  EXPECT_EQ(sounds, std::vector<s32>{48});
  EXPECT_EQ(CareerData.records[4].levels[kArena], 1u << MEDAL_SILVER);
  EXPECT_EQ(CareerData.records[4].silver, 1);
  ASSERT_NE(C().medal[0], 0u);
  EXPECT_EQ(psx_ptr<CPowerUp>(C().medal[0])->object_type, PICKUP_MEDAL_SILVER);
  EXPECT_TRUE(shows("Next stop, the DOWNTOWN level."));
  s32 status = PAUSED_WINLOSE, accept = 1;
  for (s32 f = 0; f < 40; ++f) Competition_WinLoseDisplay();
  Competition_WinLoseLogic(status, accept);
  EXPECT_EQ(status, PAUSED_SAVECAREER);
  EXPECT_EQ(CareerData.results_left[4], 1u << kArena);
  EXPECT_TRUE(Competition_IsOver());
}

}  // namespace
