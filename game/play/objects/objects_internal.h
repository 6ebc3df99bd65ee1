// What the level objects' files share.
#pragma once

#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"

namespace objects {

// The record of model `index` of the item's region, or null when the region is not loaded or
// has no such model. Its box holds the bounds (maximum, minimum per axis) in whole units.
const SModel* region_model(const CItem* item, u32 index);

}  // namespace objects
