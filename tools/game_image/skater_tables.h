// The values the synthetic executable's skater data holds (tools/game_image/skater_tables.cpp)
// and its roster's attributes (game_tables.cpp), for the tests that read them back.
#pragma once

#include "runtime/core/types.h"

inline constexpr s16 kSyntheticBloodFrame = 12;   // the bail animation's blood frame, every slot
inline constexpr u8 kSyntheticTurnSetting = 2;     // the players' ground turn setting (attribute byte 4)
inline constexpr s32 kSyntheticAttributeBase = 3;  // every roster row's four attribute bases
// Attribute level j of a roster row needs 3 j tapes and gives attribute k the value j + k.
inline constexpr u32 synthetic_tapes_needed(s32 level) { return 3u * static_cast<u32>(level); }
inline constexpr s32 synthetic_level_attribute(s32 level, s32 k) { return level + k; }
// The hidden skater's profile (copied over roster slot 10 by the unlock): its name and special base.
inline constexpr const char* kSyntheticHiddenSkaterName = "Hidden Skater";
inline constexpr s32 kSyntheticHiddenSpecialBase = 0xB000;
