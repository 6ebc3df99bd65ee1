// The values the synthetic executable's top-level tables hold (tools/game_image/game_tables.cpp),
// for the tests that read them back.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/core/types.h"

inline constexpr u32 kSyntheticEndOfData = 0x800dc950;
inline constexpr s32 kSyntheticAllowance1P = 0x5000;  // extra primitive bytes, one view
inline constexpr s32 kSyntheticAllowance2P = 0xA000;  // two views
inline constexpr s32 kSyntheticExtraFlagRow = 1;      // the roster row whose word 3 is 0x4000
// Every level's loading picture and the strip under its prompt.
inline constexpr const char* kSyntheticLoadingPicture = "loadingt.bmp";
inline constexpr const char* kSyntheticLoadingStrip = "Bckgrnd1.bmp";

// The competition levels' intro camera: position (whole units; x moves 100 per row) and angles.
inline constexpr s32 kSyntheticIntroCamera[3] = {0, -400, 800};
inline constexpr s16 kSyntheticIntroAngles[3] = {200, 2048, 0};
inline constexpr s32 kSyntheticMovieLevelRow = 1;  // the level whose screen shows a movie
// Rows 3, 6 and 8 are competitions.
inline bool synthetic_level_competition(s32 row) { return row == 3 || row == 6 || row == 8; }
// Each level row's two score goals (the first is also the base of its default high scores) and
// the competition rows' three score thresholds, highest first (0 on the other rows). The second
// arena's are low: a run of two flips in one air is a run of a winner there.
inline constexpr s32 kSyntheticScoreGoals[9][2] = {{5000, 15000},  {7500, 25000},  {10000, 30000},
                                                   {12000, 30000}, {15000, 40000}, {20000, 40000},
                                                   {22000, 40000}, {25000, 50000}, {30000, 40000}};
inline constexpr s32 kSyntheticThresholds[9][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {15000, 10000, 5000}, {0, 0, 0},
                                                   {0, 0, 0}, {150, 100, 50}, {0, 0, 0}, {35000, 30000, 25000}};
// The level select's view of the rows: the competition rows carry the names the screen counts
// medals on, the others "Level N"; each row's preview picture and map position, and what it
// needs to open (tapes, then medals).
inline constexpr const char* kSyntheticCompetitionNames[3] = {"Skate Park", "Burnside", "Roswell"};
inline constexpr s32 kSyntheticTapesNeeded[9] = {0, 2, 5, 8, 0, 13, 18, 0, 26};
inline constexpr s32 kSyntheticMedalsNeeded[9] = {0, 0, 0, 0, 1, 0, 0, 2, 0};
inline std::string synthetic_level_name(s32 row) {
  if (row == 3) return kSyntheticCompetitionNames[0];
  if (row == 6) return kSyntheticCompetitionNames[1];
  if (row == 8) return kSyntheticCompetitionNames[2];
  return "Level " + std::to_string(row + 1);
}
// "lev1sel.bmp" .. "lev9sel.bmp", each the size of the select's picture slot (the black box of a
// level without a picture): 448 x 161.
inline std::string synthetic_level_preview(s32 row) { return "lev" + std::to_string(row + 1) + "sel.bmp"; }
inline constexpr s32 kSyntheticPreviewW = 448, kSyntheticPreviewH = 161;
// The levels' places on the select's map: their markers (32 x 32 about the place) in a row left
// of the career's and the scores' box at x 375 and below the picture window.
inline constexpr s32 synthetic_level_map_x(s32 row) { return 50 + 36 * row; }
inline constexpr s32 synthetic_level_map_y(s32 row) { return 300 + 10 * (row % 3); }
// "LEVEL1_T" .. "LEVEL9_T".
inline const char* synthetic_level_file(s32 row) {
  static const char* const names[9] = {"LEVEL1_T", "LEVEL2_T", "LEVEL3_T", "LEVEL4_T", "LEVEL5_T",
                                       "LEVEL6_T", "LEVEL7_T", "LEVEL8_T", "LEVEL9_T"};
  return row >= 0 && row < 9 ? names[row] : "";
}
// The model region of a roster row's skater: "SKATER1" .. "SKATER11", "SKATER1L" .. for two views.
inline std::string synthetic_skater_model(s32 row, bool two_views) {
  return "SKATER" + std::to_string(row + 1) + (two_views ? "L" : "");
}
// The picture of a roster row's board: "B0sk01bd0.bmp" .. (the game shows it with its second
// character replaced by '_').
inline std::string synthetic_board_picture(s32 row, s32 board) {
  char text[32];
  std::snprintf(text, sizeof text, "B%dsk%02dbd%d.bmp", board, row + 1, board);
  return text;
}
inline u32 synthetic_board_checksum(s32 row) { return 0xB0A40000u + static_cast<u32>(row); }
inline u32 synthetic_wheel_checksum(s32 row, s32 which) { return 0x57E00000u + 16u * static_cast<u32>(row) + static_cast<u32>(which); }
