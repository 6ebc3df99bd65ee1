// The synthetic game's level: its region files, written by tools/make_psx_region.
#include <string>

#include "tools/game_image/game_files.h"
#include "tools/make_psx_region/psx_region.h"

GAME_DISC_FILE("ZLEVEL.PSX", [] { return psx_region::demo_level_file("ZLEVEL"); });
GAME_DISC_FILE("ZANIM.PSX", [] { return psx_region::demo_level_file("ZANIM"); });
GAME_DISC_FILE("ZENVA.PSX", [] { return psx_region::demo_level_file("ZENVA"); });
GAME_DISC_FILE("ZENVB.PSX", [] { return psx_region::demo_level_file("ZENVB"); });
GAME_DISC_FILE("ZENVC.PSX", [] { return psx_region::demo_level_file("ZENVC"); });
