// Test code reached through PS1 addresses, as the game reaches its functions: the real bindings
// once per process, and jumps written by a test to its own recording functions.
#pragma once

#include "tests/support/psx_jumps.h"

template <class F>
inline void jump_to(u32 address, F* target) {
  psx_test_redirect(address, target);
}

// Free PS1 addresses for test functions: above the game's image, below the end of 2 MB of RAM.
inline constexpr u32 TEST_CODE_AREA = 0x801f0000u;
