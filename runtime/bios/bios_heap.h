// The PS1 C library's heap: blocks laid end to end, each behind an 8-byte header.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

struct BiosHeapBlock {
  u32 size;    // including this header
  u32 in_use;  // 0 free, 1 used
};
ZEPT_SIZE(BiosHeapBlock, 8);
ZEPT_OFFSET(BiosHeapBlock, in_use, 4);

struct BiosHeap {
  u32 start, end;
};
extern BiosHeap bios_heap;

// The start rounded up and the size rounded down to multiples of 8; one free block covers it.
void bios_heap_init(u32 start, u32 size);
// Marks the block of data pointer p free; a pointer outside the heap is ignored.
void bios_free(u32 p);

// The replacements bound at their PS1 addresses. free and the run time's operator delete clash
// with the host's names.
void InitHeap(u32 start, u32 size);
namespace psx {
void free(void* p);
void builtin_delete(void* p);
}  // namespace psx

// The run time's operator delete, as game code calls it.
PSX_FN(0x8008f6c8, builtin_delete, void(void*));
