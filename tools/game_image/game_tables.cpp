// The top level's tables of the synthetic executable: where the game's data ends, the level
// table, the skater roster, the view records, the motor-alignment table and the launch state.
// Names and values are made up for the synthetic game; the tests state them from here.
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/skater_tables.h"

namespace {

void seed_levels() {
  for (s32 row = 0; row < LEVEL_COUNT; ++row) {
    GLevelRecord& r = GLevelTable[row];
    // Clearing first leaves the fields not set below at zero, such as the intro camera of a level
    // without a competition.
    std::memset(&r, 0, sizeof r);
    char text[32];
    // The name is a temporary string; passing its c_str() works because synthetic_string copies
    // the characters into PS1 memory before the statement ends. The text buffer can be reused
    // below for the same reason.
    r.name = synthetic_string(synthetic_level_name(row).c_str());
    std::snprintf(text, sizeof text, "Place %d", row + 1);
    r.place = synthetic_string(text);
    std::snprintf(text, sizeof text, "lev%d", row + 1);
    r.short_name = synthetic_string(text);
    r.competition = synthetic_level_competition(row) ? 1 : 0;
    r.crowd_level = synthetic_level_competition(row) ? 1 : 0;  // the arenas have a crowd
    if (r.competition) {
      // The competition intro flies in from above and in front of the start.
      const s32 camera[3] = {kSyntheticIntroCamera[0] + 100 * row, kSyntheticIntroCamera[1], kSyntheticIntroCamera[2]};
      // Only x depends on the row: row 3 gets {300, -400, 800} and row 8 gets {800, -400, 800}.
      std::memcpy(r.intro_camera, camera, sizeof camera);
      std::memcpy(r.intro_angles, kSyntheticIntroAngles, sizeof r.intro_angles);
    }
    r.file_name = synthetic_string(synthetic_level_file(row));
    r.movie_screen = row == kSyntheticMovieLevelRow ? 1 : 0;
    for (s32 k = 0; k < 3; ++k) r.thresholds[k] = kSyntheticThresholds[row][k];
    r.goal_items = synthetic_string("boxes");
    r.score_goals[0] = kSyntheticScoreGoals[row][0];
    r.score_goals[1] = kSyntheticScoreGoals[row][1];
    r.loading_picture = synthetic_string(kSyntheticLoadingPicture);
    r.loading_background = synthetic_string(kSyntheticLoadingStrip);
    r.prim_allowance[0] = kSyntheticAllowance1P;
    r.prim_allowance[1] = kSyntheticAllowance2P;
    r.select_picture = synthetic_string(synthetic_level_preview(row).c_str());
    // Row 4 lands at x = 50 + 36 * 4 = 194 and y = 300 + 10 * (4 % 3) = 310; y repeats after three
    // rows.
    r.select_position[0] = synthetic_level_map_x(row);
    r.select_position[1] = synthetic_level_map_y(row);
    r.tapes_needed = kSyntheticTapesNeeded[row];
    r.medals_needed = kSyntheticMedalsNeeded[row];
  }
  // Writes an all-zero record after the last level, so GLevelTable needs room for LEVEL_COUNT + 1
  // records.
  std::memset(&GLevelTable[LEVEL_COUNT], 0, sizeof(GLevelRecord));
}

void seed_roster() {
  for (s32 row = 0; row < ROSTER_ROWS; ++row) {
    SRosterRecord& r = Roster[row];
    std::memset(&r, 0, sizeof r);
    r.model_1p = synthetic_string(synthetic_skater_model(row, false).c_str());
    r.model_2p = synthetic_string(synthetic_skater_model(row, true).c_str());
    // The base is 0x1000 times the row, so row 2 gets 0x2000, except that row 1 gets 0x4000
    // instead of 0x1000.
    r.special_trick_base = row == kSyntheticExtraFlagRow ? 0x4000 : 0x1000 * row;
    for (s32 k = 0; k < 4; ++k) r.attributes[k] = kSyntheticAttributeBase;
    r.trick_set = row % 5;
    r.board_parts[0] = 1, r.board_parts[1] = 2, r.board_parts[2] = 3;
    r.stance = synthetic_string(row % 2 ? "Goofy" : "Regular");
    r.board_checksum = synthetic_board_checksum(row);
    r.wheel_checksums[0] = synthetic_wheel_checksum(row, 0);
    r.wheel_checksums[1] = synthetic_wheel_checksum(row, 1);
    for (s32 board = 0; board < ROSTER_BOARDS; ++board) {
      // Row 0 with board 1 gives "B1sk01bd1.bmp": the board number counts from 0 and appears
      // twice, while the row number counts from 1.
      r.boards[board].picture = synthetic_string(synthetic_board_picture(row, board).c_str());
      r.boards[board].tapes_needed = synthetic_tapes_needed(board);
      for (s32 k = 0; k < 4; ++k) r.boards[board].attributes[k] = synthetic_level_attribute(board, k);
    }
  }
}

void set_view(SViewport& v, s16 left, s16 top, s16 right, s16 bottom, s16 fov_factor) {
  v = {};
  v.left = left, v.top = top, v.right = right, v.bottom = bottom;
  v.near_z = 10;
  v.far_z = 30000;
  v.fov_factor = fov_factor;
}

// The paired halves leave a gap of four: 254 to 258 across when side by side, 118 to 122 down when
// one is above the other. ViewsQuarters holds two opposite corners, top left and bottom right,
// which meet at (256, 120). Views at most 256 wide take the factor 2275, the wider ones 3413.
void seed_views() {
  set_view(ViewSingle, 0, 0, 512, 240, 3413);
  set_view(ViewsSideBySide[0], 0, 0, 254, 240, 2275);
  set_view(ViewsSideBySide[1], 258, 0, 512, 240, 2275);
  set_view(ViewsAboveBelow[0], 0, 0, 512, 118, 3413);
  set_view(ViewsAboveBelow[1], 0, 122, 512, 240, 3413);
  set_view(ViewsQuarters[0], 0, 0, 256, 120, 2275);
  set_view(ViewsQuarters[1], 256, 120, 512, 240, 2275);
  set_view(FrontEndViewport, 0, 0, 640, 480, 3413);
}

void seed_game() {
  EndOfGameData = kSyntheticEndOfData;
  seed_levels();
  seed_roster();
  seed_views();
  static const u8 motors[6] = {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(MotorAlignTable, motors, sizeof motors);
  std::memset(&LaunchGameState, 0, sizeof LaunchGameState);
  // Must follow the memset, which would otherwise erase the name.
  std::strcpy(LaunchGameState.level_name, synthetic_level_file(0));
  std::strcpy(DemoFileName, "demoA.rec");
}

}  // namespace

GAME_IMAGE_SEED("game", seed_game);
