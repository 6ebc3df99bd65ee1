#include <gtest/gtest.h>

#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/bios/bios_heap.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"

namespace {

// A synthetic class family in PS1 memory: objects, tables and the functions their rows name.
constexpr u32 kObjects = 0x80150000;
constexpr u32 kTables = 0x80160000;
constexpr u32 kFunctions = TEST_CODE_AREA + 0x1000;

struct Call {
  u32 self;
  u32 a, b;
};
std::vector<Call> calls;

u32 operation(u32 self, u32 a, u32 b) {
  calls.push_back({self, a, b});
  return self ^ 0x5A5A5A5Au;
}

// A destructor as the game writes them: bit 0 of the flag frees the object's memory.
u32 destructor(u32 self, s32 flag) {
  calls.push_back({self, static_cast<u32>(flag), 0});
  if (flag & 1) bios_free(self);
  return self;
}

// A table of `rows` rows, row k naming `fn` with adjustment adjust(k).
template <class F, class Adjust>
u32 make_table(u32 at, int rows, F* fn, Adjust adjust) {
  jump_to(kFunctions + at - kTables, fn);
  for (int k = 0; k < rows; ++k) {
    auto& e = psx_ref<PsxVtableEntry>(at + 8 * k);
    e = {k == 0 ? s16(0) : static_cast<s16>(adjust(k)), 0, k == 0 ? 0u : kFunctions + at - kTables};
  }
  return at;
}

class Vcall : public testing::Test {
 protected:
  void SetUp() override {
    install_bindings_once();
    psx_test_clear(kObjects, 0x1000);
    psx_test_clear(kTables, 0x1000);
    calls.clear();
  }
};

TEST_F(Vcall, TheRowsAdjustmentMovesThisBothWays) {
  u32 table = make_table(kTables, 11, &operation, [](int k) { return k == 6 ? -8 : 16; });
  u32 object = kObjects + 0x40;
  psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = table;
  void* obj = psx_ptr(object);

  // A named helper: a tail call with the arguments left in place.
  EXPECT_EQ(psx_vcall_Hit_SendKill(obj, 11u, 22u), (object - 8) ^ 0x5A5A5A5Au);
  // The typed call of game code.
  EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, u32>(obj, 33u, 44u)), (object - 8) ^ 0x5A5A5A5Au);
  EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI, u32>(obj, 55u, 66u)), (object + 16) ^ 0x5A5A5A5Au);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].self, object - 8);
  EXPECT_EQ(calls[0].a, 11u);
  EXPECT_EQ(calls[0].b, 22u);
  EXPECT_EQ(calls[1].self, object - 8);
  EXPECT_EQ(calls[1].b, 44u);
  EXPECT_EQ(calls[2].self, object + 16);
}

TEST_F(Vcall, EveryHelperUsesItsFamilysTableAndRow) {
  // Rows of the right table add the row number to `this`; the wrong tables add 100 and more.
  u32 right = make_table(kTables, 11, &operation, [](int k) { return k; });
  u32 wrong = make_table(kTables + 0x100, 11, &operation, [](int k) { return 100 + k; });
  struct Case {
    const char* name;
    u32 (*helper)(void*, ...);
    u32 table_at, slot;
  };
#define ZEPT_VCALL_HELPER(name, table_at, slot) {#name, &name, table_at, slot},
  const Case cases[] = {
#include "runtime/vcall/vcall_helpers.inc"
  };
#undef ZEPT_VCALL_HELPER
  ASSERT_EQ(std::size(cases), 26u);
  const u32 object = kObjects + 0x100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 at : {VTABLE_AT_GAME_OBJECT, VTABLE_AT_EFFECT, VTABLE_AT_FRONT_END})
      psx_ref<u32>(object + at) = at == c.table_at ? right : wrong;
    calls.clear();
    c.helper(psx_ptr(object), 7u, 9u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].self, object + c.slot);
    EXPECT_EQ(calls[0].a, 7u);
    EXPECT_EQ(calls[0].b, 9u);
  }
}

TEST_F(Vcall, DeleteFreesTheMemory) {
  // A heap holding one used block: the object.
  psx_test_clear(0x80170000, 0x200);
  bios_heap_init(0x80170000, 0x200);
  const u32 object = 0x80170008;
  psx_ref<BiosHeapBlock>(object - 8) = {0x40, 1};
  u32 table = make_table(kTables, 4, &destructor, [](int) { return 0; });
  psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = table;

  EXPECT_EQ(psx_delete_virtual(table, 0, psx_ptr(object)), object);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 3u);
  EXPECT_EQ(psx_ref<BiosHeapBlock>(object - 8).in_use, 0u);

  psx_ref<BiosHeapBlock>(object - 8).in_use = 1;
  EXPECT_EQ(vdelete<VTABLE_AT_GAME_OBJECT>(psx_ptr(object)), object);
  EXPECT_EQ(psx_ref<BiosHeapBlock>(object - 8).in_use, 0u);
}

u32 delete_arguments(u32 self, s32 flag, u32 object) {
  calls.push_back({self, static_cast<u32>(flag), object});
  return 0;
}

TEST_F(Vcall, DeletePassesTheAdjustedObjectTheFlagAndTheObject) {
  u32 table = make_table(kTables, 3, &delete_arguments, [](int) { return -4; });
  const u32 object = kObjects + 0x80;
  psx_delete_virtual(table, 0, psx_ptr(object));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].self, object - 4);
  EXPECT_EQ(calls[0].a, 3u);
  EXPECT_EQ(calls[0].b, object);
}

TEST_F(Vcall, FrontEndObjectsDrawAndDestroyThroughTheTableAtZero) {
  u32 table = make_table(kTables, 3, &destructor, [](int k) { return 4 * k; });
  const u32 object = kObjects + 0x200;
  psx_ref<u32>(object) = table;
  psx_vcall_draw_Front_MemCardHiResDisplay(psx_ptr(object), 1u);
  psx_virtual_destroy(psx_ptr(object));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].self, object + 8);  // row 2, draw
  EXPECT_EQ(calls[1].self, object + 4);  // row 1, the destructor, without freeing
  EXPECT_EQ(calls[1].a, 0u);
}

// A table the executable leaves empty (a row of zeros) reads as a missing function: no jump to
// address 0, the call gives 0.
TEST_F(Vcall, AnEmptyRowIsAMissingFunction) {
  const u32 object = kObjects + 0x40;
  psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = kTables + 0x200;  // rows all zero
  missing_functions_forget();
  EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, VSLOT_GET_VARIABLE, s32>(psx_ptr(object), 3)), 0);
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_MOVE>(psx_ptr(object));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Vcall, ANullObjectMakesNoCall) {
  EXPECT_EQ(psx_vcall_Die_SendKill(nullptr), 0u);
  EXPECT_EQ(psx_vcall_Display_Bit_DisplayAll(nullptr, 1u), 0u);
  EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, VSLOT_GET_VARIABLE, s32>(nullptr, 3)), 0);
  vcall<VTABLE_AT_EFFECT, VSLOT_MOVE>(nullptr);
  EXPECT_EQ(psx_delete_virtual(kTables, 0, nullptr), 0u);
  EXPECT_EQ(vdelete<VTABLE_AT_FRONT_END>(nullptr), 0u);
  psx_virtual_destroy(nullptr);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
