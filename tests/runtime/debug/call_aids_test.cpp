// The debug aids on PS1 calls: call counters (ZEPT_COUNT), snapshots (ZEPT_SNAP) and the write
// watch (ZEPT_WATCH), on functions bound at PS1 addresses of the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/crash/crash_handler.h"
#include "runtime/core/frame_state.h"
#include "runtime/debug/call_counters.h"
#include "runtime/debug/snapshots.h"
#include "runtime/debug/write_watch.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/host_startup.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

namespace {

// Each bound address holds a jump, so the addresses lie 16 bytes apart, more than the five bytes
// of an 0xE9 jump with its 32-bit distance.
constexpr u32 kCountedA = 0x800F1000;
constexpr u32 kCountedB = 0x800F1010;
constexpr u32 kTwelve = 0x800F1020;
constexpr u32 kRecord = 0x800F1030;
constexpr u32 kWide = 0x800F1040;
constexpr u32 kSnapped = 0x8001F614;
constexpr u32 kLongNamed = 0x800F2000;  // 40 functions, 16 bytes apart
// No function is bound here, so counters and snapshots must both refuse this address.
constexpr u32 kUnbound = 0x800F9000;

u32 counted_a(u32 x) { return x + 1; }
u32 counted_b(u32 x) { return x * 2; }
// Each argument has its own weight, so a word lost or swapped on the way through a hook changes
// the sum: 1 up to 12 gives 650, and 12 down to 1 gives 364.
u32 twelve(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h, u32 i, u32 j, u32 k, u32 l) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k + 12 * l;
}
// Twelve bytes are too many for the result registers, so the caller passes a hidden pointer to the
// place for the result.
struct Record {
  s32 a, b, c;
};
Record make_record(s32 x) { return {x, x * 10, -x}; }
// The added one can carry from the low word into the high one, so the result shows whether both
// halves came back: 0xFFFFFFFF and 0x12 give 0x1300000000.
u64 wide(u32 low, u32 high) { return (static_cast<u64>(high) << 32 | low) + 1; }

PSX_C(kCountedA, "CountedA", counted_a);
PSX_C(kCountedB, "CountedB", counted_b);
PSX_C(kTwelve, "Twelve", twelve);
PSX_C(kRecord, "MakeRecord", make_record);
PSX_C(kWide, "Wide", wide);
PSX_C(kSnapped, "Snapped", counted_a);

// Counted functions whose names are long enough that their counts need more than one line.
struct LongNamed {
  // The rows are given pointers into these strings, so the strings sit in a fixed array where they
  // do not move. Declared before rows, they are also destroyed after them.
  std::string names[40];
  std::vector<PsxBindingRegistrar> rows;
  LongNamed() {
    for (int i = 0; i < 40; ++i) {
      // A name has 60 or 61 characters. With the space and "=1" around each, 32 counts take 2038
      // characters, about twice the 1023 that one line may carry.
      names[i] = "LongNamedFunction" + std::to_string(i) + "::" + std::string(40, static_cast<char>('a' + i % 26));
      rows.emplace_back(BindTable::C, kLongNamed + 16 * i, psx_native(&counted_a), names[i].c_str());
    }
  }
} long_named;

// Builds a list in the form ZEPT_COUNT takes, with the 16-byte spacing of the long_named rows:
// "800f2000,800f2010" for two.
std::string hex_list(u32 first, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    char item[16];
    std::snprintf(item, sizeof item, "%s%08x", i ? "," : "", first + 16 * i);
    list += item;
  }
  return list;
}

// A closing newline does not add an empty last line, and an empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Counters and snapshots both re-aim the jumps of bound functions, so each test starts with both
// removed and the bindings installed again, and leaves no hook behind.
class CallAids : public testing::Test {
 protected:
  void SetUp() override {
    call_counters_remove();
    snap_remove();
    bindings_index_clear();
    bindings_install();
  }
  void TearDown() override {
    call_counters_remove();
    snap_remove();
  }
};

// ---- call counters -----------------------------------------------------------------------------

TEST_F(CallAids, CountersCountEachTickAndReset) {
  EXPECT_NE(startup_install_counters, nullptr);
  EXPECT_NE(tick_report_counters, nullptr);
  EXPECT_EQ(call_counters_install("800f9000"), 0) << "an unbound address gets no counter";
  testing::internal::CaptureStderr();
  call_counters_report(3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Items that are not hexadecimal numbers are passed over.
  EXPECT_EQ(call_counters_install("800F1000, 800f1010 ,zz,800F1020x,,800f9000"), 2);
  // Only CountedA and CountedB got a counter above: capital letters and spaces around an address
  // are accepted, "800F1020x" is dropped for its last character, and 800f9000 is unbound.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(psx_fn<u32(u32)>(kCountedA)(i), i + 1);
  EXPECT_EQ(psx_fn<u32(u32)>(kCountedB)(21), 42u);
  testing::internal::CaptureStderr();
  call_counters_report(7);
  call_counters_report(8);  // a tick without calls logs nothing
  psx_fn<u32(u32)>(kCountedB)(1);
  call_counters_report(9);
  // A report also sets the counts back, so f9 shows only the one call made since f7. A function
  // without calls is listed as 0 as long as another one was called.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "count f7: CountedA=3 CountedB=1\ncount f9: CountedA=0 CountedB=1\n");

  // The counted jump is re-aimed, its 0xE9 kept; removing the counters aims it back.
  EXPECT_EQ(psx_ref<u8>(kCountedA), 0xE9);
  call_counters_remove();
  // This call no longer passes through the counter, so counter 0 stays at 0.
  psx_fn<u32(u32)>(kCountedA)(0);
  EXPECT_EQ(call_counter_value(0), 0u);
}

TEST_F(CallAids, LongCounterLinesGoOnInTheNextLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(call_counters_install(hex_list(kLongNamed, 40).c_str()), CALL_COUNTERS_MAX);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ZEPT_COUNT: at most 32 functions are counted"), std::string::npos) << log;
  // All 40 are called, but the eight beyond the limit have no counter and must not appear in the
  // report.
  for (int i = 0; i < 40; ++i) psx_fn<u32(u32)>(kLongNamed + 16 * i)(0);
  testing::internal::CaptureStderr();
  call_counters_report(12);
  std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_GE(lines.size(), 2u);
  std::string all;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.rfind("count f12: ", 0), 0u) << line;
    EXPECT_LE(line.size(), std::string("count f12:").size() + 1023) << line;
    // The heading is cut off without its space, because each count brings its own leading space.
    // The joined rests then read as one unbroken list, whatever the place of the line breaks.
    all += line.substr(std::string("count f12:").size());
  }
  std::string expected;
  for (int i = 0; i < CALL_COUNTERS_MAX; ++i) expected += " " + long_named.names[i] + "=1";
  EXPECT_EQ(all, expected) << "every name whole, in order";
}

// ---- snapshots ---------------------------------------------------------------------------------

std::string snap_file(const std::string& dir, u32 address, int n) {
  // The number at the end counts the snapshots of this address from 0, not its calls: the 4th call
  // can be in 8001f614_1.snp.
  char name[32];
  std::snprintf(name, sizeof name, "%08x_%d.snp", address, n);
  return dir + HOST_SEP + name;
}

u32 word_at(const std::string& file, std::size_t at) {
  u32 v = 0;
  // Copying the bytes works at any alignment, and an offset too near the end gives 0 instead of a
  // read beyond the string.
  if (at + 4 <= file.size()) std::memcpy(&v, file.data() + at, 4);
  return v;
}

TEST_F(CallAids, SnapshotsAtTheirCalls) {
  EXPECT_NE(startup_install_snapshots, nullptr);
  std::string dir = test_temp_dir("snaps");
  testing::internal::CaptureStderr();
  // An address given twice is hooked once (a second hook would chain into the first for ever).
  EXPECT_EQ(snap_install("8001f614:2:3,800f9000:1,8001F614:9", dir.c_str()), 1);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ZEPT_SNAP: 800f9000 is not a function\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ZEPT_SNAP: 1 functions hooked, snapshots to " + dir + "\n"), std::string::npos) << log;
  testing::internal::CaptureStderr();
  // "8001f614:2:3" asks for two snapshots three calls apart, so calls 1 and 4. Call 7 would be
  // next, and the eight calls go past it to show that the limit of two holds.
  for (u32 call = 1; call <= 8; ++call) EXPECT_EQ(psx_fn<u32(u32)>(kSnapped)(call), call + 1);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "ZEPT_SNAP: " + snap_file(dir, kSnapped, 0) + "\nZEPT_SNAP: " + snap_file(dir, kSnapped, 1) + "\n");
  // Offset 32 holds the first argument, which this test makes equal to the number of the call.
  EXPECT_EQ(word_at(read_file(snap_file(dir, kSnapped, 0)), 32), 1u) << "the 1st call";
  EXPECT_EQ(word_at(read_file(snap_file(dir, kSnapped, 1)), 32), 4u) << "the 4th call";
  EXPECT_FALSE(file_exists(snap_file(dir, kSnapped, 2).c_str()));
  EXPECT_FALSE(file_exists((snap_file(dir, kSnapped, 1) + ".tmp").c_str()));
}

TEST_F(CallAids, SnapshotFileLayout) {
  std::string dir = test_temp_dir("snaps");
  // Known values go into RAM, the last scratchpad word, the GTE and the registers before the call,
  // so each part can be recognised at its place in the file.
  psx_ref<u32>(0x80123450) = 0xC0FFEE11;
  psx_ref<u32>(PSX_SCRATCHPAD + 1020) = 0x5C4A7C4D;
  gte_reset();
  gte_ctc2(5, 0x12345678);  // TRX
  mips_regs.r[MipsRegisters::sp] = 0x801FFFF0;
  mips_regs.r[MipsRegisters::gp] = 0x800D1080;
  ASSERT_EQ(snap_install("800f1020:1", dir.c_str()), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(psx_fn<decltype(twelve)>(kTwelve)(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 650u);
  testing::internal::GetCapturedStderr();

  const std::string f = read_file(snap_file(dir, kTwelve, 0));
  const u32 ram = psx_ram_end - PSX_KSEG0, gte = gte_state_size();
  // The mark and 19 header words take 80 bytes. RAM follows, then 1024 bytes of scratchpad, the
  // GTE state, and two words for the stack's base and length. The fixed parts add up to 80 + 1024
  // + 8 = 1112 bytes, and the copied stack comes last.
  ASSERT_GT(f.size(), 1112u + ram + gte);
  EXPECT_EQ(f.substr(0, 4), "ZSNP");
  const u32 header[] = {2, kTwelve, 12, ram, gte, 0x801FFFF0, 0x800D1080, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (u32 i = 0; i < sizeof header / 4; ++i) EXPECT_EQ(word_at(f, 4 + 4 * i), header[i]) << "header word " << i + 1;
  EXPECT_EQ(word_at(f, 80 + 0x123450), 0xC0FFEE11u);
  EXPECT_EQ(word_at(f, 80 + ram + 1020), 0x5C4A7C4Du);
  std::string gte_state(gte, '\0');
  // Nothing changes the GTE after the call, so its state now must equal the one in the file.
  gte_save_state(gte_state.data());
  EXPECT_EQ(f.substr(1104 + ram, gte), gte_state);
  const u32 base = word_at(f, 1104 + ram + gte), length = word_at(f, 1108 + ram + gte);
  EXPECT_EQ(base & 0xFFF, 0u);
  EXPECT_GT(length, 0u);
  EXPECT_LE(length, SNAP_STACK_MAX);
  EXPECT_EQ(f.size(), 1112u + ram + gte + length);
  // The argument words lie in the copied stack, where the call passed them.
  std::string words(48, '\0');
  // The arguments start at header[7]. Since they lie side by side on the stack, one search for all
  // 48 bytes finds them without knowing the frame's position.
  for (u32 i = 0; i < 12; ++i) std::memcpy(&words[4 * i], &header[7 + i], 4);
  EXPECT_NE(f.find(words, 1112 + ram + gte), std::string::npos);
  psx_ref<u32>(0x80123450) = 0;
}

// Calls `fn`(out, x) with the arguments pushed as a caller pushes them and tells how many bytes
// the call itself took off the stack (4 when the callee pops a hidden result pointer).
int call_and_measure_pops(const void* fn, void* out, s32 x) {
  // ebx keeps the caller's esp across the call. With E as that value rounded down to 16, the 8
  // bytes and two pushes put esp at E - 16, aligned for the call. After the return, esp - (E - 16)
  // is what the callee popped: 0 or 4. `out` is pushed last and so is the first argument.
  u32 a = psx_addr(fn), c = psx_addr(out), d = static_cast<u32>(x);
  asm volatile(
      "movl %%esp, %%ebx\n\t"
      "andl $-16, %%esp\n\t"
      "subl $8, %%esp\n\t"
      "pushl %%edx\n\t"
      "pushl %%ecx\n\t"
      "call *%%eax\n\t"
      "movl %%ebx, %%eax\n\t"
      "andl $-16, %%eax\n\t"
      "subl $16, %%eax\n\t"
      "negl %%eax\n\t"
      "addl %%esp, %%eax\n\t"
      "movl %%ebx, %%esp\n\t"
      : "+a"(a), "+c"(c), "+d"(d)
      :
      : "ebx", "memory", "cc");
  // eax was reused for the measurement, so the called function's own result is lost.
  return static_cast<int>(a);
}

TEST_F(CallAids, HookedCallsKeepResultsAndTheCallersStack) {
  std::string dir = test_temp_dir("snaps");
  // A record returned by value: called directly, then through the hooked address.
  Record direct{}, hooked{};
  int direct_pops = call_and_measure_pops(reinterpret_cast<const void*>(&make_record), &direct, 7);
  int plain_pops = call_and_measure_pops(reinterpret_cast<const void*>(&wide), nullptr, 2);
  // A count of 0 still installs a hook, so Twelve is one of the three.
  ASSERT_EQ(snap_install("800f1030:1,800f1040:1,800f1020:0", dir.c_str()), 3);
  testing::internal::CaptureStderr();
  int hooked_pops = call_and_measure_pops(psx_ptr(kRecord), &hooked, 7);
  testing::internal::GetCapturedStderr();
  // The hook has to pop exactly what the function behind it pops, or the caller's stack pointer
  // would be four bytes off after the call.
  EXPECT_EQ(hooked_pops, direct_pops);
  testing::internal::CaptureStderr();
  EXPECT_EQ(call_and_measure_pops(psx_ptr(kWide), nullptr, 2), plain_pops) << "a plain function pops nothing";
  testing::internal::GetCapturedStderr();
#if !defined(_WIN32)
  EXPECT_EQ(direct_pops, 4) << "i386 System V: the callee pops the hidden result pointer";
#endif
  EXPECT_EQ(hooked.a, 7);
  EXPECT_EQ(hooked.b, 70);
  EXPECT_EQ(hooked.c, -7);
  Record through_cpp = psx_fn<Record(s32)>(kRecord)(-3);
  EXPECT_EQ(through_cpp.b, -30);
  // A 64-bit result comes back whole; twelve words are passed on as they were.
  testing::internal::CaptureStderr();
  EXPECT_EQ(psx_fn<u64(u32, u32)>(kWide)(0xFFFFFFFF, 0x12), 0x1300000000ull);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(psx_fn<decltype(twelve)>(kTwelve)(12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1), 364u);
}

TEST_F(CallAids, CountedAndSnappedAddressDoesBoth) {
  std::string dir = test_temp_dir("snaps");
  // Both aids work on the same jump, with the snapshot installed on top of the counter. Both calls
  // must be counted although only the first is written to a file.
  ASSERT_EQ(call_counters_install("800f1000"), 1);
  ASSERT_EQ(snap_install("800f1000:1", dir.c_str()), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(psx_fn<u32(u32)>(kCountedA)(5), 6u);
  EXPECT_EQ(psx_fn<u32(u32)>(kCountedA)(6), 7u);
  call_counters_report(4);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("count f4: CountedA=2\n"), std::string::npos) << log;
  EXPECT_TRUE(file_is_regular(snap_file(dir, kCountedA, 0).c_str()));
}

// Without a hook there is no function to go on to, so the process ends with code 1 and names the
// address.
TEST(SnapHookDeathTest, ACallWithoutAHookIsFatal) {
  u32 args[12] = {};
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        snap_hook_call(0x800f9999, args);
      },
      testing::ExitedWithCode(1), "ZEPT_SNAP: no hook for 800f9999");
}

// ---- write watch -------------------------------------------------------------------------------

struct Recorded {
  u32 dr0, dr7;
  int calls;
} recorded;

// Takes the place of the host's register call, so arming can be tested without the hardware. The
// old call count is read before the new record replaces it.
bool record_registers(u32 dr0, u32 dr7, u32*, const char**) {
  recorded = {dr0, dr7, recorded.calls + 1};
  return true;
}
// Fails as a host may: it returns false, with an error number and the name of the call for the
// message.
bool refuse_registers(u32, u32, u32* error, const char** call) {
  *error = 5;
  *call = "SetThreadContext";
  return false;
}

TEST(WriteWatch, DebugRegistersOfTheWatchedWord) {
  EXPECT_NE(startup_arm_write_watch, nullptr);
  recorded = {};
  testing::internal::CaptureStderr();
  // The address points into the middle of a word and is rounded down to a multiple of 4, as a
  // four-byte hardware breakpoint must be aligned.
  EXPECT_TRUE(write_watch_arm("800d140e", record_registers));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "watching writes to 800d140c\n");
  EXPECT_EQ(recorded.calls, 1);
  EXPECT_EQ(recorded.dr0, 0x800D140Cu);
  // Bit 0 enables breakpoint 0, and the 0xD at bit 16 selects writes (01) and a length of four
  // bytes (11).
  EXPECT_EQ(recorded.dr7, 0xD0001u);
  EXPECT_EQ(watch_address, 0x800D140Cu);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_watch_arm("0x80100000", refuse_registers));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZEPT_WATCH: SetThreadContext failed (5)\n");
  // A failed arming also clears the address left by the successful one above.
  EXPECT_EQ(watch_address, 0u);
}

TEST(WriteWatch, CrashHandlerReportsAHit) {
  ASSERT_TRUE(crash_handler_install());
  // Two frames of the watched code's callers, in PS1 memory.
  psx_ref<u32>(0x80110000) = 0x80110010;
  psx_ref<u32>(0x80110004) = 0x80012345;
  psx_ref<u32>(0x80110010) = 0;
  psx_ref<u32>(0x80110014) = 0x80023456;
  psx_ref<u32>(0x80100000) = 42;
  watch_address = 0x80100000;
  CpuContext cpu{};
  cpu.eip = 0x80015678;
  cpu.ebp = 0x80110000;
  // Bit 0 of dr6 tells that breakpoint 0 was hit. The processor does not clear it by itself, so
  // the handler must, as checked below.
  cpu.dr6 = 1;
  HostFault fault{FaultKind::SingleStep, FAULT_CODE_SINGLE_STEP, &cpu, 0, FaultAccess::Read};
  const u32 frame = frame_number;
  testing::internal::CaptureStderr();
  EXPECT_EQ(crash_handler(fault), FaultAnswer::Continue);
  std::string log = testing::internal::GetCapturedStderr();
  char expected[160];
  std::snprintf(expected, sizeof expected, "watch: [80100000] = 0000002a at eip=80015678, frame %u; callers 80012345 80023456\n",
                frame);
  EXPECT_EQ(log, expected);
  EXPECT_EQ(cpu.dr6, 0u);
  watch_address = 0;
}

TEST(WriteWatch, HardwareWatchFiresOnAWrite) {
  ASSERT_TRUE(crash_handler_install());
  u32 error = 0;
  const char* call = "";
  const u32 word = 0x80100040;
  // Some systems refuse debug registers, for example in a container, so a refusal skips the test
  // instead of failing it.
  if (!host_set_debug_registers(word, WATCH_CONTROL, &error, &call)) {
#if defined(_WIN32)
    GTEST_SKIP() << call << " failed (" << error << "): no debug registers for this thread here";
#else
    GTEST_SKIP() << call << " failed (" << error << "): hardware breakpoints are not allowed here";
#endif
  }
  watch_address = word;
  testing::internal::CaptureStderr();
  psx_ref<volatile u32>(word + 8) = 1;  // a neighbouring word: no hit
  psx_ref<volatile u32>(word) = 0x77;
  std::string log = testing::internal::GetCapturedStderr();
  // The registers are disarmed before the address is cleared, so no hit can arrive while the
  // address is already 0.
  host_set_debug_registers(0, 0, &error, &call);
  watch_address = 0;
  EXPECT_NE(log.find("watch: [80100040] = 00000077 at eip="), std::string::npos) << log;
  // A single line shows that the write to the neighbouring word was not reported.
  EXPECT_EQ(lines_of(log).size(), 1u) << log;
  psx_ref<volatile u32>(word) = 0;  // disarmed: no further line
}

}  // namespace
