// The career block: a new career's high scores and what it draws from the random generator, tapes
// and medals with their totals, the preferences' defaults and their copy in the block (also from
// a damaged save), the HORSE state and words, and the small game-mode routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/career_tables.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/game_tables.h"

namespace {

// Address in the emulated memory where the one skater record lives. SetUp clears it before each
// test, and skater() hands it out.
constexpr u32 kSkater = 0x80180000;

// Fixture that seeds the module tables, fills the block with a recognisable byte and sets the
// globals the career code reads. Tests that check counters must zero the block themselves.
class Career : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* module : {"game", "career", "utils"}) game_image_seed(module);
    bindings_install();
    psx_test_clear(kSkater, sizeof(CRindo));
    // Filling with 0x5A rather than zero lets a test tell a field that was cleared from one that
    // was never written.
    std::memset(&CareerData, 0x5A, sizeof CareerData);
    // With no skater, the record is chosen by Player1Skater. A test that wants the other path
    // calls skater().
    Skater1 = nullptr;
    Player1Skater = 4;
    LevelIndex = 0;
    GameMode = GAMEMODE_CAREER;
    // A fixed generator state makes the draws repeatable. The high-score test sets the same three
    // numbers again to replay them.
    RandomState[0] = 11, RandomState[1] = 22, RandomState[2] = 33;
  }
  // Makes the cleared record player 1's skater. Its roster_row selects the career record, while
  // tapes_given in the skater itself counts the run.
  static CRindo* skater(s32 slot) {
    CRindo* s = psx_ptr<CRindo>(kSkater);
    s->roster_row = slot;
    Skater1 = s;
    return s;
  }
  // The length is bounded because a text field in the block may fill its bytes without a
  // terminator.
  static std::string text(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }
};

TEST_F(Career, ANewCareerDrawsTheHighScoresAndTakesThePreferences) {
  // Must come before the word is edited, since it puts back the default HORSE with length 5.
  // Career_Init then copies the edited preferences into the block.
  at::Options_Init();
  GPrefHorseLength = 3;
  std::strcpy(GPrefHorseWord, "PIG");
  // Both start at 1 so that the zeros checked below can only come from Career_Init.
  GCareerLoaded = GCareerSaved = 1;
  at::Career_Init();

  EXPECT_EQ(CareerData.magic, CAREER_MAGIC);
  // What the generator gives, name then skater per entry, in the table's order.
  RandomState[0] = 11, RandomState[1] = 22, RandomState[2] = 33;
  // Replays the draws from the same state. Name and skater are drawn in separate statements
  // because one draw out of order would shift those that follow.
  for (s32 row = 0; row < CAREER_LEVELS; ++row) {
    // Rows past the level table have a base of 0. Row 0 runs from 5000 + 35000 = 40000 down to
    // 5000, and row 9 from 35000 down to 0.
    const s32 base = row < LEVEL_COUNT ? kSyntheticScoreGoals[row][0] : 0;
    for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
      const SHighScoreEntry& e = CareerData.high_scores[row][i];
      const s32 name = Redbook_Rnd(kSyntheticInitialsCount);
      const s32 slot = Redbook_Rnd(10);
      EXPECT_EQ(e.score, static_cast<u32>(base + 35000 - 5000 * i)) << row << " " << i;
      EXPECT_EQ(text(e.initials, 4), kSyntheticInitials[name]) << row << " " << i;
      EXPECT_EQ(e.skater, slot) << row << " " << i;
    }
  }
  EXPECT_EQ(CareerData.high_scores[0][0].score, 40000u);
  EXPECT_EQ(CareerData.high_scores[0][7].score, 5000u);
  EXPECT_EQ(CareerData.high_scores[9][0].score, 35000u);
  EXPECT_EQ(CareerData.high_scores[9][7].score, 0u);
  for (s32 t = CAREER_LEVELS; t < HIGH_SCORE_TABLES; ++t) EXPECT_EQ(CareerData.high_scores[t][0].score, 0u) << t;

  EXPECT_EQ(CareerData.records[4].tapes, 0);
  EXPECT_EQ(CareerData.trucks[0], 1);
  EXPECT_EQ(CareerData.trucks[1], 1);
  EXPECT_EQ(CareerData.skater[0], 0);
  EXPECT_EQ(GCareerLoaded, 0);
  EXPECT_EQ(GCareerSaved, 0);
  // The preferences' copy, the word zero from its length on.
  EXPECT_EQ(CareerData.sfx_level, 12);
  EXPECT_EQ(CareerData.music_level, 6);
  EXPECT_EQ(CareerData.auto_kick[0], 1);
  EXPECT_EQ(CareerData.vibration[1], 1);
  EXPECT_EQ(CareerData.buttons[1][3], 3);
  EXPECT_EQ(text(CareerData.default_initials, 4), "AAA");
  EXPECT_EQ(CareerData.score_display, 1);
  EXPECT_EQ(CareerData.horse_length, 3);
  EXPECT_EQ(std::string(CareerData.horse_word, 3), "PIG");
  for (s32 i = 3; i <= HORSE_WORD_MAX; ++i) EXPECT_EQ(CareerData.horse_word[i], 0) << i;
  // Bytes past the cleared part are the save's own.
  EXPECT_EQ(CareerData.tail2512[0], 0x5A);
}

TEST_F(Career, TapesCountOutsideCompetitionsAndMedalsInThem) {
  // The counters are compared as absolute numbers, so the 0x5A fill has to go first.
  std::memset(&CareerData, 0, sizeof CareerData);
  CRindo* s = skater(4);
  // One gift and the totals expected after it. The totals accumulate, so the rows depend on their
  // order and a new one changes those after it.
  struct Step {
    bool tape;  // else a medal
    s32 level, bit;
    u8 tapes, bronze, silver, gold;
    s32 run_tapes;
  } steps[] = {
      {true, 0, 0, 1, 0, 0, 0, 1},
      {true, 0, 0, 1, 0, 0, 0, 2},  // the same tape again: counted for the run only
      {true, 2, 4, 2, 0, 0, 0, 3},
      {true, 3, 1, 2, 0, 0, 0, 4},  // a competition's tape: stored, not counted
      {false, 3, MEDAL_SILVER, 2, 0, 1, 0, 4},
      {false, 6, MEDAL_GOLD, 2, 0, 1, 1, 4},
      {false, 8, MEDAL_BRONZE, 2, 1, 1, 1, 4},
      {false, 3, MEDAL_GOLD, 2, 1, 1, 2, 4},
      {false, 1, MEDAL_GOLD, 2, 1, 1, 2, 4},  // not a competition: stored, not counted
      {true, 9, 5, 2, 1, 1, 2, 4},           // no such tape: ignored
      {true, 10, 0, 2, 1, 1, 2, 4},          // no such level: ignored
  };
  // Level 3 receives silver and later gold: the gold total goes up and the silver total stays, so
  // a better medal does not replace the earlier one.
  for (const Step& st : steps) {
    if (st.tape)
      Career_GiveTape(st.level, st.bit);
    else
      Career_GiveMedal(st.level, st.bit);
    const SCareerRecord& r = CareerData.records[4];
    EXPECT_EQ((std::vector<int>{r.tapes, r.bronze, r.silver, r.gold, s->tapes_given}),
              (std::vector<int>{st.tapes, st.bronze, st.silver, st.gold, st.run_tapes}))
        << st.level << " " << st.bit;
  }
  const SCareerRecord& r = CareerData.records[4];
  EXPECT_EQ(r.levels[0], 0x01);
  EXPECT_EQ(r.levels[1], 0x20);
  EXPECT_EQ(r.levels[2], 0x10);
  // Tapes and medals share one set of bits: tape 1 is 0x02, silver 0x40 and gold 0x20, together
  // 0x62. Gold is bit 5, so a tape numbered 5 would read as a gold medal if it were stored.
  EXPECT_EQ(r.levels[3], 0x62);
  EXPECT_EQ(r.levels[8], 0x80);
  // Only player 1's record moved.
  for (s32 slot = 0; slot < CAREER_SLOTS; ++slot)
    if (slot != 4) {
      EXPECT_EQ(CareerData.records[slot].tapes, 0) << slot;
    }

  // Career_Got takes the level from LevelIndex. Bit 8 and level 12 are out of range and give 0.
  struct Got {
    s32 level, bit, got;
  } gots[] = {{0, 0, 1}, {0, 1, 0}, {3, 1, 1}, {3, MEDAL_SILVER, 1}, {3, 8, 0}, {12, 0, 0}};
  for (const Got& g : gots) {
    LevelIndex = g.level;
    EXPECT_EQ(at::Career_Got(g.bit), g.got) << g.level << " " << g.bit;
  }
  LevelIndex = 3;
  // Level 3 holds 0x62, but only its tape bit counts here; the two medals do not. The tape counts
  // for the level although the career total left it out.
  EXPECT_EQ(Career_LevelTapes(), 1);
}

TEST_F(Career, BeforeTheSkaterExistsPlayerOnesRosterSlotHoldsTheRecord) {
  std::memset(&CareerData, 0, sizeof CareerData);
  // Slot 7 differs from the fixture's 4, so the tape can only reach this record through
  // Player1Skater.
  Player1Skater = 7;
  Career_GiveTape(2, 3);
  EXPECT_EQ(CareerData.records[7].levels[2], 0x08);
  EXPECT_EQ(CareerData.records[7].tapes, 1);
}

TEST_F(Career, PreferencesDefaultsAndVolumes) {
  at::Options_Init();
  EXPECT_EQ(GSfxVolume, 16380);
  EXPECT_EQ(GMusicVolume, 8190);
  EXPECT_EQ(GPrefSfxLevel, 12);
  EXPECT_EQ(GPrefMusicLevel, 6);
  EXPECT_EQ(std::string(GPrefInitials), "AAA");
  EXPECT_EQ(std::string(GPrefHorseWord), "HORSE");
  EXPECT_EQ(GPrefHorseLength, 5);
  EXPECT_EQ((std::vector<s32>{GPrefButtons2[0], GPrefButtons2[1], GPrefButtons2[2], GPrefButtons2[3]}),
            (std::vector<s32>{0, 1, 2, 3}));
  EXPECT_EQ(GPrefTrickTips, 1);

  // A level is worth 1365 of volume: 5 gives 6825 and 12 gives 16380. Levels outside 0 to 12 are
  // bounded first, so 40 sounds like 12 and -3 is silent.
  struct Case {
    s32 sfx, music, sfx_volume, music_volume;
  } cases[] = {{12, 6, 16380, 8190}, {0, 12, 0, 16380}, {5, 1, 6825, 1365}, {40, -3, 16380, 0}};
  for (const Case& c : cases) {
    GPrefSfxLevel = c.sfx;
    GPrefMusicLevel = c.music;
    Options_SetPreferences();
    EXPECT_EQ(GSfxVolume, c.sfx_volume) << c.sfx;
    EXPECT_EQ(GMusicVolume, c.music_volume) << c.music;
  }
}

TEST_F(Career, PreferencesComeBackFromTheBlockBoundedAndEnded) {
  at::Options_Init();
  // A loaded save whose texts run past their bytes and whose numbers are out of range.
  std::memset(&CareerData, 'W', sizeof CareerData);
  struct Case {
    s32 length, sfx, music;
    std::string word;
    s32 shown_length, shown_sfx, shown_music;
  } cases[] = {
      {200, 99, -5, "WWWWWWWWWW", 10, 12, 0},
      {-1, 3, 7, "", 0, 3, 7},
      {4, 12, 12, "WWWW", 4, 12, 12},
  };
  for (const Case& c : cases) {
    CareerData.horse_length = c.length;
    CareerData.sfx_level = c.sfx;
    CareerData.music_level = c.music;
    // 77 is a marker that no level produces. Options_SetPreferences works the volumes out, but
    // Options_GetPreferences must leave them as they are.
    GSfxVolume = GMusicVolume = 77;
    Options_GetPreferences();
    EXPECT_EQ(GPrefHorseLength, c.shown_length) << c.length;
    EXPECT_EQ(std::string(GPrefHorseWord), c.word) << c.length;
    for (s32 i = c.shown_length; i <= HORSE_WORD_MAX; ++i) EXPECT_EQ(GPrefHorseWord[i], 0) << i;
    EXPECT_EQ(GPrefSfxLevel, c.shown_sfx);
    EXPECT_EQ(GPrefMusicLevel, c.shown_music);
    EXPECT_EQ(std::string(GPrefInitials), "WWW");
    EXPECT_EQ(GSfxVolume, 77) << "loading leaves the volumes";
  }
  // The word shown in a HORSE game stays inside it too.
  char shown[HORSE_WORD_MAX + 1];
  // Horse_ShownWord reads the block, not the preferences, so it needs its own bound: 200 is cut to
  // 10, giving three letters and seven dashes, which just fit the buffer with the terminator.
  CareerData.horse_length = 200;
  Horse_ShownWord(3, shown);
  EXPECT_EQ(std::string(shown), "WWW-------");
}

TEST_F(Career, SetAndGetCarryEveryPreferenceThroughTheBlock) {
  // The values mostly differ from the defaults, and the two button sets from each other, so a
  // field that is skipped or swapped shows up after the round trip.
  GPrefSfxLevel = 3, GPrefMusicLevel = 9;
  GPrefAutoKick[0] = 0, GPrefAutoKick[1] = 1;
  GPrefVibration[0] = 1, GPrefVibration[1] = 0;
  for (s32 i = 0; i < 4; ++i) GPrefButtons1[i] = 3 - i, GPrefButtons2[i] = (i + 1) % 4;
  std::strcpy(GPrefInitials, "JOE");
  GPrefTrickTips = 0, GPrefScoreDisplay = 0;
  GPrefHorseLength = 3;
  std::memset(GPrefHorseWord, 0, sizeof GPrefHorseWord);
  std::strcpy(GPrefHorseWord, "PIGGY");  // longer than its length: cut there
  Options_SetPreferences();
  EXPECT_EQ(std::string(CareerData.horse_word), "PIG");
  for (s32 i = 3; i <= HORSE_WORD_MAX; ++i) EXPECT_EQ(CareerData.horse_word[i], 0) << i;
  EXPECT_EQ(CareerData.auto_kick[0], 0);
  EXPECT_EQ(CareerData.vibration[1], 0);
  EXPECT_EQ(CareerData.buttons[0][0], 3);

  // Putting the defaults back in between proves that the values read next come from the block and
  // not from globals left over.
  at::Options_Init();
  Options_GetPreferences();
  EXPECT_EQ((std::vector<s32>{GPrefSfxLevel, GPrefMusicLevel, GPrefAutoKick[0], GPrefAutoKick[1], GPrefVibration[0],
                              GPrefVibration[1], GPrefButtons1[0], GPrefButtons2[0], GPrefTrickTips, GPrefScoreDisplay,
                              GPrefHorseLength}),
            (std::vector<s32>{3, 9, 0, 1, 1, 0, 3, 1, 0, 0, 3}));
  EXPECT_EQ(std::string(GPrefInitials), "JOE");
  EXPECT_EQ(std::string(GPrefHorseWord), "PIG");
}

TEST_F(Career, HorseStateWordsAndTheSmallRoutines) {
  // Each starts away from the value Horse_Reset gives it: 9 for those that become 0, and 0 for the
  // turn lock, which becomes 1.
  GHorseSoundDone = HorseTurn = GHorsePhase = GHorseTarget = HorseStartMenu = GHorseStartIndex = 9;
  GHorseLetters[0] = GHorseLetters[1] = GHorseEditCursor = HorseGameStarted = 9;
  HorseTurnLock = 0;
  at::Horse_Reset();
  EXPECT_EQ((std::vector<s32>{GHorseSoundDone, HorseTurn, GHorsePhase, GHorseTarget, HorseStartMenu, GHorseStartIndex,
                              GHorseLetters[0], GHorseLetters[1], GHorseEditCursor, HorseGameStarted, HorseTurnLock}),
            (std::vector<s32>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

  std::memset(CareerData.horse_word, 0, sizeof CareerData.horse_word);
  std::strcpy(CareerData.horse_word, "HORSE");
  CareerData.horse_length = 5;
  struct Word {
    s32 letters;
    // The count of letters is bounded by the word: 9 shows the whole of HORSE and -2 shows none of
    // it.
    const char* shown;
  } words[] = {{0, "-----"}, {2, "HO---"}, {5, "HORSE"}, {9, "HORSE"}, {-2, "-----"}};
  for (const Word& w : words) {
    char shown[HORSE_WORD_MAX + 1];
    Horse_ShownWord(w.letters, shown);
    EXPECT_EQ(std::string(shown), w.shown) << w.letters;
  }
  // A word of length zero gives an empty text, even when letters are asked for.
  CareerData.horse_length = 0;
  char shown[HORSE_WORD_MAX + 1];
  Horse_ShownWord(3, shown);
  EXPECT_EQ(std::string(shown), "");

  InitStatsSwisch();
  // The two columns mirror each other: on each line the left and right x add up to 512, and each
  // further line starts 30 closer in.
  for (s32 i = 0; i < STAT_LINES; ++i) {
    EXPECT_EQ(GStatLeftX[i], -220 + 30 * i) << i;
    EXPECT_EQ(GStatRightX[i], 732 - 30 * i) << i;
  }

  // Both conditions are needed: level 3 counts only in career mode, and career mode only on a
  // competition level.
  struct Mode {
    s32 mode, level, in;
  } modes[] = {{GAMEMODE_CAREER, 3, 1}, {GAMEMODE_CAREER, 2, 0}, {2, 3, 0}, {0, 8, 0}, {GAMEMODE_CAREER, 8, 1}};
  for (const Mode& m : modes) {
    GameMode = m.mode;
    LevelIndex = m.level;
    EXPECT_EQ(InCompetition(), m.in) << m.mode << " " << m.level;
  }
}

}  // namespace
