// The geometry library's tables as the game's image holds them (the synthetic executable's).
#pragma once

#include "gpu/geom/geom_tables.h"
#include "tools/game_image/game_image.h"

inline void write_geom_tables() { game_image_seed("libgeom"); }
