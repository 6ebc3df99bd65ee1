// The collision's initialised data: the inquiry stamp at its last value, so that the first
// query after start-up clears every item's stamp and starts at 1.
#include "game/world/collide/collide.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_collide() { M3dColij_InquiryStamp = 0xFFFF; }

}  // namespace
GAME_IMAGE_SEED("collide", seed_collide);
