#include "tests/fuzz/fuzz_region_load.h"

#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "runtime/bind/psx_bind.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/psx_redirect.h"

namespace {

std::size_t input_size = 0;
void* place = nullptr;

// What the preparation gives back stays allocated and poisoned: nothing may read it again.
void fuzz_shrink(void* p, u32 new_size) {
  fuzz_poison(psx_addr(p) + new_size, psx_addr(p) + block_size(block_of(p)));
}

// A block given back may be handed out again: all its bytes (the file's padding and a tail that
// fuzz_shrink kept among them) are no longer poisoned.
void fuzz_delete(void* p) {
  if (p && block_kind(block_of(p)) < heap_count) fuzz_unpoison(psx_addr(p), psx_addr(p) + block_size(block_of(p)));
  Mem_Delete(p);
}

}  // namespace

void fuzz_region_begin(const u8* file, std::size_t size) {
  static const bool bound = (bindings_install(), true);
  (void)bound;
  input_size = size;
  fuzz_reset_heap(kRegionHeap, kRegionHeapSize, kRegionHeapGuard);
  // The heap's last bytes are kept for the file's block before the video memory's packer and
  // palettes take their records (from the top, below the kept place).
  place = Mem_NewTop(fuzz_sectors_bytes(size));
  fuzz_reset_video();
  Spool_Init();
  fuzz_serve_file("FUZZ.psx", file, size);
  psx_test_redirect(at::Mem_Shrink.address, &fuzz_shrink);
  psx_test_redirect(at::Mem_Delete.address, &fuzz_delete);
}

s32 fuzz_region_load(bool environment, bool keep) {
  // A filler takes the one free block below, and the kept place is given back: the only free
  // block, the loader's, is the heap's top.
  void* filler = Mem_NewX(block_size(psx_ptr<SBlockHeader>(FreeLists[1])), 1, 0);
  Mem_Delete(place);
  place = nullptr;
  const s32 region = Spool_PSX("FUZZ", environment ? spool_type_environment : spool_type_region, keep);
  Spool_Continue();  // opened and loaded
  Mem_Delete(filler);
  const u32 file = SpoolRegions[region].data;
  if (file + fuzz_sectors_bytes(input_size) != kRegionHeap + kRegionHeapSize) __builtin_trap();  // the block is not the top
  fuzz_poison(file + u32(input_size), kRegionHeap + kRegionHeapSize + kRegionHeapGuard);
  Spool_Sync();
  return region;
}

void fuzz_region_end() { fuzz_reset_heap(kRegionHeap, kRegionHeapSize, kRegionHeapGuard); }
