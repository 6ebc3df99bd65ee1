// Placement and upload of a region's textures.
#include "game/engine/texture/texture.h"

#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"

ZEPT_HOOK_DEFINE(texture_hook_dc_find);
ZEPT_HOOK_DEFINE(texture_hook_dc_ref);
