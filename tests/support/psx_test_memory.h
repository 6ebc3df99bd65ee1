// PS1 memory for test processes: the program's own mapping code, run once per process by the
// test main before any test. Each test clears what it uses.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// The result of the one mapping of this process.
const PsxMapResult& psx_test_memory();
// Zeroes [address, address + size) of PS1 RAM.
void psx_test_clear(u32 address, u32 size);

// An address that nothing maps in a test process, for tests that expect a fault or an
// unreadable word there. AddressSanitizer's shadow covers 0x20000000-0x3FFFFFFF on i386, so the
// sanitizer build takes one below it.
#if defined(ZEPT_SANITIZED)
inline constexpr u32 TEST_UNMAPPED_ADDRESS = 0x10000000;
#else
inline constexpr u32 TEST_UNMAPPED_ADDRESS = 0x30000000;
#endif
