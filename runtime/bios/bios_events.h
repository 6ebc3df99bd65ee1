// The kernel's event table and critical sections. Nothing in the system delivers an event, so a
// test of an open event answers 0 and the game's card code falls back on its own time-outs.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

struct BiosEvent {
  u32 event_class;
  u32 spec;
  u32 mode;
  u32 handler;
  u32 enabled;
  u32 fired;
  u32 in_use;
};
ZEPT_SIZE(BiosEvent, 28);

inline constexpr int BIOS_EVENT_SLOTS = 32;
inline constexpr u32 BIOS_EVENT_HANDLE = 0xF1000000u;  // handle = this | slot
extern BiosEvent bios_events[BIOS_EVENT_SLOTS];

// Valid: top byte 0xF1 and bits 5-15 clear (slot 0-31).
bool bios_event_handle_valid(u32 handle);

// Kernel call 0xB0:n. The arguments travel in a0-a3 of mips_regs, which are restored afterwards.
u32 bios_call_b0(u32 n, u32 a0, u32 a1, u32 a2, u32 a3);

u32 OpenEvent(u32 event_class, u32 spec, u32 mode, u32 handler);
u32 TestEvent(u32 handle);
u32 EnableEvent(u32 handle);
namespace psx {
s32 EnterCriticalSection();
void ExitCriticalSection();
}  // namespace psx

PSX_FN(0x8008eab8, OpenEvent, u32(u32, u32, u32, u32));
PSX_FN(0x8008ea48, EnableEvent, u32(u32));
PSX_FN(0x8008f0dc, EnterCriticalSection, s32());
PSX_FN(0x8008eac8, ExitCriticalSection, void());
