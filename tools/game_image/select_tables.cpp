// The selection screens' data in the synthetic executable: the roster's front-end fields (the
// preview models, names, personal data, board names), the trucks' turn values, the previews'
// lighting and the screens' layout words (the skater selects', the two-player board select's). The roster's other fields are the top level's
// (game_tables.cpp).
#include <cstring>
#include <string>

#include "game/engine/game/game.h"
#include "game/frontend/select/select.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/select_tables.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

void seed_roster_front_end() {
  for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
    SRosterRecord& r = Roster[slot];
    r.frontend_model = synthetic_string(synthetic_frontend_model(slot).c_str());
    r.head_part = kSyntheticHeadPart;
    r.display_name = synthetic_string(synthetic_display_name(slot).c_str());
    const std::string n = std::to_string(slot + 1);
    r.age = synthetic_string(("Age " + std::to_string(20 + slot)).c_str());
    r.country = synthetic_string(("Country " + n).c_str());
    r.home_town = synthetic_string(("Town " + n).c_str());
    // The last three lines share the narrowest of the two-player select's erases, 90 pixels
    // (seven letters of the front end's fonts): values alone, as the stance.
    const s32 years = slot % 7 + 1;
    r.years_pro = synthetic_string((std::to_string(years) + (years == 1 ? " year" : " years")).c_str());
    r.height = synthetic_string(("1." + std::to_string(60 + slot) + " m").c_str());
    for (s32 board = 0; board < ROSTER_BOARDS; ++board)
      r.boards[board].name = synthetic_string(synthetic_board_name(slot, board).c_str());
  }
}

// The previews' light: from above and in front, warm, with a grey back colour.
void seed_preview_lighting() {
  SLighting& l = GPreviewLighting;
  l = {};
  l.light[1] = 4096;   // row 0: (0, 4096, 0)
  l.light[5] = -4096;  // row 1: (0, 0, -4096)
  l.colour[0] = 3000, l.colour[3] = 2800, l.colour[6] = 2600;
  l.colour[1] = 800, l.colour[4] = 800, l.colour[7] = 800;
  l.back[0] = l.back[1] = l.back[2] = 1024;
}

void seed_board_select_2p() {
  const SyntheticBoard2PLayout& l = kSyntheticBoard2PLayout;
  for (s32 p = 0; p < 2; ++p) {
    GBoard2PDeckX[p] = l.deck_x[p];
    GBoard2PTrucksX[p] = l.trucks_x[p];
    GBoard2PWheelsX[p] = l.wheels_x[p];
    GBoard2PBannerEraseX[p] = l.banner_erase_x[p];
    GBoard2PBannerEraseW[p] = l.banner_erase_w[p];
    GBoard2PBannerX[p] = l.banner_x[p];
    GBoard2PRowsX[p] = l.rows_x[p];
    GBoard2PAcceptedX[p] = l.accepted_x[p];
  }
}

void seed_select() {
  seed_roster_front_end();
  std::memcpy(GTruckTurn1P, kSyntheticTruckTurns, sizeof GTruckTurn1P);
  std::memcpy(GTruckTurn2P, kSyntheticTruckTurns, sizeof GTruckTurn2P);
  seed_preview_lighting();
  seed_board_select_2p();
  GSelectUnit = kSyntheticSelectUnit;
  GSelectVUnit = kSyntheticSelectUnit;
  GSelectMargin = 30;
  GSelectHeight = 70;
  GPreviewSlideStep = 16;
  GArenaInUse = ARENA_FRONT_END;
  GSelect2PUnitX = GSelect2PUnitY = kSyntheticSelect2PUnit;
  GSelect2PHeight = 52;
  GSelect2PSlideUnit = 32;
  // The screens' files' static initialisers.
  Shell_SkaterSelectLayoutInit();
  Shell_SkaterSelect2PLayoutInit();
}

}  // namespace

GAME_IMAGE_SEED("select", seed_select);

std::string synthetic_frontend_model_file(s32 slot) {
  psx_region::SkaterEquipment e;
  e.board = kSyntheticFrontEndTextures + 16u * u32(slot);
  e.wheels[0] = e.board + 1;
  e.wheels[1] = e.board + 2;
  return psx_region::demo_skater_file(e);
}

namespace {

// The front-end models: each slot's a small skater region of its own, with textures of its own.
const bool frontend_models_registered = [] {
  for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
    const std::string name = synthetic_frontend_model(slot);
    if (name.empty()) continue;
    GameFileRegistrar((name + ".PSX").c_str(), [slot] { return synthetic_frontend_model_file(slot); });
  }
  return true;
}();

}  // namespace
