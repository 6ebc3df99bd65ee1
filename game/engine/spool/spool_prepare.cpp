// Preparation of a loaded region file in place.
#include "game/engine/spool/spool.h"

ZEPT_HOOK_DEFINE(spool_hook_parse_psx);
ZEPT_HOOK_DEFINE(spool_hook_set_zone);
ZEPT_HOOK_DEFINE(spool_hook_clear_zone);
