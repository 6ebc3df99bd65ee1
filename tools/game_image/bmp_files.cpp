// The synthetic game's board and wheel pictures (tools/make_psx_region's BMP writer): every
// board of every roster row and every wheel, by the names the game shows them under (the
// picture's name with its second character replaced).
#include <string>

#include "game/engine/game/game.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

std::string with_second(std::string name, char c) {
  name[1] = c;
  return name;
}

const bool pictures_registered = [] {
  u32 seed = 0;
  for (s32 row = 0; row < ROSTER_ROWS; ++row)
    for (s32 board = 0; board < ROSTER_BOARDS; ++board, ++seed)
      GameFileRegistrar(with_second(synthetic_board_picture(row, board), '_').c_str(),
                        [seed] { return psx_region::demo_picture(64, 32, seed); });
  for (s32 wheel = 0; wheel < WHEEL_NAMES; ++wheel)
    for (char c : {'_', 'T'})
      GameFileRegistrar(with_second(WheelTextureNames[wheel], c).c_str(),
                        [wheel] { return psx_region::demo_picture(16, 16, u32(wheel)); });
  return true;
}();

}  // namespace
