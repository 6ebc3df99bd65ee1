// A new career, and the tapes and medals player 1's skater collects.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/utils/utils.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "runtime/startup/exe_tables.h"

namespace {

// Fills a fresh career block, then keeps tapes and medals as bits in one byte per level of player
// 1's record. The give routines set a bit first and then recount the level rows, so the stored
// totals follow from the bytes and a repeated tape or medal cannot inflate them. The competition
// field of each GLevelTable row decides whether its bits count towards tapes or medals. Readers
// and writers both reach the record through career_player1_record, so they agree on the slot.
constexpr s32 kHighScoreTop = 35000, kHighScoreStep = 5000;
constexpr u8 kMediumTrucks = 1;
constexpr u8 kTapeBits = (1u << CAREER_TAPES) - 1;

s32 popcount(u32 bits) {
  s32 n = 0;
  // Each pass clears the lowest set bit, so 0b10110 takes three passes and gives 3.
  for (; bits; bits &= bits - 1) ++n;
  return n;
}

bool level_row(s32 level) { return level >= 0 && level < CAREER_LEVELS; }

// The level byte of player 1's record for a level row; null (logged once) outside the rows.
u8* level_byte(s32 level, const char* what) {
  if (level_row(level)) return &career_player1_record().levels[level];
  LOG_ONCE("career: %s for level %d, which has no career byte; ignored", what, level);
  return nullptr;
}

// Entries of the default initials table before its null pointer.
s32 initials_count() {
  s32 n = 0;
  while (n < INITIALS_TABLE_WORDS && GInitialsTable[n] != 0) ++n;
  return n;
}

// The first three letters of a random entry (nothing from an empty table).
void pick_initials(char* out, s32 entries) {
  // The copy below writes at most three characters, so the fourth byte cleared here ends the text.
  std::memset(out, 0, 4);
  const s32 pick = Redbook_Rnd(entries);
  if (entries > 0) std::strncpy(out, image_string(GInitialsTable[pick]), 3);
}

}  // namespace

SCareerRecord& career_player1_record() {
  const s32 slot = Skater1 ? Skater1->roster_row : Player1Skater;
  if (slot >= 0 && slot < CAREER_SLOTS) return CareerData.records[slot];
  LOG_ONCE("career: player 1's roster slot %d has no career record; using slot 0", slot);
  return CareerData.records[0];
}

void Career_Init() {
  // The clear must come first, since the steps below write into the same block.
  std::memset(&CareerData, 0, CAREER_CLEARED_BYTES);
  CareerData.magic = CAREER_MAGIC;
  const s32 entries = initials_count();
  for (s32 row = 0; row < CAREER_LEVELS; ++row) {
    const s32 base = GLevelTable[row].score_goals[0];
    for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
      SHighScoreEntry& e = CareerData.high_scores[row][i];
      pick_initials(e.initials, entries);
      // Scores fall by 5000 a place from 35000 above the level's first goal: with a goal of 10000,
      // 45000, 40000, 35000 and so on.
      e.score = static_cast<u32>(base + kHighScoreTop - kHighScoreStep * i);
      e.skater = static_cast<u8>(Redbook_Rnd(10));
    }
  }
  GCareerLoaded = 0;
  GCareerSaved = 0;
  CareerData.trucks[0] = CareerData.trucks[1] = kMediumTrucks;
  // Copies the live preferences into the block, so a new career keeps the current settings instead
  // of zeros.
  Options_SetPreferences();
}
PSX_C(0x80010000, "Career_Init", Career_Init);

s32 Career_Got(s32 bit) {
  if (bit < 0 || bit > 7 || !level_row(LevelIndex)) return 0;
  return (career_player1_record().levels[LevelIndex] >> bit) & 1;
}
PSX_C(0x800106e0, "Career_Got", Career_Got);

void Career_GiveTape(s32 level, s32 bit) {
  if (bit < 0 || bit >= CAREER_TAPES) {
    log_line("career: tape %d of level %d is not one of the five; ignored", bit, level);
    return;
  }
  u8* byte = level_byte(level, "a tape");
  if (!byte) return;
  *byte = static_cast<u8>(*byte | 1u << bit);
  SCareerRecord& record = career_player1_record();
  s32 total = 0;
  // The mask keeps any bits above the five tapes out of the total.
  for (s32 row = 0; row < CAREER_LEVELS; ++row)
    if (GLevelTable[row].competition == 0) total += popcount(record.levels[row] & kTapeBits);
  record.tapes = static_cast<u8>(total);
  // Rises on every accepted call, even for a tape already held, when record.tapes stays the same.
  if (Skater1) ++Skater1->tapes_given;
}

void Career_GiveMedal(s32 level, s32 type) {
  if (type != MEDAL_GOLD && type != MEDAL_SILVER && type != MEDAL_BRONZE) {
    log_line("career: medal type %d is not a medal; ignored", type);
    return;
  }
  u8* byte = level_byte(level, "a medal");
  if (!byte) return;
  *byte = static_cast<u8>(*byte | 1u << type);
  SCareerRecord& record = career_player1_record();
  // Indexed by the medal's bit number; a level holding both gold and bronze adds one to each.
  s32 medals[8] = {};
  for (s32 row = 0; row < CAREER_LEVELS; ++row)
    if (GLevelTable[row].competition != 0)
      for (s32 t = MEDAL_GOLD; t <= MEDAL_BRONZE; ++t) medals[t] += (record.levels[row] >> t) & 1;
  record.bronze = static_cast<u8>(medals[MEDAL_BRONZE]);
  record.silver = static_cast<u8>(medals[MEDAL_SILVER]);
  record.gold = static_cast<u8>(medals[MEDAL_GOLD]);
}

s32 Career_LevelTapes() {
  if (!level_row(LevelIndex)) return 0;
  return popcount(career_player1_record().levels[LevelIndex] & kTapeBits);
}

namespace {
void walk_initials(ExeTableWalk& walk) {
  for (s32 i = 0; i < initials_count(); ++i) walk.text(GInitialsTable_addr + 4 * u32(i));
}
}  // namespace
EXE_TABLE_CHECK("table of high-score initials", walk_initials);
