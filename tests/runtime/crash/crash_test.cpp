/*
 * Provokes real processor faults, from inline assembly and from machine code written to PS1 RAM,
 * and checks how the crash handler answers them. Failed divisions and the test's own accesses to
 * low addresses are completed and execution goes on. A write to an unmapped address, or a low
 * access inside a library, ends the process with code 3. A site is logged once, so tests that
 * count lines call crash_handler_forget_sites first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/crash/crash_handler.h"
#include "runtime/memory/psx_memory.h"
#include "tests/support/psx_test_memory.h"

namespace {

struct Division {
  u32 quotient, remainder;
};

// One division instruction each, so each test knows its site.
Division idiv_register(s32 dividend, s32 divisor) {
  u32 eax = static_cast<u32>(dividend), edx;
  // idivl divides the pair edx:eax, so cltd first spreads the dividend's sign into edx. The early
  // clobber keeps the divisor out of edx, which is overwritten before the divisor is read.
  asm volatile("cltd\n\tidivl %2" : "+a"(eax), "=&d"(edx) : "r"(divisor) : "cc");
  return {eax, edx};
}
Division div_memory(u32 dividend, u32 divisor) {
  u32 eax = dividend, edx = 0;
  // The "m" constraint makes the divisor a memory operand, a different encoding from the register
  // form above.
  asm volatile("divl %2" : "+a"(eax), "+d"(edx) : "m"(divisor) : "cc");
  return {eax, edx};
}

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

class CrashHandler : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(crash_handler_install()); }
};

}  // namespace

// A MIPS division by zero does not trap: the remainder is the dividend and the quotient is all
// ones, or 1 for a negative signed dividend. The last case has its top bit set but is unsigned, so
// the handler must tell div from idiv.
TEST_F(CrashHandler, DivisionsGiveTheMipsResults) {
  struct Case {
    const char* what;
    Division got;
    u32 quotient, remainder;
  } cases[] = {
      {"-7 / 0 signed", idiv_register(-7, 0), 1, static_cast<u32>(-7)},
      {"7 / 0 signed", idiv_register(7, 0), 0xFFFFFFFF, 7},
      {"0x80000000 / -1 signed", idiv_register(static_cast<s32>(0x80000000), -1), 0x80000000, 0},
      {"7 / 0 unsigned, divisor in memory", div_memory(7, 0), 0xFFFFFFFF, 7},
      {"0x90000000 / 0 unsigned", div_memory(0x90000000, 0), 0xFFFFFFFF, 0x90000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.quotient, c.quotient) << c.what;
    EXPECT_EQ(c.got.remainder, c.remainder) << c.what;
  }
  EXPECT_EQ(idiv_register(9, 2).quotient, 4u);  // an ordinary division is untouched
}

TEST_F(CrashHandler, EachDivisionSiteIsReportedOnceUpToSixtyFour) {
  // 65 sites in executable PS1 RAM: mov eax,7; xor ecx,ecx; xor edx,edx; div ecx; ret.
  const u8 code[] = {0xB8, 0x07, 0x00, 0x00, 0x00, 0x31, 0xC9, 0x31, 0xD2, 0xF7, 0xF1, 0xC3};
  const u32 base = 0x800E0000;
  // The div lies 9 bytes into each copy, so site i faults at 0x800E0009 + 16 * i, and the last
  // one, i = 64, at 0x800E0409.
  for (u32 i = 0; i < 65; ++i) std::memcpy(psx_ptr(base + 16 * i), code, sizeof code);
  crash_handler_forget_sites();
  testing::internal::CaptureStderr();
  // The second round faults at the same sites again: the quotient must still be right, but no line
  // may be added.
  for (int round = 0; round < 2; ++round)
    for (u32 i = 0; i < 65; ++i) EXPECT_EQ(psx_fn<u32()>(base + 16 * i)(), 0xFFFFFFFFu);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(out, "division by zero at eip=800e0009 given the MIPS result\n"), 1);
  EXPECT_EQ(count(out, "division by zero at eip=800e"), 64);
  EXPECT_EQ(count(out, "eip=800e0409 "), 0);  // the 65th site is served without a line
}

TEST_F(CrashHandler, LowAddressIsServedFromPs1Ram) {
  ASSERT_TRUE(psx_test_memory().kseg0);
  psx_ref<u32>(0x80001234) = 0x11223344;
  u32 pointer = 0x1234;  // below the first KUSEG piece: never mapped
  u32 value = 0;
  crash_handler_forget_sites();
  testing::internal::CaptureStderr();
  // The early clobber gives value a register other than the pointer's, so the check of pointer
  // shows whether the handler put that register back.
  asm volatile("movzbl (%[p]), %[v]" : [v] "=&r"(value), [p] "+r"(pointer));
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(value, 0x44u);
  EXPECT_EQ(pointer, 0x1234u) << "the pointer register is restored after the step";
  EXPECT_EQ(count(out, "low-memory access at eip="), 1);
  EXPECT_NE(out.find("(address 00001234) redirected to PS1 RAM"), std::string::npos) << out;

  // A load into its own base register keeps the loaded value.
  u32 self = 0x1234;
  // Base and destination are one register here, so restoring the old pointer after the step would
  // destroy the loaded value.
  asm volatile("movl (%[p]), %[p]" : [p] "+r"(self));
  EXPECT_EQ(self, 0x11223344u);

  // A store through a low pointer lands in RAM too.
  u32 target = 0x2000;
  asm volatile("movl $0x55667788, (%[p])" : : [p] "r"(target) : "memory");
  EXPECT_EQ(psx_ref<u32>(0x80002000), 0x55667788u);
}

static std::string hex_word(u32 value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The expected text is a regular expression: registers and code addresses differ between runs,
// while the exception code and the written address are fixed.
TEST(CrashReportDeathTest, RealCrashIsReportedWithExitCode3) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "", 1);
        crash_handler_install();
        *psx_ptr<volatile u32>(TEST_UNMAPPED_ADDRESS) = 1;
      },
      testing::ExitedWithCode(3),
      "\\*\\*\\* crash: exception c0000005 at eip=\\w+ \\(write " + hex_word(TEST_UNMAPPED_ADDRESS) + "\\)\n"
      "    eax=\\w+ ebx=\\w+ ecx=\\w+ edx=\\w+ esi=\\w+ edi=\\w+\n"
      "    esp=\\w+ ebp=\\w+\n"
      "    backtrace \\(run tools/symbolize on these\\):\n      \\w+\n");
}

TEST(CrashReportDeathTest, LowAccessInsideALibraryIsACrash) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        crash_handler_install();
        volatile std::size_t n = std::strlen(psx_ptr<const char>(0x1234));
        (void)n;
      },
      testing::ExitedWithCode(3), "crash: exception c0000005 at eip=\\w+ \\(read 000012\\w+\\)");
}
