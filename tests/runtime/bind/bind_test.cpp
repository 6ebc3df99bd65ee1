/*
 * Checks how PS1 addresses are bound to native functions: the sorted tables, the merged index, the
 * name lookup, and what a call does when no body exists. The macros register bindings at namespace
 * scope; a test then either merges small hand-made tables or rebuilds the index from the
 * registered ones. Calls through psx_fn depend on that installation, because it puts a jump at the
 * PS1 address. The missing-function tests also share the record of addresses already reported, so
 * they forget it before they count reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/bind/psx_bind.h"
#include "runtime/crash/crash_handler.h"
#include "runtime/memory/psx_memory.h"
#include "tests/support/psx_test_memory.h"

namespace {

// Each function returns its own number, so a call's result tells which binding ran.
int test_body() { return 4; }
int test_override() { return 5; }
int test_hle() { return 3; }

constexpr u32 kOverridden = 0x800F0010;
constexpr u32 kMissingNamed = 0x800F0020;
constexpr u32 kMissingNameless = 0x800F0030;
constexpr u32 kKnownUnbound = 0x800F0040;

// This address has both a body and an override: a call through it gives 5, while
// c_implementation_of still finds the body that gives 4.
PSX_C(kOverridden, "TestObject::Work(void)", test_body);
PSX_OVERRIDE(kOverridden, "TestObject::Work(void)", test_override);
PSX_STUB(kMissingNamed, "TestObject::NotWritten(void)");
// Without a name, psx_name_lookup gives null and reports fall back on a name made from the
// address, FUN_800f0030.
PSX_STUB(kMissingNameless, nullptr);
// A name with no binding at all: a call traps instead of running the missing-function stub.
PSX_KNOWN_FUNCTION(kKnownUnbound, "TestObject::Unbound(void)");

void install_bindings() {
  // Drops rows that a test added by hand, such as those at 0x80012000, before the registered
  // tables go in.
  bindings_index_clear();
  bindings_install();
}

int count_lines(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Binding, GatheredTablesAreSortedWithoutDuplicates) {
  u32 problems = 0;
  const char* const* texts = binding_problems(&problems);
  for (u32 i = 0; i < problems; ++i) ADD_FAILURE() << texts[i];
  for (int t = 0; t < static_cast<int>(BindTable::Count); ++t) {
    const PsxBinding* row = binding_table(static_cast<BindTable>(t));
    // Address 0 ends a table. Testing row->address first keeps an empty table from being read past
    // its end, and the strict comparison catches duplicates as well as wrong order.
    for (; row->address && row[1].address; ++row) EXPECT_LT(row->address, row[1].address) << binding_kind_name(static_cast<BindTable>(t));
  }
  u32 names = 0;
  const PsxName* table = psx_name_table(&names);
  // Written as i + 1 < names because names - 1 would wrap around for an empty table.
  for (u32 i = 0; i + 1 < names; ++i) EXPECT_LT(table[i].address, table[i + 1].address);
  EXPECT_EQ(table[names].address, 0u);
}

TEST(Binding, LaterTableWinsAndTheGameBodyStaysReachable) {
  // The same address in every table: the override of table 5 wins, as "hle".
  PsxBinding stubs[] = {{0x80012000, psx_native(&test_body)}, {0, nullptr}};
  // These rows are out of order on purpose: the merge has to put 0x80011000 first.
  PsxBinding hle[] = {{0x80012000, psx_native(&test_hle)}, {0x80011000, psx_native(&test_hle)}, {0, nullptr}};
  PsxBinding c[] = {{0x80012000, psx_native(&test_body)}, {0, nullptr}};
  PsxBinding overrides[] = {{0x80012000, psx_native(&test_override)}, {0, nullptr}};
  PsxBinding empty[] = {{0, nullptr}};
  bindings_index_clear();
  bindings_index_add(stubs, "stub");
  bindings_index_add(empty, "mips");
  bindings_index_add(hle, "hle");
  bindings_index_add(c, "c");
  bindings_index_add(overrides, "hle");
  // Lookups come after the merge, which sorts the added rows and keeps one entry per address: five
  // rows shrink to two.
  bindings_index_merge();
  u32 count = 0;
  const BindingIndexEntry* index = bindings_index(&count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(index[0].address, 0x80011000u);
  EXPECT_EQ(index[1].native, psx_native(&test_override));
  EXPECT_STREQ(index[1].kind, "hle");
  EXPECT_EQ(bindings_find(0x80012000), psx_native(&test_override));
  // Only a function's exact start address matches, not one inside it.
  EXPECT_EQ(bindings_find(0x80012004), nullptr);

  // The real tables: a call through the PS1 address runs the override, the body is still there.
  install_bindings();
  EXPECT_EQ(psx_fn<int()>(kOverridden)(), 5);
  EXPECT_EQ(reinterpret_cast<int (*)()>(c_implementation_of(kOverridden))(), 4);
  const u8* jump = psx_ptr<const u8>(kOverridden);
  // 0xE9 is the opcode of an x86 near jump, so the PS1 address itself holds runnable code.
  EXPECT_EQ(jump[0], 0xE9);
}

TEST(Binding, NamesAndNamelessFunctions) {
  EXPECT_STREQ(psx_name_lookup(kMissingNamed), "TestObject::NotWritten(void)");
  EXPECT_EQ(psx_name_lookup(kMissingNamed + 4), nullptr);  // between two rows
  EXPECT_EQ(psx_name_lookup(kMissingNameless), nullptr);
  EXPECT_STREQ(psx_function_name(kMissingNameless), "FUN_800f0030");
  // Four results can be held at once.
  const char* a = psx_function_name(0x80000001);
  const char* b = psx_function_name(0x80000002);
  const char* c = psx_function_name(0x80000003);
  const char* d = psx_function_name(0x80000004);
  // Read only after three later calls, so a buffer shared by all of them would show a newer
  // address here.
  EXPECT_STREQ(a, "FUN_80000001");
  EXPECT_STREQ(d, "FUN_80000004");
  EXPECT_NE(b, c);
}

// The program's own tables: a written game function, a system-library internal that nothing
// replaces, a global of the game's data.
TEST(Binding, NameTableOfTheProgram) {
  EXPECT_STREQ(psx_name_lookup(0x8004d068), "Mem_NewX(unsigned int, int, int)");
  EXPECT_STREQ(psx_name_lookup(0x8009d0d0), "WaitEvent");
  EXPECT_STREQ(psx_name_lookup(0x800d1b50), "MemLow");
  EXPECT_STREQ(psx_function_name(0x8009cf78), "FUN_8009cf78");
}

TEST(Binding, EveryStubIsCountedAsMissing) {
  bindings_index_clear();
  const BindingCounts counts = bindings_install();
  u32 count = 0, stubs = 0;
  const BindingIndexEntry* index = bindings_index(&count);
  for (u32 i = 0; i < count; ++i) stubs += !std::strcmp(index[i].kind, "stub");
  EXPECT_EQ(counts.stub, static_cast<int>(stubs));
  // An address bound in several tables, like kOverridden, counts once, under the kind that won.
  EXPECT_EQ(counts.c + counts.hle + counts.mips + counts.stub, static_cast<int>(count));
  for (u32 address : {0x8009d0d0u, 0x8009cf78u, 0x80087668u, 0x80026d44u}) {
    EXPECT_NE(bindings_find(address), nullptr) << std::hex << address;
    EXPECT_EQ(psx_ptr<const u8>(address)[0], 0xE9) << std::hex << address;
  }
}

TEST(MissingFunction, ReportedOncePerAddressAndReturnsZero) {
  install_bindings();
  // The record outlives a test; without this, an address reported earlier would stay silent here.
  missing_functions_forget();
  testing::internal::CaptureStderr();
  EXPECT_EQ(psx_fn<u32(int, int)>(kMissingNamed)(7, 8), 0u);
  EXPECT_EQ(psx_fn<u32()>(kMissingNamed)(), 0u);
  EXPECT_EQ(psx_fn<u32()>(kMissingNameless)(), 0u);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(out, "missing function 800f0020 (TestObject::NotWritten(void)) called; returning 0\n"), 1);
  EXPECT_EQ(count_lines(out, "missing function 800f0030 (FUN_800f0030) called; returning 0\n"), 1);
}

TEST(MissingFunction, FullListReportsNewAddressesAtEveryCall) {
  missing_functions_forget();
  testing::internal::CaptureStderr();
  // These 512 addresses fill the list of reported ones. 0x80200000 then finds no room to be
  // remembered and is reported at both calls: 512 + 2 = 514.
  for (u32 i = 0; i < 512; ++i) missing_function_called(0x80100000 + 4 * i);
  missing_function_called(0x80100000);  // known: silent
  missing_function_called(0x80200000);
  missing_function_called(0x80200000);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(out, "missing function "), 514);
  EXPECT_EQ(count_lines(out, "missing function 80200000 "), 2);
}

TEST(MissingFunctionDeathTest, StrictMakesTheFirstCallFatal) {
  // The statement runs in a child process, so the variables it sets do not reach later tests.
  EXPECT_EXIT(
      {
        setenv("ZEPT_STRICT", "", 1);
        setenv("ZEPT_HEADLESS", "", 1);
        missing_functions_forget();
        missing_function_called(kMissingNamed);
      },
      testing::ExitedWithCode(1), "FATAL: missing function 800f0020 \\(TestObject::NotWritten\\(void\\)\\)");
}

TEST(BindingDeathTest, KnownButUnboundFunctionTraps) {
  // c000001d is the Windows code for an illegal instruction. Exit code 3 comes from the crash
  // handler, which must be installed before the call; fatal errors exit with 1.
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        crash_handler_install();
        install_bindings();
        psx_fn<void()>(kKnownUnbound)();
      },
      testing::ExitedWithCode(3), "crash: exception c000001d at eip=800f0040");
}

TEST(BindingDeathTest, NoImplementationIsFatal) {
  // A stub is no implementation: asking for the body ends the program instead of returning null.
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        c_implementation_of(kMissingNamed);
      },
      testing::ExitedWithCode(1), "FATAL: no implementation of 800f0020");
}
