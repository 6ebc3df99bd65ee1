// Points a PS1 function address at a native function of the test (a fake or a recorder), as
// start-up binds functions: a 5-byte jump, in place until the next bindings_install.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/memory/psx_memory.h"

template <class F>
void psx_test_redirect(u32 address, F* target) {
  u8* p = psx_ptr<u8>(address);
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) - address - 5;
  p[0] = 0xE9;
  std::memcpy(p + 1, &displacement, 4);
}
