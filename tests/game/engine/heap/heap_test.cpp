// The game heap in PS1 RAM: allocation, splitting, merging, weak references and exhaustion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/engine/heap/heap.h"
#include "runtime/bind/psx_bind.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/regex_matcher.h"

namespace {

// Heap 0 is only 16 bytes long and heap 1 begins right where it ends, so a single clear of
// heap1_size + 0x10 bytes covers both.
constexpr u32 heap0_start = 0x80100000, heap1_start = 0x80100010, heap1_size = 0x10000;

// Each test starts from two fresh heaps. The table must be filled in before Mem_Init, which builds
// the free lists from it, and the serial restarts at 0 so that tests can expect exact serials.
class Heap : public ::testing::Test {
 protected:
  void SetUp() override {
    psx_test_clear(heap0_start, heap1_size + 0x10);
    HeapTable[0] = {heap0_start, heap0_start + 0x10};
    HeapTable[1] = {heap1_start, heap1_start + heap1_size};
    MemSerial = 0;
    Mem_Init();
  }
  static u32 addr(void* p) { return psx_addr(p); }
  // The head is the address of a block's header, 8 bytes below the pointer that an allocation
  // would return.
  static SBlockHeader* free_head(int heap) { return psx_ptr<SBlockHeader>(FreeLists[heap]); }
};

// A block's size leaves out its 8-byte header, while Mem_GetFree counts it. Heap 0 therefore has a
// block of 16 - 8 = 8, and heap 1 has one of 65528 with 65536 bytes free. The low-memory threshold
// is 98 percent, 64225 bytes.
TEST_F(Heap, InitGivesEachHeapOneFreeBlock) {
  EXPECT_EQ(FreeLists[0], heap0_start);
  EXPECT_EQ(block_size(free_head(0)), 8u);
  EXPECT_EQ(FreeLists[1], heap1_start);
  EXPECT_EQ(block_size(free_head(1)), heap1_size - 8);
  EXPECT_EQ(free_head(1)->word0, 0u);
  EXPECT_EQ(Mem_GetFree(1), heap1_size);
  EXPECT_EQ(MemLowThreshold, heap1_size * 98 / 100);
  EXPECT_EQ(MemLow, 0);
}

// One byte is rounded up to a 4-byte word and costs 12 bytes with its header. Each successful
// request takes the next serial, so four requests leave MemSerial at 4.
TEST_F(Heap, RequestsRoundToWordsAndCountTheirHeaders) {
  void* p = Mem_NewX(1, 1, 0);
  EXPECT_EQ(addr(p), heap1_start + 8);
  EXPECT_EQ(block_size(block_of(p)), 4u);
  EXPECT_EQ(block_kind(block_of(p)), 1u);
  EXPECT_EQ(block_of(p)->word0, 1u);  // the serial
  EXPECT_EQ(Mem_GetFree(1), heap1_size - 12);
  u32 free = Mem_GetFree(1);
  for (u32 n : {4u, 40u, 1000u}) {
    Mem_NewX(n, 1, 0);
    EXPECT_EQ(Mem_GetFree(1), free - n - 8);
    free = Mem_GetFree(1);
  }
  EXPECT_EQ(MemSerial, 4u);
}

// A request for 16 leaves 8 bytes of the 24-byte hole, which is a header with no room for data, so
// the whole hole is handed out. In the 28-byte hole 12 bytes remain, enough for a header and one
// word, and the block is split.
TEST_F(Heap, ExactFitIsTakenWholeAndOneWordMoreIsSplit) {
  void* hole24 = Mem_NewX(24, 1, 0);
  Mem_NewX(4, 1, 0);  // separators keep the holes apart
  void* hole28 = Mem_NewX(28, 1, 0);
  Mem_NewX(4, 1, 0);
  Mem_Delete(hole24);
  Mem_Delete(hole28);
  void* whole = Mem_NewX(16, 1, 0);
  EXPECT_EQ(whole, hole24);
  EXPECT_EQ(block_size(block_of(whole)), 24u);  // no zero-size tail
  void* split = Mem_NewX(16, 1, 0);
  EXPECT_EQ(split, hole28);
  EXPECT_EQ(block_size(block_of(split)), 16u);
  EXPECT_EQ(FreeLists[1], addr(hole28) + 16);  // the 4-byte tail heads the list now
  EXPECT_EQ(block_size(free_head(1)), 4u);
}

TEST_F(Heap, FreeingOuterOuterMiddleMergesIntoOneBlock) {
  void* x = Mem_NewX(16, 1, 0);
  void* y = Mem_NewX(32, 1, 0);
  void* z = Mem_NewX(48, 1, 0);
  Mem_NewX(4, 1, 0);
  u32 rest = FreeLists[1];
  s32 used = HeapUsed[1];
  Mem_Delete(x);
  Mem_Delete(z);
  Mem_Delete(y);
  EXPECT_EQ(FreeLists[1], addr(x) - 8);
  // Freeing y joins it with free neighbours on both sides. The two headers in between become data:
  // 16 + 32 + 48 + 16 = 112. The used count drops by 120, because all three headers had been
  // charged.
  EXPECT_EQ(block_size(free_head(1)), 16u + 32 + 48 + 16);
  EXPECT_EQ(free_head(1)->word0, rest);
  EXPECT_EQ(HeapUsed[1], used - (16 + 32 + 48 + 24));
  Mem_Delete(nullptr);  // ignored
}

TEST_F(Heap, WeakReferencesAndValidity) {
  void* a = Mem_NewX(8, 1, 0);
  void* b = Mem_NewX(8, 1, 0);
  Mem_NewX(8, 1, 0);
  // A handle pairs the address with the serial in word 0, so it must be made while the block is
  // live. Freeing overwrites word 0 with a link, the serials no longer match, and Mem_CheckHandle
  // clears the stale pointer.
  SMemHandle ra{addr(a), block_of(a)->word0}, rb{addr(b), block_of(b)->word0};
  EXPECT_EQ(Mem_IsValidBlock(a), a);
  Mem_Delete(a);
  EXPECT_EQ(Mem_CheckHandle(&ra), nullptr);
  EXPECT_EQ(ra.pointer, 0u);
  EXPECT_EQ(Mem_CheckHandle(&rb), b);
  EXPECT_EQ(rb.pointer, addr(b));
  // A freed block that links to the next free block: word 0 is a KSEG0 address.
  EXPECT_EQ(Mem_IsValidBlock(a), nullptr);
  EXPECT_EQ(Mem_IsValidBlock(nullptr), nullptr);
  // Pointers read from saved data may point anywhere: nothing outside PS1 RAM is read.
  EXPECT_EQ(Mem_IsValidBlock(psx_ptr<void>(0x12345678)), nullptr);
  // The address itself is in RAM, but its header would start at 0x7FFFFFFC, below RAM.
  EXPECT_EQ(Mem_IsValidBlock(psx_ptr<void>(0x80000004)), nullptr);
}

// A request for heap 0 is cut from the high end of heap 1 and becomes a heap 1 block, with kind 1
// and its bytes counted there. Low blocks grow upwards and top blocks downwards, so top2 ends
// where the header of top begins.
TEST_F(Heap, HeapZeroIsServedFromTheTopOfHeapOne) {
  void* low = Mem_NewX(64, 1, 0);
  void* top = Mem_NewX(32, 0, 0);
  EXPECT_EQ(addr(top) + 32, heap1_start + heap1_size);
  EXPECT_EQ(block_kind(block_of(top)), 1u);
  EXPECT_EQ(HeapUsed[1], 72 + 40);
  EXPECT_EQ(HeapUsed[0], 0);
  void* top2 = Mem_NewTop(8);
  EXPECT_EQ(addr(top2) + 8, addr(top) - 8);
  Mem_Delete(top);
  Mem_Delete(top2);
  Mem_Delete(low);
  EXPECT_EQ(FreeLists[1], heap1_start);
  EXPECT_EQ(block_size(free_head(1)), heap1_size - 8);
  EXPECT_EQ(HeapUsed[1], 0);
}

TEST_F(Heap, MemLowNearTheEndOfHeapOne) {
  // The 97 percent block uses 63580 bytes with its header, below the threshold of 64225. The next
  // one adds 664 and makes 64244, which sets the flag; deleting it clears the flag again.
  Mem_NewX(heap1_size * 97 / 100, 1, 0);
  EXPECT_EQ(MemLow, 0);
  void* more = Mem_NewX(heap1_size / 100, 1, 0);
  EXPECT_EQ(MemLow, 1);
  Mem_Delete(more);
  EXPECT_EQ(MemLow, 0);
}

TEST_F(Heap, ShrinkGivesBackTheTail) {
  void* p = Mem_NewX(64, 1, 0);
  Mem_NewX(4, 1, 0);
  s32 used = HeapUsed[1];
  Mem_Shrink(p, 16);
  EXPECT_EQ(block_size(block_of(p)), 16u);
  // Shrinking from 64 to 16 releases 48 bytes, which become an 8-byte header and a free block of
  // 40. The new header sits directly behind the 16 bytes that p keeps.
  EXPECT_EQ(HeapUsed[1], used - 48);
  EXPECT_EQ(FreeLists[1], addr(p) + 16);
  EXPECT_EQ(block_size(free_head(1)), 40u);
  Mem_Shrink(p, 12);  // 16 - 8: no room for a tail
  EXPECT_EQ(block_size(block_of(p)), 16u);
  void* tiny = Mem_NewX(4, 1, 0);
  used = HeapUsed[1];
  Mem_Shrink(tiny, 0);  // a 4-byte block is left as it is
  EXPECT_EQ(block_size(block_of(tiny)), 4u);
  EXPECT_EQ(HeapUsed[1], used);
}

// Eleven bytes are two words and three single bytes, and the untouched dst[11] shows that the tail
// is not rounded up to a word. Three bytes have no whole word at all.
TEST_F(Heap, CopyWordsThenBytes) {
  u8 src[11], dst[12] = {};
  for (int i = 0; i < 11; ++i) src[i] = static_cast<u8>(i + 1);
  Mem_Copy(dst, src, 11);
  EXPECT_EQ(0, std::memcmp(dst, src, 11));
  EXPECT_EQ(dst[11], 0);
  u8 small[3] = {};
  Mem_Copy(small, src, 3);
  EXPECT_EQ(small[2], 3);
}

TEST_F(Heap, NonFatalExhaustionReturnsNull) {
  // Even an empty heap cannot serve its full size, because the header takes 8 bytes of it. With a
  // last argument of 0 the failure comes back as null.
  EXPECT_EQ(Mem_NewX(heap1_size, 1, 0), nullptr);
  Mem_NewX(heap1_size - 8, 1, 0);  // takes the only block whole
  EXPECT_EQ(FreeLists[1], 0u);
  EXPECT_EQ(Mem_NewX(4, 1, 0), nullptr);  // an empty list fails cleanly
}

TEST_F(Heap, FatalExhaustionEndsInBang) {
  setenv("ZEPT_HEADLESS", "1", 1);
  void* a = Mem_NewX(100, 1, 0);
  Mem_NewX(4, 1, 0);
  Mem_Delete(a);
  const char* report =
      "Bang\\(128, 0, 0\\): the game hit a fatal error \\(out of memory if from Mem_New\\*\\)\n"
      "  heap 0: 1 free blocks, 8 bytes free, largest 8; used 0\n"
      "  heap 1: 2 free blocks, [0-9]+ bytes free, largest [0-9]+; used 12\n"
      "\\*\\*\\* Bang\n    backtrace:\n(      [0-9a-f]{8}\n)+"
      "FATAL: Bang\\(128, 0, 0\\)";
  // Each exit check runs in a child process, so the failing request leaves this process's heap as
  // it was. The 12 bytes used in the report are the 4-byte separator and its header.
  EXPECT_EXIT(Mem_NewX(heap1_size, 1, 1), ::testing::ExitedWithCode(1), contains_regex(report));
  EXPECT_EXIT(Mem_NewTop(heap1_size), ::testing::ExitedWithCode(1), "FATAL: Bang\\(128, 0, 0\\)");
  // The large free block holds 65408 bytes and the request is for 65404. The 4 bytes over cannot
  // form a block, so it is taken whole. The next request fills the 100-byte hole and the list is
  // empty.
  Mem_NewX(heap1_size - 8 - 12 - 112, 1, 0);
  Mem_NewX(100, 1, 0);
  ASSERT_EQ(FreeLists[1], 0u);
  EXPECT_EXIT(Mem_NewTop(4), ::testing::ExitedWithCode(1), "heap 1: 0 free blocks");
}

// The heap is used here through fixed PS1 addresses, as game code calls it, and must act on the
// same lists and counters as the direct calls.
TEST_F(Heap, BoundAtTheGameAddresses) {
  bindings_index_clear();
  bindings_install();
  void* p = psx_fn<void*(u32, s32, s32)>(0x8004d068)(20, 1, 0);
  EXPECT_EQ(addr(p), heap1_start + 8);
  psx_fn<void(void*)>(0x8004d5d0)(p);
  EXPECT_EQ(HeapUsed[1], 0);
  EXPECT_NE(c_implementation_of(0x8004ce28), reinterpret_cast<void*>(&Bang));
}

}  // namespace
