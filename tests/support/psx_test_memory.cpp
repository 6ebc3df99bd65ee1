/*
 * Maps PS1 memory on the first call and returns that same result afterwards.
 */
#include "tests/support/psx_test_memory.h"

#include <cstring>

const PsxMapResult& psx_test_memory() {
  static const PsxMapResult result = psx_memory_map();
  return result;
}

void psx_test_clear(u32 address, u32 size) { std::memset(psx_ptr(address), 0, size); }
