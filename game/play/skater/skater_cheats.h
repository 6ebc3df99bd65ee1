// The cheats that change the skater: the switches the front end's cheat sequences turn (the
// skater's attributes and the heads-up display's special meter read them), and the hidden-skater
// unlock with the code it compares a hash of the pad's presses with.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(s32, GCheatMaxStats, 0x800d172c);        // 3 more on every attribute, the special meter full
PSX_VAR(s32, GCheatSkaterOverride, 0x800d1924);  // 10 or 13 while a skater cheat is on: every attribute's value

// The hidden-skater unlock: on its code, the hidden profile and its specials are copied in.
// Returns 0 either way.
inline constexpr u32 kHiddenSkaterCode = 0x4cd505d9u;
s32 arccos(u32 code);
