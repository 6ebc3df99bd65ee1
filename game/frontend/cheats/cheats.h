// Cheat sequences: the hash of the pad input and the switches the cheats flip.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, GCheatHash, 0x800d1fec);
PSX_VAR(s32, GCheatMaxStats, 0x800d172c);
PSX_VAR(s32, GCheatBigHead, 0x800d1724);
PSX_VAR(s32, GLevelsUnlocked, 0x800d1708);
PSX_VAR(s32, GCheatSkipToRestart, 0x800d1710);
PSX_VAR(s32, GCheatAllTapes, 0x800d1d24);
PSX_VAR(s32, GCheatSkaterOverride, 0x800d1924);  // 10 or 13 while a skater cheat is on
