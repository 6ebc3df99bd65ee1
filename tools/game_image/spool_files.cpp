// The synthetic game's region files, written by tools/make_psx_region: the level, the two
// regions every level start loads, the medals of the arenas and every skater's model.
#include <string>

#include "game/engine/game/game.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

// The textures of a roster row's board and wheels, as the roster names them.
psx_region::SkaterEquipment equipment(s32 row) {
  psx_region::SkaterEquipment e;
  e.board = synthetic_board_checksum(row);
  e.wheels[0] = synthetic_wheel_checksum(row, 0);
  e.wheels[1] = synthetic_wheel_checksum(row, 1);
  return e;
}

}  // namespace

GAME_DISC_FILE("ZLEVEL.PSX", [] { return psx_region::demo_level_file("ZLEVEL"); });
GAME_DISC_FILE("ZANIM.PSX", [] { return psx_region::demo_level_file("ZANIM"); });
GAME_DISC_FILE("ZENVA.PSX", [] { return psx_region::demo_level_file("ZENVA"); });
GAME_DISC_FILE("ZENVB.PSX", [] { return psx_region::demo_level_file("ZENVB"); });
GAME_DISC_FILE("ZENVC.PSX", [] { return psx_region::demo_level_file("ZENVC"); });
GAME_DISC_FILE("ZENVM.PSX", [] { return psx_region::demo_level_file("ZENVM"); });
GAME_DISC_FILE("ZFLAG.PSX", [] { return psx_region::demo_level_file("ZFLAG"); });
GAME_DISC_FILE("ZSIGN.PSX", [] { return psx_region::demo_level_file("ZSIGN"); });
GAME_DISC_FILE("BITS.PSX", [] { return psx_region::demo_level_file("BITS"); });
GAME_DISC_FILE("ITEMS.PSX", [] { return psx_region::demo_level_file("ITEMS"); });
GAME_DISC_FILE("SKMEDALS.PSX", [] { return psx_region::demo_level_file("SKMEDALS"); });
GAME_DISC_FILE("C_TAXI.PSX", [] { return psx_region::demo_level_file("C_TAXI"); });
GAME_DISC_FILE("C_VAN.PSX", [] { return psx_region::demo_level_file("C_VAN"); });
GAME_DISC_FILE("ZPACKED.PSX", [] { return psx_region::demo_level_file("ZPACKED"); });

// The level's shared region cut after its first sector.
GAME_DISC_DAMAGE("truncated-level", "ZLEVEL.PSX", [](const std::string& b) { return b.substr(0, 2048); });
// The level's shared region with its second model at the first's offset.
GAME_DISC_DAMAGE("overlapping-models", "ZLEVEL.PSX", [](const std::string&) {
  for (const auto& file : psx_region::demo_level())
    if (file.name == "ZLEVEL") return psx_region::write_region(file.region, psx_region::Fault::two_models_one_offset);
  return std::string();
});
// The effects' region, which every level start loads, padded to 1.25 MB, more than the whole game
// heap: loading it exhausts the heap.
GAME_DISC_DAMAGE("oversized-region", "BITS.PSX", [](const std::string& b) {
  constexpr size_t oversized = 0x140000;
  return b.size() < oversized ? b + std::string(oversized - b.size(), '\0') : b;
});
// The first skater's model with a model offset past the file's end.
GAME_DISC_DAMAGE("damaged-skater-model", "SKATER1.PSX", [](const std::string&) {
  return psx_region::demo_skater_file(equipment(0), psx_region::Fault::offset_past_file);
});

namespace {

const bool skaters_registered = [] {
  for (s32 row = 0; row < ROSTER_ROWS; ++row)
    for (bool two_views : {false, true})
      GameFileRegistrar((synthetic_skater_model(row, two_views) + ".PSX").c_str(),
                        [row] { return psx_region::demo_skater_file(equipment(row)); });
  return true;
}();

}  // namespace
