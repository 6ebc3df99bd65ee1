// The trick objects' and rails' tables of the synthetic executable: the destructor rows.
#include "game/play/rails/rails.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_rails() {
  CTrickOb_vtable[0] = {0, 0, 0};
  CTrickOb_vtable[1] = {0, 0, synthetic_code_address("CTrickOb::~CTrickOb")};
  CRail_vtable[0] = {0, 0, 0};
  CRail_vtable[1] = {0, 0, synthetic_code_address("CRail::~CRail")};
}

}  // namespace

GAME_IMAGE_SEED("rails", seed_rails);
