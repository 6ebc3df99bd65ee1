// What the recorder and the player share: the field widths of a frame record and the residual
// of an angle.
#pragma once

#include <algorithm>

#include "game/engine/game/rindo.h"
#include "game/play/replay/replay.h"

namespace video {

inline constexpr s32 VIDEO_OFF = 0;
inline constexpr s32 STATE_BITS = 4, ANIM_BITS = 7, FRAME_BITS = 8, SOUND_BITS = 8, SPLAT_BITS = 2, TRICKOB_BITS = 8;
inline constexpr s32 STATE_FIELD_MASK = (1 << STATE_BITS) - 1;
inline constexpr u32 ANIM_FIELD_MASK = (1u << ANIM_BITS) - 1;
inline constexpr s32 FRAME_FIELD_MASK = (1 << FRAME_BITS) - 1;
inline constexpr s32 kWidestSpinClass = 4;  // 12 bits

// An angle against the last one: the 16-bit difference kept to 12 bits, -2048..2047.
inline s32 angle_residual(s16 angle, s16 last) {
  const s32 d = static_cast<s16>(angle - last) & 4095;
  return d >= 0x800 ? d - 4096 : d;
}

// 0 for an unchanged value; 1 and the value in n bits for a new one.
inline void put_changed(SVideoInfo* info, bool changed, s32 value, s32 n) {
  PutNBits(info, changed ? 1 : 0, 1);
  if (changed) PutNBits(info, value, n);
}

}  // namespace video
