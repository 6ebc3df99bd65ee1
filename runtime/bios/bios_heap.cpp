/*
 * Sets up the game's heap in PS1 memory and frees blocks by clearing the flag in their headers;
 * free and operator delete share one path.
 */
#include "runtime/bios/bios_heap.h"

#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/memory/psx_memory.h"

MipsRegisters mips_regs;
BiosHeap bios_heap;

void bios_heap_init(u32 start, u32 size) {
  start = (start + 7) & ~7u;
  size &= ~7u;
  bios_heap.start = start;
  bios_heap.end = start + size;
  // A heap of less than 8 bytes gets no header, which would lie past its end.
  if (size >= sizeof(BiosHeapBlock)) psx_ref<BiosHeapBlock>(start) = {size, 0};
}

void bios_free(u32 p) {
  // The pointer is the caller's: stored byte-wise, so that an unaligned one is no fault.
  constexpr u32 free_word = 0;
  // The header starts at p - 8, so p - 4 is its in_use word; neighbouring free blocks are not
  // merged here.
  if (p >= bios_heap.start + 8 && p < bios_heap.end) std::memcpy(psx_ptr<u8>(p - 4), &free_word, 4);
}

void InitHeap(u32 start, u32 size) { bios_heap_init(start, size); }
PSX_HLE(0x800994d8, "InitHeap", InitHeap);

namespace psx {
void free(void* p) { bios_free(psx_addr(p)); }
PSX_HLE(0x80099100, "free", psx::free);

void builtin_delete(void* p) { bios_free(psx_addr(p)); }
PSX_HLE(0x8008f6c8, "__builtin_delete", psx::builtin_delete);
}  // namespace psx
