// PS1 memory for test processes: the program's own mapping code, run once per process by the
// test main before any test. Each test clears what it uses.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// The result of the one mapping of this process.
const PsxMapResult& psx_test_memory();
// Zeroes [address, address + size) of PS1 RAM.
void psx_test_clear(u32 address, u32 size);
