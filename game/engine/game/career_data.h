// The career block (CareerData): one record in PS1 memory that a career save keeps whole, with
// each roster slot's tapes and medals, the levels' high-score tables, the players' selections
// (skaters, decks, wheels, trucks) and a copy of the preferences. The career module
// (game/play/career) starts careers and records their progress; the engine's top level reads
// the players' selections from it when it sets up a run.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

inline constexpr u32 CAREER_MAGIC = 393881;
inline constexpr u32 CAREER_SAVED_BYTES = 2560;    // what a career save keeps
inline constexpr u32 CAREER_CLEARED_BYTES = 2512;  // what a new career clears
inline constexpr s32 CAREER_SLOTS = 11;            // roster slots; 10 is the hidden skater
inline constexpr s32 CAREER_LEVELS = 10;           // level rows 0..9
inline constexpr s32 CAREER_TAPES = 5;             // bits 0..4 of a level byte
inline constexpr s32 HIGH_SCORE_TABLES = 20;       // 10..19 not used
inline constexpr s32 HIGH_SCORE_ENTRIES = 8;
inline constexpr s32 HORSE_WORD_MAX = 10;          // characters of the HORSE word
inline constexpr s32 PREF_LEVEL_MAX = 12;          // of the SFX and music levels
inline constexpr s32 VOLUME_PER_LEVEL = 1365;

// EMedalType: the bit of the level byte.
enum : s32 { MEDAL_GOLD = 5, MEDAL_SILVER = 6, MEDAL_BRONZE = 7 };

// One roster slot's progress.
struct SCareerRecord {
  u8 tapes;           // +0 total over the levels that are not competitions
  u8 bronze, silver, gold;  // +1 totals over the competition levels
  u8 levels[CAREER_LEVELS];  // +4 bits 0..4 the tapes, 5 gold, 6 silver, 7 bronze
};
ZEPT_OFFSET(SCareerRecord, levels, 4);
ZEPT_SIZE(SCareerRecord, 14);

struct SHighScoreEntry {
  char initials[4];  // 3 letters and a zero
  u8 skater;         // roster slot
  u8 pad5[3];
  u32 score;
};
ZEPT_SIZE(SHighScoreEntry, 12);

struct SCareerData {
  u32 magic;                                 // +0
  u32 word4;                                 // +4
  SCareerRecord records[CAREER_SLOTS];       // +8
  u8 pad162[2];
  SHighScoreEntry high_scores[HIGH_SCORE_TABLES][HIGH_SCORE_ENTRIES];  // +164 table n: level row n
  // The players' selections (+2084..+2092): skater slots, decks, wheels, trucks, the level
  // select's cursor.
  u8 skater[2];                              // +2084
  u8 deck[2];                                // +2086
  u8 wheels[2];                              // +2088
  u8 trucks[2];                              // +2090 0 loose, 1 medium, 2 tight
  u8 level_cursor;                           // +2092
  u8 pad2093;
  u16 save_counter;                          // +2094
  s32 sfx_level;                             // +2096 0..12
  s32 music_level;                           // +2100 0..12
  u8 unknown2104[264];
  s32 auto_kick[2];                          // +2368 players 1, 2 (the skater reads these)
  s32 vibration[2];                          // +2376
  s32 buttons[2][4];                         // +2384 the players' button assignments
  char default_initials[4];                  // +2416 GDefaultInitials: offered for a high score
  u32 tips_seen;                             // +2420 bit n = tip n
  u32 word2424;
  u32 tips_twice;                            // +2428
  u32 word2432;
  u32 results_left[CAREER_SLOTS];            // +2436 bit n = level n's result screen was left
  u32 word2480;
  s32 trick_tips;                            // +2484 0/1
  s32 score_display;                         // +2488 0/1
  s32 horse_length;                          // +2492
  char horse_word[HORSE_WORD_MAX + 1];       // +2496 zero from the length to index 10
  u8 pad2507[5];
  u8 tail2512[48];                           // saved, never written by the career code
};
ZEPT_OFFSET(SCareerData, records, 8);
ZEPT_OFFSET(SCareerData, high_scores, 164);
ZEPT_OFFSET(SCareerData, skater, 2084);
ZEPT_OFFSET(SCareerData, trucks, 2090);
ZEPT_OFFSET(SCareerData, level_cursor, 2092);
ZEPT_OFFSET(SCareerData, save_counter, 2094);
ZEPT_OFFSET(SCareerData, sfx_level, 2096);
ZEPT_OFFSET(SCareerData, auto_kick, 2368);
ZEPT_OFFSET(SCareerData, vibration, 2376);
ZEPT_OFFSET(SCareerData, buttons, 2384);
ZEPT_OFFSET(SCareerData, default_initials, 2416);
ZEPT_OFFSET(SCareerData, tips_seen, 2420);
ZEPT_OFFSET(SCareerData, tips_twice, 2428);
ZEPT_OFFSET(SCareerData, results_left, 2436);
ZEPT_OFFSET(SCareerData, trick_tips, 2484);
ZEPT_OFFSET(SCareerData, score_display, 2488);
ZEPT_OFFSET(SCareerData, horse_length, 2492);
ZEPT_OFFSET(SCareerData, horse_word, 2496);
ZEPT_OFFSET(SCareerData, tail2512, CAREER_CLEARED_BYTES);
ZEPT_SIZE(SCareerData, CAREER_SAVED_BYTES);

PSX_VAR(SCareerData, CareerData, 0x800a6844);
