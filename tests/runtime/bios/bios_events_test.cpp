/*
 * Checks the kernel's event calls, made through their PS1 addresses, against the bios_events table
 * they work on. OpenEvent takes a slot and returns a handle holding its number; EnableEvent and
 * TestEvent find the slot again from that handle. TestEvent also pumps the clock, so the fixture
 * detaches the tick hooks, switches to virtual time and restores everything afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/bios/bios_events.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/log/log.h"
#include "tests/runtime/bios/test_jumps.h"

namespace {

u32 call_OpenEvent(u32 c, u32 s, u32 m, u32 h) { return psx_fn<u32(u32, u32, u32, u32)>(0x8008eab8)(c, s, m, h); }
u32 call_TestEvent(u32 handle) { return psx_fn<u32(u32)>(0x8008eb08)(handle); }
u32 call_EnableEvent(u32 handle) { return psx_fn<u32(u32)>(0x8008ea48)(handle); }

class Events : public testing::Test {
 protected:
  void SetUp() override {
    install_bindings_once();
    // With an empty table the first OpenEvent takes slot 0, so tests can use the handle 0xF1000000
    // directly.
    std::memset(bios_events, 0, sizeof bios_events);
    // TestEvent pumps the clock: virtual time, and none of the other modules' tick steps.
    saved_present_ = tick_present, saved_events_ = tick_poll_events, saved_pads_ = tick_pads;
    saved_cd_ = tick_cd_stream, saved_draw_ = tick_draw_done, saved_counters_ = tick_report_counters;
    saved_debug_ = tick_debug_aids;
    // The hooks are globals shared with the whole test program; left in place, each tick would run
    // them.
    tick_present = nullptr, tick_poll_events = nullptr, tick_pads = nullptr, tick_cd_stream = nullptr;
    tick_draw_done = nullptr, tick_report_counters = nullptr, tick_debug_aids = nullptr;
    // In this mode a pump adds a fixed 1000 to the clock, whatever the real time.
    setenv("ZEPT_DETERMINISTIC", "1", 1);
    vblank_clock_reset();
    vblank_callback = 0;
  }
  void TearDown() override {
    tick_present = saved_present_, tick_poll_events = saved_events_, tick_pads = saved_pads_;
    tick_cd_stream = saved_cd_, tick_draw_done = saved_draw_, tick_report_counters = saved_counters_;
    tick_debug_aids = saved_debug_;
    // Unset before the reset, so that the clock restarts without the deterministic setting.
    unsetenv("ZEPT_DETERMINISTIC");
    vblank_clock_reset();
    trace_enabled = 0;
  }
  tick_present_fn saved_present_;
  tick_poll_events_fn saved_events_;
  tick_pads_fn saved_pads_;
  tick_cd_stream_fn saved_cd_;
  tick_draw_done_fn saved_draw_;
  tick_report_counters_fn saved_counters_;
  tick_debug_aids_fn saved_debug_;
};

TEST_F(Events, ThirtyTwoSlotsThenNoMore) {
  trace_enabled = 1;
  testing::internal::CaptureStderr();
  // The handle is 0xF1000000 with the slot number in its low bits, so slot 31 gives 0xF100001F.
  // The log prints the slot, not the handle.
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(call_OpenEvent(0xF4000001, 0x4, 0x2000, 0), 0xF1000000u | i);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("OpenEvent(f4000001, 0004, 2000, 00000000) -> 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("OpenEvent(f4000001, 0004, 2000, 00000000) -> 31\n"), std::string::npos) << log;
  // With all 32 slots taken the call fails with 0xFFFFFFFF and reuses none.
  EXPECT_EQ(call_OpenEvent(0xF4000001, 0x8, 0x2000, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bios_events[5].event_class, 0xF4000001u);
  EXPECT_EQ(bios_events[5].spec, 0x4u);
  EXPECT_EQ(bios_events[5].mode, 0x2000u);
  EXPECT_EQ(bios_events[5].in_use, 1u);
}

TEST_F(Events, KernelCallsRestoreTheArgumentRegisters) {
  // Each register gets a different value, so swapped registers would show as well as overwritten
  // ones.
  for (int r = 0; r < 4; ++r) mips_regs.r[MipsRegisters::a0 + r] = 0xA0A0A0A0u + r;
  call_OpenEvent(1, 2, 3, 4);
  call_TestEvent(0xF1000000);
  call_EnableEvent(0xF1000000);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(mips_regs.r[MipsRegisters::a0 + r], 0xA0A0A0A0u + r);
  EXPECT_EQ(bios_events[0].handler, 4u);
}

TEST_F(Events, EnableAndTestCheckTheHandle) {
  u32 handle = call_OpenEvent(0xF0000011, 0x4, 0x2000, 0x80012340);
  ASSERT_EQ(handle, 0xF1000000u);
  struct Case {
    u32 handle;
    bool reaches_slot_0;
  };
  // Each bad handle breaks one part: 0xF1000020 names slot 32, one past the last; 0xF1008000 has a
  // bit set above the slot number; 0xF2000000 has the wrong top byte.
  const Case cases[] = {
      {0xF1000000, true}, {0xF1000020, false}, {0xF1008000, false}, {0xF2000000, false},
      {0xF1000001, false},  // valid, but the slot is not open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.handle);
    // Set again for each case, because a handle that reaches the slot changes both fields.
    bios_events[0].enabled = 0;
    bios_events[0].fired = 1;
    // The result is 1 even for a bad handle, so only the slot's field shows whether the call had
    // an effect.
    EXPECT_EQ(call_EnableEvent(c.handle), 1u);
    EXPECT_EQ(bios_events[0].enabled, c.reaches_slot_0 ? 1u : 0u);
    EXPECT_EQ(call_TestEvent(c.handle), c.reaches_slot_0 ? 1u : 0u);
    // TestEvent clears the flag it reports, so one firing is seen once.
    EXPECT_EQ(bios_events[0].fired, c.reaches_slot_0 ? 0u : 1u);
  }
  bios_events[0].fired = 0;
  EXPECT_EQ(call_TestEvent(handle), 0u);  // nothing delivers events
}

TEST_F(Events, TestEventPumpsTheClock) {
  call_OpenEvent(0xF0000011, 0x4, 0x2000, 0);
  u32 before = vblank_count();
  for (int i = 0; i < 17; ++i) call_TestEvent(0xF1000000);
  // 16 pumps would leave the counter at 16000, short of the second tick; the 17th passes it.
  EXPECT_EQ(vblank_clock.virtual_counter, 17000);  // one pump each
  EXPECT_EQ(vblank_count(), before + 2);          // the ticks due at 0 and 16.7 ms
}

TEST_F(Events, CriticalSections) {
  EXPECT_EQ(psx_fn<s32()>(0x8008f0dc)(), 1);  // EnterCriticalSection
  psx_fn<void()>(0x8008eac8)();                // ExitCriticalSection
}

}  // namespace
