// The game's own count of vertical blanks, advanced by its vertical-blank callback (MyVSync);
// the game's frame pacing and the host's Pause wait on it.
#pragma once

#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, VblankCount, 0x800d1a20);
