/*
 * Serves the game's event calls from a fixed table of 32 slots. The public wrappers go through
 * bios_call_b0, which places the arguments in the emulated a0-a3, picks the kernel function by
 * call number and puts the registers back. The kernel functions read their arguments from those
 * registers and share bios_events. The critical-section calls touch none of this.
 */
#include "runtime/bios/bios_events.h"

#include "runtime/bind/psx_bind.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/log/log.h"

BiosEvent bios_events[BIOS_EVENT_SLOTS];

// 0xF1000005 passes and means slot 5; 0xF1000020 has bit 5 set and fails, so the masked slot
// number cannot leave the table.
bool bios_event_handle_valid(u32 handle) { return (handle >> 24) == 0xF1 && (handle & 0xFFE0u) == 0; }

namespace {

constexpr u32 kOpenEvent = 0x08, kTestEvent = 0x0B, kEnableEvent = 0x0C;

BiosEvent* open_slot(u32 handle) {
  if (!bios_event_handle_valid(handle)) return nullptr;
  BiosEvent& e = bios_events[handle & 31];
  return e.in_use ? &e : nullptr;
}

u32 kernel_open_event() {
  const u32* a = &mips_regs.r[MipsRegisters::a0];
  for (int slot = 0; slot < BIOS_EVENT_SLOTS; ++slot) {
    BiosEvent& e = bios_events[slot];
    if (e.in_use) continue;
    // A reused slot starts disabled and unfired, whatever its last owner left in it.
    e = {a[0], a[1], a[2], a[3], 0, 0, 1};
    trace_line("OpenEvent(%08x, %04x, %04x, %08x) -> %d", a[0], a[1], a[2], a[3], slot);
    return BIOS_EVENT_HANDLE | slot;
  }
  // With all slots taken the result has top byte 0xFF, so later calls reject it as a handle.
  return 0xFFFFFFFFu;
}

u32 kernel_test_event() {
  // Runs on every test, even for a bad handle, before the slot is read.
  vblank_pump();
  BiosEvent* e = open_slot(mips_regs.r[MipsRegisters::a0]);
  if (!e || !e->fired) return 0;
  // A successful test consumes the event: the next one answers 0 until it fires again.
  e->fired = 0;
  return 1;
}

u32 kernel_enable_event() {
  if (BiosEvent* e = open_slot(mips_regs.r[MipsRegisters::a0])) e->enabled = 1;
  // Answers 1 even when the handle is invalid or its slot is not open.
  return 1;
}

}  // namespace

u32 bios_call_b0(u32 n, u32 a0, u32 a1, u32 a2, u32 a3) {
  u32* a = &mips_regs.r[MipsRegisters::a0];
  const u32 saved[4] = {a[0], a[1], a[2], a[3]};
  a[0] = a0, a[1] = a1, a[2] = a2, a[3] = a3;
  u32 result = 0;
  switch (n) {
    case kOpenEvent: result = kernel_open_event(); break;
    case kTestEvent: result = kernel_test_event(); break;
    case kEnableEvent: result = kernel_enable_event(); break;
    default: {
      static ReportedSites<16> reported;
      if (!reported.contains(n) && reported.add(n)) log_line("bios: kernel call B0:%02x is not served; returning 0", n);
      break;
    }
  }
  a[0] = saved[0], a[1] = saved[1], a[2] = saved[2], a[3] = saved[3];
  return result;
}

u32 OpenEvent(u32 event_class, u32 spec, u32 mode, u32 handler) {
  return bios_call_b0(kOpenEvent, event_class, spec, mode, handler);
}
PSX_HLE(0x8008eab8, "OpenEvent", OpenEvent);

u32 TestEvent(u32 handle) { return bios_call_b0(kTestEvent, handle, 0, 0, 0); }
PSX_HLE(0x8008eb08, "TestEvent", TestEvent);

u32 EnableEvent(u32 handle) { return bios_call_b0(kEnableEvent, handle, 0, 0, 0); }
PSX_HLE(0x8008ea48, "EnableEvent", EnableEvent);

namespace psx {
s32 EnterCriticalSection() { return 1; }
PSX_HLE(0x8008f0dc, "EnterCriticalSection", psx::EnterCriticalSection);

void ExitCriticalSection() {}
PSX_HLE(0x8008eac8, "ExitCriticalSection", psx::ExitCriticalSection);
}  // namespace psx

// Nothing delivers an event, so nothing can be waited for: the game's wait is a missing
// function (reported once, answering 0).
PSX_STUB(0x8009d0d0, "WaitEvent");
