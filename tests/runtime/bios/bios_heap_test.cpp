/*
 * Checks the BIOS heap calls and the static constructors that main runs, all through PS1
 * addresses. InitHeap records the bounds in bios_heap and writes one free block at the start; free
 * and delete then use those bounds to decide whether a pointer is theirs. The constructor test
 * fills the table in PS1 memory with its own functions and records the order in which they run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <utility>
#include <vector>

#include "runtime/bios/bios_heap.h"
#include "runtime/bios/static_constructors.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"

namespace {

void call_InitHeap(u32 start, u32 size) { psx_fn<void(u32, u32)>(0x800994d8)(start, size); }

TEST(BiosHeap, InitHeapRoundsAndWritesOneFreeBlock) {
  install_bindings_once();
  struct Case {
    u32 start, size, want_start, want_size;
  };
  // Both round to 8 bytes. As the size is kept when the start moves up, the first heap ends at
  // 0x800dd958, 7 bytes beyond 0x800dc951 + 0x1000.
  const Case cases[] = {
      {0x800dc951, 0x1000, 0x800dc958, 0x1000},  // start rounded up, size kept
      {0x800dc958, 0x1007, 0x800dc958, 0x1000},  // size rounded down
      {0x800e0000, 0x10000, 0x800e0000, 0x10000},
  };
  for (const Case& c : cases) {
    psx_test_clear(0x800dc000, 0x20000);
    call_InitHeap(c.start, c.size);
    EXPECT_EQ(bios_heap.start, c.want_start);
    EXPECT_EQ(bios_heap.end, c.want_start + c.want_size);
    const BiosHeapBlock& block = psx_ref<BiosHeapBlock>(c.want_start);
    EXPECT_EQ(block.size, c.want_size);
    EXPECT_EQ(block.in_use, 0u);
  }
}

TEST(BiosHeap, FreeClearsTheInUseWordOnlyInsideTheHeap) {
  install_bindings_once();
  psx_test_clear(0x800dc000, 0x2000);
  call_InitHeap(0x800dc951, 0x1000);  // 0x800dc958 .. 0x800dd958
  const u32 start = bios_heap.start, end = bios_heap.end;
  // The in-use word lies 4 bytes before the pointer and a block header takes 8, so start + 8 is
  // the lowest pointer accepted. The end is exclusive: end - 1 still counts.
  const std::pair<u32, bool> pointers[] = {
      {start + 8, true}, {start + 0x108, true}, {end - 1, true},
      {start + 4, false}, {start, false}, {end, false}, {end + 0x10, false},
  };
  for (u32 free_at : {0x80099100u, 0x8008f6c8u}) {  // free, __builtin_delete
    for (auto [p, inside] : pointers) {
      SCOPED_TRACE(testing::Message() << std::hex << free_at << " " << p);
      // Words at pointers that may be unaligned: byte-wise.
      u32 word = 1;
      // Set to 1 first, so that a cleared word can be told from an untouched one.
      std::memcpy(psx_ptr<u8>(p - 4), &word, 4);
      psx_fn<void(u32)>(free_at)(p);
      std::memcpy(&word, psx_ptr<u8>(p - 4), 4);
      EXPECT_EQ(word, inside ? 0u : 1u);
    }
  }
}

std::vector<int> constructed;
template <int I>
void constructor() {
  constructed.push_back(I);
}
template <int... I>
void bind_constructors(std::integer_sequence<int, I...>) {
  ((jump_to(TEST_CODE_AREA + 0x100 + 8 * I, &constructor<I>),
    psx_ref<u32>(StaticConstructorTable_addr + 4 * I) = TEST_CODE_AREA + 0x100 + 8 * I),
   ...);
}

TEST(StaticConstructors, MainRunsTheTableOnceInOrder) {
  install_bindings_once();
  constexpr int kCount = (StaticConstructorTableEnd_addr - StaticConstructorTable_addr) / 4;
  static_assert(kCount == 19);
  bind_constructors(std::make_integer_sequence<int, kCount>());
  psx_ref<u32>(StaticConstructorTableEnd_addr) = 0;  // past the table: never called
  // While this guard word is set, main skips the table.
  StaticConstructorsDone = 0;
  constructed.clear();
  auto call_main = psx_fn<u32()>(0x80092044);
  call_main();
  std::vector<int> in_order;
  for (int i = 0; i < kCount; ++i) in_order.push_back(i);
  EXPECT_EQ(constructed, in_order);
  EXPECT_EQ(StaticConstructorsDone, 1u);
  EXPECT_EQ(call_main(), 1u);  // the guard word
  // Still 19 after the second call: no constructor ran twice.
  EXPECT_EQ(constructed.size(), static_cast<size_t>(kCount));
}

}  // namespace
