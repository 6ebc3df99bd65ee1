// The pick-ups' table of the synthetic executable: CPowerUp's rows, its own and CBody's.
#include "game/engine/object/object.h"
#include "game/play/pickups/pickups.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_pickups() {
  const u32 rows[8] = {0,
                       synthetic_code_address("CPowerUp::~CPowerUp"),
                       synthetic_code_address("CPowerUp::Die"),
                       synthetic_code_address("CPowerUp::AI"),
                       at::CBody_EveryFrame.address,
                       at::CBody_LightingChanged.address,
                       at::CBody_Hit.address,
                       synthetic_code_address("CPowerUp::DeleteStuff")};
  for (u32 i = 0; i < 8; ++i) CPowerUp_vtable[i] = {0, 0, rows[i]};
}

}  // namespace

GAME_IMAGE_SEED("pickups", seed_pickups);
