// The values the synthetic executable's selection tables hold (tools/game_image/select_tables.cpp):
// the roster's front-end fields, for the tests that read them back.
#pragma once

#include <string>

#include "runtime/core/types.h"

// The slot whose front-end model name is empty (the selects show no model for it).
inline constexpr s32 kSyntheticNoPreviewSlot = 9;
// The front-end model region of a roster slot: "FESK1" .. "FESK11" ("" for the slot above).
inline std::string synthetic_frontend_model(s32 slot) {
  return slot == kSyntheticNoPreviewSlot ? std::string() : "FESK" + std::to_string(slot + 1);
}
// Display names "Skater1 Surname1" .. (first name, a blank, surname).
inline std::string synthetic_display_name(s32 slot) {
  return "Skater" + std::to_string(slot + 1) + " Surname" + std::to_string(slot + 1);
}
inline std::string synthetic_board_name(s32 slot, s32 board) {
  return "Board " + std::to_string(slot + 1) + "-" + std::to_string(board);
}
inline constexpr u8 kSyntheticHeadPart = 2;
// The texture checksums of slot k's front-end model start at this + 16 k.
inline constexpr u32 kSyntheticFrontEndTextures = 0xFE000000u;
// The file of a slot's front-end model: a small skater region whose board and wheel textures are
// checksums + 0, + 1 and + 2 from the slot's start.
std::string synthetic_frontend_model_file(s32 slot);
inline constexpr s32 kSyntheticTruckTurns[3] = {5, 3, 1};
// The layout units the preview positions are derived from (one and two players).
inline constexpr s32 kSyntheticSelectUnit = 4529;
inline constexpr s32 kSyntheticSelect2PUnit = 7048;
// The two-player board select's halves (player 1, player 2).
struct SyntheticBoard2PLayout {
  s32 deck_x[2], trucks_x[2], wheels_x[2];
  s32 banner_erase_x[2], banner_erase_w[2], banner_x[2];
  s32 rows_x[2], accepted_x[2];
};
inline constexpr SyntheticBoard2PLayout kSyntheticBoard2PLayout = {
    {135, 423}, {199, 487}, {265, 553}, {0, 368}, {368, 272}, {92, 374}, {188, 460}, {236, 524}};
