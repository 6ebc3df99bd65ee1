// Calls through declared PS1 addresses and methods bound through their classes' table rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/bind/psx_call.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/crash/crash_handler.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/support/psx_test_memory.h"

namespace {

struct TestRecord {
  s32 a, b, c;
};

}  // namespace

// Targets declared as a module header would, one of them written, one overridden, one that
// nothing here calls through its name.
PSX_FN(0x800F1000, TestTarget_NotWritten, u32(s32, s32));
PSX_FN(0x800DA200, TestTarget_Written, s32(s32, s32));
PSX_FN(0x800F1020, TestTarget_ByValue, TestRecord(s32));
PSX_FN(0x800DA240, TestTarget_Overridden, s32(s32));
PSX_FN(0x800F1040, TestTarget_DeclaredOnly, u32());
PSX_KNOWN_FUNCTION(0x800F1060, "TestTarget_Known");

namespace {

s32 written_target(s32 a, s32 b) { return a * 10 + b; }
PSX_C(0x800DA200, "TestTarget_Written", written_target);
s32 game_body(s32 a) { return a + 100; }
s32 host_override(s32 a) { return c_implementation(at::TestTarget_Overridden)(a) + 1000; }
PSX_C(0x800DA240, "TestTarget_Overridden", game_body);
PSX_OVERRIDE(0x800DA240, "TestTarget_Overridden", host_override);
s32 bound_method(void* self) { return static_cast<s32>(psx_addr(self) & 0xFFFF); }
PSX_C(0x800DA260, "TestTarget_Method", bound_method);

// Inside the executable's image, where nothing else is bound.
// A class whose table the executable carries (rows written by the test) and one whose table
// the program builds.
constexpr u32 kTable = 0x800DA000;
constexpr u32 kRowAddress = 0x800DA100;
s32 method_ai(void* self, s32 x) { return x + 1; }
PSX_VSLOT(kTable, 3, "TestClass::AI", method_ai);
s32 owned_move(void* self, s32 x) { return x - 3; }
PSX_OWN_VSLOT("TestOwned", 2, "TestOwned::Move", owned_move);
PSX_OWN_VROW("TestOwned", 3, 0x800DA200);

// Compiled, never run: the call records the target.
[[maybe_unused]] TestRecord call_by_value() { return at::TestTarget_ByValue(1); }

void seed_table(u32 row3) {
  psx_test_clear(kTable, 0x40);
  psx_ref<PsxVtableEntry>(kTable + 8 * 3) = {0, 0, row3};
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(CallTarget, UnwrittenTargetIsTheNamedStubAndWrittenOneRuns) {
  seed_table(0);
  testing::internal::CaptureStderr();
  bindings_install();
  missing_functions_forget();
  EXPECT_EQ(at::TestTarget_NotWritten(1, 2), 0u);
  EXPECT_EQ(at::TestTarget_NotWritten(3, 4), 0u);
  EXPECT_EQ(at::TestTarget_Written(4, 2), 42);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(out, "missing function 800f1000 (TestTarget_NotWritten) called; returning 0\n"), 1);
  EXPECT_EQ(count_of(out, "800f1020 (TestTarget_ByValue) returns a record by value and is not written"), 1);
  EXPECT_NE(out.find("declared functions are not written yet and run the missing-function stub"), std::string::npos);
  EXPECT_STREQ(psx_name_lookup(0x800F1000), "TestTarget_NotWritten");
  EXPECT_STREQ(psx_name_lookup(0x800DA200), "TestTarget_Written");
  EXPECT_EQ(at::TestTarget_Written.address, 0x800DA200u);
}

TEST(CallTarget, DeclaredTargetIsNamedAndStubbedWithoutACall) {
  seed_table(0);
  bindings_install();
  missing_functions_forget();
  EXPECT_STREQ(psx_name_lookup(0x800F1040), "TestTarget_DeclaredOnly");
  testing::internal::CaptureStderr();
  EXPECT_EQ(psx_fn<u32()>(0x800F1040)(), 0u);
  EXPECT_EQ(count_of(testing::internal::GetCapturedStderr(), "missing function 800f1040 (TestTarget_DeclaredOnly)"), 1);
}

TEST(CallTarget, GameBodyBehindAnOverrideOrItsStub) {
  seed_table(0);
  bindings_install();
  missing_functions_forget();
  EXPECT_EQ(at::TestTarget_Overridden(1), 1101);  // the override, falling back on the body
  EXPECT_EQ(c_implementation(at::TestTarget_Overridden)(2), 102);
  // Without a body, the fallback is the named stub, not a fatal error.
  testing::internal::CaptureStderr();
  EXPECT_EQ(c_implementation(at::TestTarget_NotWritten)(5, 6), 0u);
  EXPECT_EQ(c_implementation(at::TestTarget_NotWritten)(5, 6), 0u);
  EXPECT_EQ(count_of(testing::internal::GetCapturedStderr(),
                     "missing function 800f1000 (TestTarget_NotWritten) called; returning 0\n"),
            1);
  EXPECT_EQ(c_implementation_find(0x800F1000), nullptr);
}

// A row or callback that points at the executable's own code never runs it, whatever its first
// bytes read as in x86: the call is a missing function and gives 0. The words are MIPS
// function starts: addiu sp,sp,-24 (an x86 call), li a0,233 (an x86 jump, as a binding
// writes), ori a0,zero,0x0b0f (a ud2, as a trap begins). A KSEG1 or low-mirror address is its
// KSEG0 function: bound or not as that one is.
TEST(CallTarget, AddressFromMemoryWithNothingBoundGivesZero) {
  constexpr u32 kUndeclaredTable = 0x800DA080;
  struct Case {
    u32 word;     // the MIPS word at the function's KSEG0 address
    u32 address;  // the address the row and the callback hold
    u32 reported;
  } cases[] = {
      {0x27BDFFE8, 0x800DA300, 0x800DA300},
      {0x240400E9, 0x800DA310, 0x800DA310},
      {0x34040B0F, 0x800DA320, 0x800DA320},
      {0x240400E9, 0xA00DA330, 0x800DA330},
      {0x240400E9, 0x000DA340, 0x800DA340},
  };
  seed_table(0);
  bindings_install();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    psx_test_clear(c.reported, 16);
    psx_ref<u32>(c.reported) = c.word;
    psx_ref<u32>(c.reported + 4) = 0xAFBF0014;  // sw ra,20(sp)
    psx_test_clear(kUndeclaredTable, 0x40);
    psx_ref<PsxVtableEntry>(kUndeclaredTable + 8 * 3) = {0, 0, c.address};
    missing_functions_forget();
    u32 object = 0x800F3000;
    psx_test_clear(object, 0x100);
    psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = kUndeclaredTable;
    testing::internal::CaptureStderr();
    EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, 3, s32>(psx_ptr(object), 9)), 0);
    EXPECT_EQ(psx_vcall_AI_Ob_QuickAI(psx_ptr(object)), 0u);  // the call sites' helpers (row 3)
    EXPECT_EQ(psx_callee<u32(s32)>(c.address)(4), 0u);
    const std::string out = testing::internal::GetCapturedStderr();
    char line[80];
    std::snprintf(line, sizeof line, "missing function %08x (FUN_%08x) called; returning 0\n", c.reported, c.reported);
    EXPECT_EQ(count_of(out, line), 1) << out;
    psx_test_clear(c.reported, 16);
  }
  psx_test_clear(kUndeclaredTable, 0x40);
  // A bound address is called as it is, and through its mirrors.
  for (u32 offset : {0x80000000u, 0xA0000000u, 0u}) {
    SCOPED_TRACE(testing::Message() << std::hex << offset);
    EXPECT_EQ(psx_callee<s32(s32, s32)>(offset + 0xDA200)(4, 2), 42);
    psx_test_clear(kUndeclaredTable, 0x40);
    psx_ref<PsxVtableEntry>(kUndeclaredTable + 8 * 3) = {0, 0, offset + 0xDA260};
    u32 object = 0x800F3000;
    psx_test_clear(object, 0x100);
    psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = kUndeclaredTable;
    EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, 3, s32>(psx_ptr(object))), 0x3000);
    EXPECT_EQ(psx_vcall_AI_Ob_QuickAI(psx_ptr(object)), 0x3000u);
  }
  psx_test_clear(kUndeclaredTable, 0x40);
}

// Every address in the PS1's ranges that nothing binds is a missing function, mapped or not:
// RAM past the section, its low mirror past the mapped pieces, the BIOS through KSEG1, the
// device windows. Each is reported once, by name where one is known, and gives 0, whether it
// is called as a callback or through a row of a table.
PSX_LABEL(0x80300040, "TestTarget_HighRam");
TEST(CallTarget, AddressInPs1RangesWithNothingMappedIsAMissingFunction) {
  constexpr u32 kUndeclaredTable = 0x800DA080;
  struct Case {
    u32 address;
    const char* reported;
  } cases[] = {
      {0x80800000, "missing function 80800000 (FUN_80800000) called; returning 0\n"},
      {0x9FC00000, "missing function 9fc00000 (FUN_9fc00000) called; returning 0\n"},
      {0xBFC00000, "missing function bfc00000 (FUN_bfc00000) called; returning 0\n"},
      {0xA0800000, "missing function a0800000 (FUN_a0800000) called; returning 0\n"},
      {0x00300040, "missing function 80300040 (TestTarget_HighRam) called; returning 0\n"},
      {0xA0300040, "missing function 80300040 (TestTarget_HighRam) called; returning 0\n"},
      {0x1FC00000, "missing function 1fc00000 (FUN_1fc00000) called; returning 0\n"},
      {0x1F000100, "missing function 1f000100 (FUN_1f000100) called; returning 0\n"},
      {0x00000040, "missing function 00000040 (FUN_00000040) called; returning 0\n"},
  };
  seed_table(0);
  bindings_install();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    missing_functions_forget();
    psx_test_clear(kUndeclaredTable, 0x40);
    psx_ref<PsxVtableEntry>(kUndeclaredTable + 8 * 3) = {0, 0, c.address};
    u32 object = 0x800F3000;
    psx_test_clear(object, 0x100);
    psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = kUndeclaredTable;
    testing::internal::CaptureStderr();
    EXPECT_EQ(psx_callee<u32(s32)>(c.address)(4), 0u);
    EXPECT_EQ(psx_callee<u32(s32)>(c.address)(5), 0u);
    EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, 3, s32>(psx_ptr(object), 9)), 0);
    EXPECT_EQ(psx_vcall_AI_Ob_QuickAI(psx_ptr(object)), 0u);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, c.reported), 1) << out;
    EXPECT_EQ(count_of(out, "missing function "), 1) << out;
  }
  psx_test_clear(kUndeclaredTable, 0x40);
  // This program's own code, handed over as a callback, is called.
  EXPECT_EQ(psx_callee<s32(s32, s32)>(psx_addr(psx_native(&written_target)))(4, 2), 42);
}

// A known function that nothing binds is filled with a trap: a call of it through memory
// reaches the trap (a crash report at its address), never the missing-function stub.
TEST(CallTargetDeathTest, AddressFromMemoryOfATrappedFunctionTraps) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        crash_handler_install();
        seed_table(0);
        bindings_install();
        psx_callee<u32()>(0xA00F1060)();
      },
      testing::ExitedWithCode(3), "crash: exception c000001d at eip=800f1060");
}

TEST(CallTargetDeathTest, AddressFromMemoryReturningARecordIsFatal) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        psx_ref<u32>(0x800DA300) = 0x27BDFFE8;
        psx_callee<TestRecord(s32)>(0x800DA300)(1);
      },
      testing::ExitedWithCode(1), "800da300 \\(FUN_800da300\\) returns a record by value and is not written");
}

TEST(CallTarget, ByValueTargetTrapsInsteadOfRunningAStub) {
  seed_table(0);
  bindings_install();
  static const u8 trap[5] = {0x0F, 0x0B, 0x0F, 0x0B, 0xCC};
  EXPECT_EQ(std::memcmp(psx_ptr<u8>(0x800F1020), trap, 5), 0);
}

TEST(TableRows, RowOfTheExecutableIsBoundAndCalledThroughTheTable) {
  seed_table(kRowAddress);
  bindings_install();
  EXPECT_EQ(psx_fn<s32(void*, s32)>(kRowAddress)(nullptr, 41), 42);
  EXPECT_STREQ(psx_function_name(kRowAddress), "TestClass::AI");
  // An object pointing at the table reaches the native through vcall.
  u32 object = 0x800F3000;
  psx_test_clear(object, 0x100);
  psx_ref<u32>(object + VTABLE_AT_GAME_OBJECT) = kTable;
  EXPECT_EQ((vcall<VTABLE_AT_GAME_OBJECT, 3, s32>(psx_ptr(object), 9)), 10);
}

TEST(TableRows, OwnedTableHoldsEntryPointsAndInheritedRows) {
  seed_table(0);
  bindings_install();
  const u32 table = psx_owned_table("TestOwned");
  EXPECT_GE(table, PSX_OWNED_AREA);
  EXPECT_LT(table, PSX_OWNED_AREA + PSX_OWNED_AREA_SIZE);
  const PsxVtableEntry& move = psx_ref<PsxVtableEntry>(table + 8 * 2);
  EXPECT_EQ(move.this_adjust, 0);
  EXPECT_STREQ(psx_function_name(move.function), "TestOwned::Move");
  EXPECT_EQ(psx_ref<PsxVtableEntry>(table + 8 * 3).function, 0x800DA200u);
  u32 object = 0x800F3000;
  psx_test_clear(object, 0x100);
  psx_ref<u32>(object + VTABLE_AT_EFFECT) = table;
  EXPECT_EQ((vcall<VTABLE_AT_EFFECT, 2, s32>(psx_ptr(object), 10)), 7);
  // The layout is the same at every installation.
  bindings_install();
  EXPECT_EQ(psx_owned_table("TestOwned"), table);
}

TEST(TableRowsDeathTest, RowOutsideTheExecutableOrClaimedIsFatal) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        seed_table(0x800F2100);
        bindings_install();
      },
      testing::ExitedWithCode(1), "TestClass::AI: row 3 of the table at 800da000 points at 800f2100, outside");
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        seed_table(0x800DA200);  // TestTarget_Written's address
        bindings_install();
      },
      testing::ExitedWithCode(1), "TestClass::AI: row 3 of the table at 800da000 points at 800da200, which another");
  seed_table(0);  // PS1 memory is shared with the dying children
}
