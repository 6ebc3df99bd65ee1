/*
 * Runs the game's static constructors on the first __main call: the PS1 table first, then the
 * functions that native modules registered during the host's own static initialisation.
 */
#include "runtime/bios/static_constructors.h"

#include "runtime/bind/psx_call.h"

#include <vector>

namespace {
// Built on first use, because registrations come from static objects in other source files, whose
// construction order is not fixed.
std::vector<StaticInitFn>& native_inits() {
  static std::vector<StaticInitFn> inits;
  return inits;
}
}  // namespace

void static_init_register(StaticInitFn fn) { native_inits().push_back(fn); }

namespace psx {

u32 builtin_main() {
  if (StaticConstructorsDone != 0) return StaticConstructorsDone;
  // Set before the loops, so a constructor that calls __main again returns at once.
  StaticConstructorsDone = 1;
  for (u32 entry = StaticConstructorTable_addr; entry < StaticConstructorTableEnd_addr; entry += 4) {
    u32 constructor = psx_ref<u32>(entry);
    if (constructor != 0) psx_callee<void()>(constructor)();  // through the bound jump
  }
  for (StaticInitFn fn : native_inits()) fn();
  return 0;
}
PSX_HLE(0x80092044, "__main", psx::builtin_main);

}  // namespace psx
