// What the pick-ups' files share: a model of a loaded region and the hover's sine.
#pragma once

#include "game/engine/object/object.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/core/types.h"

// Gives the object the region's model of that checksum; false (nothing changed) when the region
// or the model is not there.
bool assign_region_model(CItem* self, u32 checksum, s32 region);

// sin(angle) x amount / 4096, rounded toward zero.
inline s32 sine_times(s32 angle, s32 amount) { return sin_cos_of(angle).sin * amount / 4096; }
