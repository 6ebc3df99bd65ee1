#include "runtime/bios/bios_heap.h"

#include "runtime/bios/mips_registers.h"
#include "runtime/memory/psx_memory.h"

MipsRegisters mips_regs;
BiosHeap bios_heap;

void bios_heap_init(u32 start, u32 size) {
  start = (start + 7) & ~7u;
  size &= ~7u;
  bios_heap.start = start;
  bios_heap.end = start + size;
  if (size >= sizeof(BiosHeapBlock)) psx_ref<BiosHeapBlock>(start) = {size, 0};
}

void bios_free(u32 p) {
  if (p >= bios_heap.start + 8 && p < bios_heap.end) psx_ref<u32>(p - 4) = 0;
}
