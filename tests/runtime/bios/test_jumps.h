// Test code reached through PS1 addresses, as the game reaches its functions: the real bindings
// once per process, and jumps written by a test to its own recording functions.
#pragma once

#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"

// Writes every binding's jump (once per test process).
inline void install_bindings_once() {
  static const bool installed = [] {
    bindings_index_clear();
    bindings_install();
    return true;
  }();
  (void)installed;
}

// A 5-byte jump at `address` to `target`, as start-up writes them.
template <class F>
inline void jump_to(u32 address, F* target) {
  u8* p = psx_ptr<u8>(address);
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) - address - 5;
  p[0] = 0xE9;
  std::memcpy(p + 1, &displacement, 4);
}

// Free PS1 addresses for test functions: above the game's image, below the end of 2 MB of RAM.
inline constexpr u32 TEST_CODE_AREA = 0x801f0000u;
