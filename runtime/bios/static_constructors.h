// The language run time's start: the game's static constructors, run once.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, StaticConstructorsDone, 0x800ce490);  // 0 until __main has run them
// The game's constructor table: PS1 function addresses, called in order.
inline constexpr u32 StaticConstructorTable_addr = 0x800d101c;
inline constexpr u32 StaticConstructorTableEnd_addr = 0x800d1068;  // not included

// Static initialisers of game modules whose PS1 address is not known: __main runs them after
// the constructor table (whose rows for them reach the missing-function stub), in the order
// they were registered. Each sets up only its own module's data.
using StaticInitFn = void (*)();
void static_init_register(StaticInitFn fn);
#define PSX_STATIC_INIT(fn) \
  static const bool ZEPT_CAT(psx_static_init_, __COUNTER__) = (static_init_register(&(fn)), true)

namespace psx {
u32 builtin_main();  // __main
}
