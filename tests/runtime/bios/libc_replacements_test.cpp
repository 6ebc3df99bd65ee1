/*
 * Checks the native replacements of the game's C library, and of card, sound and debug-host
 * services, by calling them at their PS1 addresses. Formatting is tested for its text, its result
 * and its limit at the end of a PS1 memory region; printing depends on trace_enabled, a global
 * that the test sets and puts back to 0. The services without work to do are checked for the fixed
 * answers that callers get.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/bios/libc_replacements.h"
#include "runtime/log/log.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"

namespace {

// The game calls these through their PS1 addresses with C's variadic convention.
using SprintfFn = int(char*, const char*, ...);
using PrintfFn = int(const char*, ...);
SprintfFn* const ps1_sprintf = psx_fn<SprintfFn>(0x8008b900);
PrintfFn* const ps1_printf = psx_fn<PrintfFn>(0x8008c190);

TEST(Sprintf, FormatsIntoPs1MemoryAndNativeBuffers) {
  install_bindings_once();
  psx_test_clear(0x80100000, 64);
  char* ps1 = psx_ptr<char>(0x80100000);
  // The result is the length without the terminator: 5 + 1 + 3 + 1 + 4 + 1 + 2 = 17.
  EXPECT_EQ(ps1_sprintf(ps1, "%s %d %04x %c%%", "level", -12, 0xbeef, 'x'), 17);
  EXPECT_STREQ(ps1, "level -12 beef x%");
  char native[32];
  // The destination may also be an ordinary native buffer, outside PS1 memory.
  EXPECT_EQ(ps1_sprintf(native, "%08X", 0x1234u), 8);
  EXPECT_STREQ(native, "00001234");
}

TEST(Sprintf, StopsAtTheEndOfPs1Memory) {
  install_bindings_once();
  const u32 ram = psx_ram_end - PSX_KSEG0;
  struct Case {
    u32 end;  // end of the region the buffer lies in
  };
  // The same RAM ends at one address in KSEG0 and at another in KSEG1, so each view needs its own
  // limit, as does the scratchpad.
  const Case cases[] = {{psx_ram_end}, {PSX_KSEG1 + ram}, {PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE}};
  std::string logs[3];
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.end);
    // Eight bytes remain: room for 7 characters and the terminator. The 16-character text becomes
    // "0123456", and the result is the 7 written, not the 16 that C's snprintf would return.
    const u32 buffer = c.end - 8;
    std::memset(psx_ptr(buffer), '#', 8);
    // Bytes after the end: the next region's (still mapped here) or, for the scratchpad, none.
    const bool after_mapped = c.end != PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE;
    // The marks show whether anything was written past the end.
    if (after_mapped) std::memset(psx_ptr(c.end), '#', 8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ps1_sprintf(psx_ptr<char>(buffer), "%s", "0123456789abcdef"), 7);
    logs[n++] = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(psx_ptr<char>(buffer), "0123456");
    if (after_mapped) {
      EXPECT_EQ(std::string(psx_ptr<char>(c.end), 8), "########");
    }
  }
  // Said once for the call site, not at every call.
  EXPECT_NE(logs[0].find("bios: sprintf of 16 characters at 801ffff8 cut to 7"), std::string::npos) << logs[0];
  // All three passes go through the one sprintf call in the loop, so only the first is logged.
  EXPECT_EQ(logs[1] + logs[2], "");
  // A text that fits right up to the end is whole.
  EXPECT_EQ(ps1_sprintf(psx_ptr<char>(psx_ram_end - 8), "%d", 1234567), 7);
  // Seven digits and the terminator fill the 8 bytes exactly.
  EXPECT_STREQ(psx_ptr<char>(psx_ram_end - 8), "1234567");
}

TEST(Printf, SilentUnlessTracing) {
  install_bindings_once();
  auto ps1_puts = psx_fn<int(const char*)>(0x80097928);
  trace_enabled = 0;
  testing::internal::CaptureStdout();
  // With tracing off the result is 0, not the length; with tracing on the same call gives 11,
  // newline included.
  EXPECT_EQ(ps1_printf("score %d\n", 1500), 0);
  EXPECT_EQ(ps1_puts("quiet"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  trace_enabled = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ps1_printf("score %d\n", 1500), 11);
  EXPECT_EQ(ps1_puts("loud"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "score 1500\nloud\n");
  // The flag is global, so later tests would print if it stayed set.
  trace_enabled = 0;
}

TEST(CLibrary, StringAndMemoryFunctionsAtTheirAddresses) {
  install_bindings_once();
  const u32 at = 0x80100100;
  psx_test_clear(at, 64);
  char* p = psx_ptr<char>(at);
  EXPECT_EQ(psx_fn<char*(char*, const char*)>(0x8008e904)(p, "skate"), p);  // strcpy
  EXPECT_STREQ(p, "skate");
  EXPECT_EQ(psx_fn<u32(const char*)>(0x8008f6ec)(p), 5u);                    // strlen
  auto ps1_strcmp = psx_fn<int(const char*, const char*)>(0x8008f6fc);
  EXPECT_EQ(ps1_strcmp(p, "skate"), 0);
  EXPECT_LT(ps1_strcmp(p, "skatf"), 0);
  // The shorter text is a prefix, so the longer one compares greater.
  EXPECT_GT(ps1_strcmp(p, "sk"), 0);
  // The first two characters agree; the third, 'a' against 'u', decides the next check.
  EXPECT_EQ(psx_fn<int(const char*, const char*, u32)>(0x80099188)(p, "skull", 2), 0);  // strncmp
  EXPECT_NE(psx_fn<int(const char*, const char*, u32)>(0x80099188)(p, "skull", 3), 0);

  // Six bytes, so that the terminator is copied too.
  EXPECT_EQ(psx_fn<void*(void*, const void*, u32)>(0x8009752c)(p + 8, "board", 6), p + 8);  // memcpy
  EXPECT_STREQ(p + 8, "board");
  // The ranges overlap by 5 bytes. A plain forward byte copy would repeat the first 'b' throughout
  // instead of giving "bboard".
  EXPECT_EQ(psx_fn<void*(void*, const void*, u32)>(0x800974ac)(p + 9, p + 8, 6), p + 9);  // memmove
  EXPECT_STREQ(p + 8, "bboard");
  EXPECT_EQ(psx_fn<void*(const void*, int, u32)>(0x8009749c)(p, 'a', 5), p + 2);  // memchr
  EXPECT_EQ(psx_fn<void*(const void*, int, u32)>(0x8009749c)(p, 'z', 5), nullptr);
  EXPECT_EQ(psx_fn<void*(void*, int, u32)>(0x80099358)(p, 'k', 3), p);  // memset
  EXPECT_EQ(std::string(p, 5), "kkkte");
  auto ps1_bzero = psx_fn<void(void*, s32)>(0x8009ccd0);
  ps1_bzero(p, 2);
  // The length is given because the text starts with zero bytes, which would otherwise end it at
  // once.
  EXPECT_EQ(std::string(p, 5), std::string("\0\0kte", 5));
  ps1_bzero(p + 2, 0);
  // The size is signed: read as unsigned, -1 would mean almost 4 GB.
  ps1_bzero(p + 2, -1);  // nothing to clear
  EXPECT_EQ(p[2], 'k');
}

TEST(QuietServices, AnswerAsAConsoleWithNothingToDo) {
  install_bindings_once();
  struct Case {
    const char* name;
    u32 address;
    u32 a, b;
    u32 want;
  };
  // The PC file calls answer -1, a failure, while the card calls answer 1. SpuSetReverbVoice gives
  // back its second argument and GPU_cw its first.
  const Case cases[] = {
      {"StartCARD", 0x8008e9d4, 0, 0, 1},        {"StartCARD2", 0x800977a8, 0, 0, 1},
      {"_card_info", 0x8008e914, 0, 0, 1},       {"_card_load", 0x8008f0cc, 0, 0, 1},
      {"_card_clear", 0x8008ea68, 0, 0, 1},      {"_new_card", 0x800977b8, 0, 0, 1},
      {"_card_write", 0x800977c8, 0, 0, 1},      {"SpuSetReverbModeParam", 0x80093914, 7, 0, 0},
      {"SpuSetReverbVoice", 0x80094c74, 1, 0xFFFFFF, 0xFFFFFF},
      {"SpuSetReverb", 0x80094ca4, 1, 0, 1},     {"SpuClearReverbWorkArea", 0x8009acb0, 3, 0, 0},
      {"PCinit", 0x8008ea2c, 0, 0, 0xFFFFFFFF},  {"PCcreat", 0x8008eae8, 0, 0, 0xFFFFFFFF},
      {"PCread", 0x8008eb5c, 0, 0, 0xFFFFFFFF},  {"PClseek", 0x8008eb18, 0, 0, 0xFFFFFFFF},
      {"PCclose", 0x8008eb3c, 0, 0, 0xFFFFFFFF}, {"GPU_cw", 0x8009751c, 0xE1000600, 0, 0xE1000600},
  };
  for (const Case& c : cases) EXPECT_EQ(psx_fn<u32(u32, u32)>(c.address)(c.a, c.b), c.want) << c.name;
  // No result is checked for these: they only have to be bound and to return.
  for (u32 address : {0x8009d0c0u, 0x8008e944u, 0x80097578u, 0x8008ea38u, 0x80094d74u, 0x8009cfe0u}) {
    SCOPED_TRACE(psx_function_name(address));
    EXPECT_TRUE(bindings_find(address) != nullptr);
    psx_fn<void()>(address)();
  }
}

}  // namespace
