// The PS1 C library's heap: blocks laid end to end, each behind an 8-byte header.
#pragma once

#include "runtime/core/types.h"

struct BiosHeapBlock {
  u32 size;    // including this header
  u32 in_use;  // 0 free, 1 used
};
ZEPT_SIZE(BiosHeapBlock, 8);

struct BiosHeap {
  u32 start, end;
};
extern BiosHeap bios_heap;

void bios_heap_init(u32 start, u32 size);
void bios_free(u32 p);
