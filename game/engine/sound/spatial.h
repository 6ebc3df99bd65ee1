// The left and right levels of a sound at a position, at the sound-effect level: what a
// positioned play and a position change share.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"

struct SpatialVolumes {
  s32 left, right;
};

inline SpatialVolumes spatial_volumes(const CVector* position) {
  const u32 s = Utils_CalculateSpatialAttenuation(*position, 256, 12000);
  SpatialVolumes v{static_cast<s32>(s & 0xFFF) * GSfxVolume >> 14, static_cast<s32>((s >> 16) & 0xFFF) * GSfxVolume >> 14};
  if (s & 0x80000000u) v.left = -v.left;  // behind the listener
  return v;
}
