// The game heap's free lists, allocation and freeing.
#include "game/engine/heap/heap.h"

#include <algorithm>
#include <cstring>

#include "runtime/bind/psx_bind.h"

namespace {

inline SBlockHeader* header_at(u32 address) { return psx_ptr<SBlockHeader>(address); }
// The address just past the payload, where an adjacent block's header would start: a header at
// 0x80100000 with 24 bytes of payload ends at 0x80100020. AddToFreeList finds neighbours to merge
// by this equality.
inline u32 end_of(const SBlockHeader* b) { return psx_addr(b) + heap_header_size + block_size(b); }
inline u32 round_up4(u32 size) { return (size + 3) & ~3u; }

void update_mem_low() {
  MemLow = static_cast<u32>(HeapUsed[1]) >= MemLowThreshold ? 1 : 0;
}

// The mask keeps bit 31 clear, which Mem_IsValidBlock relies on to tell a serial from a free
// block's link. After 0x7fffffff the serial starts again at 0.
void advance_serial() { MemSerial = (MemSerial + 1) & 0x7fffffff; }

// Takes a block out of its heap's list, given the block before it (0 when it is the head).
void unlink(s32 heap, u32 prev, SBlockHeader* block) {
  // Must run while word0 still holds the link, since hand_out overwrites it with the serial.
  if (prev)
    header_at(prev)->word0 = block->word0;
  else
    FreeLists[heap] = block->word0;
}

// The block must already be off the free list and have its final size, because header and payload
// are both charged to the heap: 12 bytes of payload cost 20.
void* hand_out(SBlockHeader* block, u32 kind) {
  set_block(block, block_size(block), kind);
  block->word0 = MemSerial;
  HeapUsed[kind] += static_cast<s32>(block_size(block) + heap_header_size);
  if (kind == 1) update_mem_low();
  return psx_ptr<void>(psx_addr(block) + heap_header_size);
}

}  // namespace

// The block's size must be set beforehand; its link is written here. HeapUsed is left to the
// callers.
void AddToFreeList(SBlockHeader* block, s32 heap) {
  u32 at = psx_addr(block);
  u32 prev = 0, next = FreeLists[heap];
  while (next && next < at) {
    prev = next;
    next = header_at(next)->word0;
  }
  // The block before is already linked, so it only grows over the new one: 16 free bytes followed
  // by a freed block of 24 become 16 + 8 + 24 = 48.
  if (prev && end_of(header_at(prev)) == at) {
    SBlockHeader* p = header_at(prev);
    set_block_size(p, block_size(p) + heap_header_size + block_size(block));
    // end_of now sees the grown size, so a block that exactly fills the gap joins all three into
    // one.
    if (next && end_of(p) == next) {
      SBlockHeader* n = header_at(next);
      set_block_size(p, block_size(p) + heap_header_size + block_size(n));
      p->word0 = n->word0;
    }
    return;
  }
  if (prev)
    header_at(prev)->word0 = at;
  else
    FreeLists[heap] = at;
  // With no merge on the low side the new block takes its place in the list, and swallows the
  // following block if they touch.
  if (next && end_of(block) == next) {
    SBlockHeader* n = header_at(next);
    set_block_size(block, block_size(block) + heap_header_size + block_size(n));
    block->word0 = n->word0;
  } else {
    block->word0 = next;
  }
}
PSX_C(0x8004ce54, "AddToFreeList(SBlockHeader *, int)", AddToFreeList);

void Mem_Init() {
  for (u32 heap = 0; heap < heap_count; ++heap) {
    FreeLists[heap] = 0;
    HeapUsed[heap] = 0;
    SBlockHeader* block = header_at(HeapTable[heap].start);
    // The whole range becomes one free block, less its own header. The kind bits keep whatever was
    // in RAM; hand_out sets them.
    set_block_size(block, HeapTable[heap].end - HeapTable[heap].start - heap_header_size);
    AddToFreeList(block, static_cast<s32>(heap));
  }
  MemLowThreshold = (HeapTable[1].end - HeapTable[1].start) * 98 / 100;
}
PSX_C(0x8004cf7c, "Mem_Init(void)", Mem_Init);

void* Mem_NewX(u32 size, s32 heap, s32 fatal) {
  // Heap 0 requests ignore the fatal argument: Mem_NewTop stops the game when nothing fits.
  if (heap == 0) return Mem_NewTop(size);
  if (heap != 1) return nullptr;  // only two heaps exist
  advance_serial();
  size = round_up4(size);
  u32 prev = 0, at = FreeLists[heap];
  // First fit from the lowest address, which keeps these blocks at the bottom of the region.
  while (at && block_size(header_at(at)) < size) {
    prev = at;
    at = header_at(at)->word0;
  }
  if (!at) {
    if (fatal) {
      // Noted before Bang, which reads the size for its message and does not return.
      heap_note_shortage(size);
      Bang(128, 0, 0);
    }
    return nullptr;
  }
  SBlockHeader* block = header_at(at);
  u32 have = block_size(block);
  // Unlinked before the split: if it were still listed, AddToFreeList would find the tail adjacent
  // and merge the two again.
  unlink(heap, prev, block);
  // Splits only if more than a header is left over. Asking 40 bytes of a 64-byte block leaves a
  // tail of 16; a 48-byte block is handed out whole.
  if (size + heap_header_size < have) {
    SBlockHeader* tail = header_at(at + heap_header_size + size);
    set_block(tail, have - size - heap_header_size, static_cast<u32>(heap));
    set_block_size(block, size);
    AddToFreeList(tail, heap);
  }
  return hand_out(block, static_cast<u32>(heap));
}
PSX_C(0x8004d068, "Mem_NewX(unsigned int, int, int)", Mem_NewX);

void* Mem_NewTop(u32 size) {
  advance_serial();
  size = round_up4(size);
  u32 prev = 0, at = FreeLists[1];
  u32 best = 0, best_prev = 0;
  // The walk does not stop at the first fit: the last block that is large enough has the highest
  // address.
  while (at) {
    if (block_size(header_at(at)) >= size) {
      best = at;
      best_prev = prev;
    }
    prev = at;
    at = header_at(at)->word0;
  }
  if (!best) {
    heap_note_shortage(size);
    Bang(128, 0, 0);
  }
  SBlockHeader* block = header_at(best);
  u32 have = block_size(block);
  if (size + heap_header_size < have) {
    // Carved from the high end: the free block stays where it is, only shorter.
    SBlockHeader* top = header_at(best + have - size);
    set_block(top, size, 1);
    set_block_size(block, have - size - heap_header_size);
    block = top;
  } else {
    unlink(1, best_prev, block);
  }
  return hand_out(block, 1);
}
PSX_C(0x8004d3a4, "Mem_NewTop(unsigned int)", Mem_NewTop);

void Mem_Delete(void* p) {
  if (!p) return;
  SBlockHeader* block = block_of(p);
  u32 kind = block_kind(block);
  if (kind >= heap_count) return;
  // Uncharged before the block goes back, as merging with the next block would enlarge the size
  // read here.
  HeapUsed[kind] -= static_cast<s32>(block_size(block) + heap_header_size);
  AddToFreeList(block, static_cast<s32>(kind));
  if (kind == 1) update_mem_low();
}
PSX_C(0x8004d5d0, "Mem_Delete(void *)", Mem_Delete);

// Gives back the end of a block in place, so the pointer and the serial stay the same. Shrinking
// 100 bytes to 60 frees a tail of 32 plus its header, and HeapUsed drops by 40.
void Mem_Shrink(void* p, u32 new_size) {
  SBlockHeader* block = block_of(p);
  u32 size = block_size(block), kind = block_kind(block);
  // A block of 8 bytes or less has no room for a free tail (the game's own test underflows
  // there and would carve a block of negative size).
  if (kind >= heap_count || size <= heap_header_size || new_size >= size - heap_header_size) return;
  SBlockHeader* tail = header_at(psx_addr(p) + new_size);
  set_block(tail, size - new_size - heap_header_size, kind);
  set_block_size(block, new_size);
  HeapUsed[kind] -= static_cast<s32>(size - new_size);
  AddToFreeList(tail, static_cast<s32>(kind));
  if (kind == 1) update_mem_low();
}
PSX_C(0x8004d6a0, "Mem_Shrink(void *, unsigned int)", Mem_Shrink);

void* Mem_IsValidBlock(void* p) {
  // The pointer may come from saved or streamed data: its header must lie in PS1 RAM before
  // it is read.
  u32 at = psx_addr(p);
  // A payload address equal to the end of RAM passes, since its header still fits in the last 8
  // bytes.
  if (at < PSX_KSEG0 + heap_header_size || at > PSX_KSEG0 + PSX_RAM_SIZE) return nullptr;
  const SBlockHeader* block = block_of(p);
  if (block->word0 & 0x80000000u) return nullptr;
  if (block_kind(block) >= heap_count) return nullptr;
  if (block_size(block) > 2097152) return nullptr;
  return p;
}
PSX_C(0x8004d7ac, "Mem_IsValidBlock(void *)", Mem_IsValidBlock);

void* Mem_CheckHandle(SMemHandle* ref) {
  if (ref->pointer && block_of(psx_ptr<void>(ref->pointer))->word0 != ref->serial) {
    // Clearing the pointer makes the loss permanent: later calls skip the comparison, even if the
    // serial should match again.
    ref->pointer = 0;
    return nullptr;
  }
  return psx_ptr<void>(ref->pointer);
}
PSX_C(0x8004d83c, "Mem_CheckHandle(SMemHandle *)", Mem_CheckHandle);

// Counts the headers of free blocks too, so it exceeds what one request can get: right after
// Mem_Init it is 8 more than Mem_LargestFree.
u32 Mem_GetFree(u8 heap) {
  if (heap >= heap_count) return 0;
  return HeapTable[heap].end - HeapTable[heap].start - static_cast<u32>(HeapUsed[heap]);
}
PSX_C(0x8004d878, "Mem_GetFree(unsigned char)", Mem_GetFree);

u32 Mem_LargestFree(u8 heap) {
  if (heap >= heap_count) return 0;
  u32 largest = 0;
  for (u32 at = FreeLists[heap]; at; at = header_at(at)->word0) largest = std::max(largest, block_size(header_at(at)));
  return largest;
}

void Mem_Copy(void* dst, const void* src, s32 bytes) {
  if (bytes <= 0) return;
  u32 words = static_cast<u32>(bytes) & ~3u;
  std::memcpy(dst, src, words);  // word copies; the regions never overlap
  u8* d = static_cast<u8*>(dst);
  const u8* s = static_cast<const u8*>(src);
  // The one to three bytes after the last whole word: of 11 bytes, 8 go by memcpy and 3 here.
  for (u32 i = words; i < static_cast<u32>(bytes); ++i) d[i] = s[i];
}
PSX_C(0x8004d8b4, "Mem_Copy(void *, void const *, int)", Mem_Copy);
