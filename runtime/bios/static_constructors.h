// The language run time's start: the game's static constructors, run once.
#pragma once

#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, StaticConstructorsDone, 0x800ce490);  // 0 until __main has run them
// The game's constructor table: PS1 function addresses, called in order.
inline constexpr u32 StaticConstructorTable_addr = 0x800d101c;
inline constexpr u32 StaticConstructorTableEnd_addr = 0x800d1068;  // not included

namespace psx {
u32 builtin_main();  // __main
}
