// The selection screens' data in the synthetic executable: the roster's front-end fields (the
// preview models, names, personal data, board names) and the trucks' turn values. The roster's
// other fields are the top level's (game_tables.cpp).
#include <cstring>

#include "game/engine/game/game.h"
#include "game/frontend/select/roster.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/select_tables.h"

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
    r.years_pro = synthetic_string(("Pro " + std::to_string(slot % 7 + 1) + " years").c_str());
    r.height = synthetic_string(("Height 1." + std::to_string(60 + slot) + " m").c_str());
    for (s32 board = 0; board < ROSTER_BOARDS; ++board)
      r.boards[board].name = synthetic_string(synthetic_board_name(slot, board).c_str());
  }
}

void seed_select() {
  seed_roster_front_end();
  std::memcpy(GTruckTurn1P, kSyntheticTruckTurns, sizeof GTruckTurn1P);
  std::memcpy(GTruckTurn2P, kSyntheticTruckTurns, sizeof GTruckTurn2P);
}

}  // namespace

GAME_IMAGE_SEED("select", seed_select);
