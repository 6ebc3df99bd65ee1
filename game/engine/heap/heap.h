// The game heap: two address-ordered free lists in PS1 RAM with boundary merging, usage
// counters and a 31-bit allocation serial. Heap 0 requests are served from the top of heap 1,
// heap 1 requests from its bottom, so the two kinds grow from opposite ends of one region.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// 8 bytes in front of every block's payload.
struct SBlockHeader {
  u32 word0;      // free: PS1 address of the next free block (0 ends); used: the allocation serial
  u32 size_kind;  // bits 4-31: payload size in bytes; bits 0-3: kind (heap 0 or 1)
};
ZEPT_OFFSET(SBlockHeader, size_kind, 4);
ZEPT_SIZE(SBlockHeader, 8);

struct HeapRange {
  u32 start;  // PS1 address of the heap's first block header
  u32 end;
};
ZEPT_SIZE(HeapRange, 8);

// A weak reference: the payload pointer and the serial its block had when it was taken.
struct SMemHandle {
  u32 pointer;
  u32 serial;
};
ZEPT_SIZE(SMemHandle, 8);

inline constexpr u32 heap_count = 2;
inline constexpr u32 heap_header_size = 8;

PSX_VAR(HeapRange[heap_count], HeapTable, 0x800be09c);
PSX_VAR(u32[heap_count], FreeLists, 0x800d1b64);
PSX_VAR(s32[heap_count], HeapUsed, 0x800d1b5c);
PSX_VAR(u32, MemSerial, 0x800d1b58);
PSX_VAR(u32, MemLowThreshold, 0x800d1b54);
PSX_VAR(s32, MemLow, 0x800d1b50);  // 1 while heap 1 is 98 % used: no more shatter shards

inline u32 block_size(const SBlockHeader* b) { return b->size_kind >> 4; }
inline u32 block_kind(const SBlockHeader* b) { return b->size_kind & 0xF; }
inline void set_block_size(SBlockHeader* b, u32 size) { b->size_kind = (size << 4) | (b->size_kind & 0xF); }
inline void set_block(SBlockHeader* b, u32 size, u32 kind) { b->size_kind = (size << 4) | (kind & 0xF); }
inline SBlockHeader* block_of(void* payload) {
  return psx_ptr<SBlockHeader>(psx_addr(payload) - heap_header_size);
}

void Mem_Init();
void AddToFreeList(SBlockHeader* block, s32 heap);
void* Mem_NewX(u32 size, s32 heap, s32 fatal);
void* Mem_NewTop(u32 size);
void Mem_Delete(void* p);
void Mem_Shrink(void* p, u32 new_size);
void* Mem_IsValidBlock(void* p);
void* Mem_CheckHandle(SMemHandle* ref);
u32 Mem_GetFree(u8 heap);
// The payload size of the largest free block of a heap (0 for none): the largest request it can
// still serve at once (a heap-0 request is served from heap 1's blocks).
u32 Mem_LargestFree(u8 heap);
void Mem_Copy(void* dst, const void* src, s32 bytes);
[[noreturn]] void Bang(u8 r, u8 g, u8 b);  // the host's report and fatal error

// What an exhausted heap's report names: the request that found no block (set by the allocators
// just before their Bang), and the file whose contents the game is making while a scope lives
// (the trigger file while its nodes are made, a region while it is prepared).
struct HeapShortage {
  u32 size;          // bytes asked for, 0 when no allocation failed
  const char* file;  // null when no scope is open
};
HeapShortage heap_shortage();
void heap_note_shortage(u32 size);
class HeapFileScope {
 public:
  explicit HeapFileScope(const char* file);
  ~HeapFileScope();
  HeapFileScope(const HeapFileScope&) = delete;
  HeapFileScope& operator=(const HeapFileScope&) = delete;

 private:
  const char* outer_;
};

PSX_FN(0x8004d068, Mem_NewX, void*(u32, s32, s32));
PSX_FN(0x8004d3a4, Mem_NewTop, void*(u32));
PSX_FN(0x8004d5d0, Mem_Delete, void(void*));
PSX_FN(0x8004d6a0, Mem_Shrink, void(void*, u32));
PSX_FN(0x8004d7ac, Mem_IsValidBlock, void*(void*));
PSX_FN(0x8004d83c, Mem_CheckHandle, void*(SMemHandle*));
PSX_FN(0x8004d878, Mem_GetFree, u32(u8));
PSX_FN(0x8004d8b4, Mem_Copy, void(void*, const void*, s32));
PSX_FN(0x8004cf7c, Mem_Init, void());
