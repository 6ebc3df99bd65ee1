// What the effect kinds share that is not the module's interface.
#pragma once

#include "game/engine/math/vector.h"

namespace effects {

// The cheap distance on the ground plane the placed effects measure to the skater: the larger
// of |dx| and |dz| plus half the smaller, whole units.
inline s32 ground_distance(const CVector& a, const CVector& b) {
  s32 dx = (a.x >> 12) - (b.x >> 12), dz = (a.z >> 12) - (b.z >> 12);
  dx = dx < 0 ? -dx : dx;
  dz = dz < 0 ? -dz : dz;
  return (dx > dz ? dx : dz) + (dx < dz ? dx : dz) / 2;
}

// A whole-unit length times a 4.12 sine or cosine, truncated towards zero to whole units (20.12).
inline s32 whole_units(s32 product) { return product / 4096 * 4096; }

}  // namespace effects
