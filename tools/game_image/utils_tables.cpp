// The utility module's data: the vertical-blank extras are on.
#include "game/engine/utils/utils.h"
#include "tools/game_image/game_image.h"

static void seed_utils() { VblankExtrasOn = 1; }
GAME_IMAGE_SEED("utils", seed_utils);
