// The synthetic levels' preview pictures, which the level select shows in its picture slot
// ("lev1sel.bmp" ..): each one the slot's size, a skate spot of its own in front of a skyline
// under a sky of the level's colour, and the level's name on a plate in the bottom left corner,
// in the letters of the synthetic fonts (so that a person and tools/game_run's screen reader
// read it), white on black, which stays readable when the select greys a locked level's palette.
#pragma once

#include "runtime/core/types.h"
#include "tools/make_psx_region/psx_region.h"

namespace pre {

// The picture of level row `row` (0 .. 8), kSyntheticPreviewW x kSyntheticPreviewH.
psx_region::Bmp level_preview_picture(s32 row);

}  // namespace pre
