// Mapping PS1 memory: one 8 MB section viewed at KSEG0, KSEG1 and the KUSEG pieces, and the
// scratchpad beside it.
#include "runtime/memory/psx_memory.h"

#include "runtime/host/host.h"
#include "runtime/log/log.h"

u32 psx_ram_end = 0x80200000u;

static bool mapped_kseg0;

bool psx_memory_mapped() { return mapped_kseg0; }

static void log_busy_regions() {
  u32 address = 0;
  HostRegion region;
  while (address <= 0x3FFFFF && host_memory_query(address, &region)) {
    if (region.state != HOST_MEM_FREE)
      log_line("  %08x-%08x state %lx type %lx", region.start, region.end, static_cast<unsigned long>(region.state),
               static_cast<unsigned long>(region.type));
    // A region that does not end past the current address would keep the loop here forever.
    if (region.end <= address) break;
    address = region.end;
  }
}

PsxMapResult psx_memory_map() {
  PsxMapResult r;
  HostSection section = host_section_create(PSX_RAM_SIZE, &r.section_error);
  r.section = section != nullptr;
  if (!section) return r;
  // The views show the same section, so a byte written at 0x80010000 also appears at 0xA0010000
  // and, if its piece is mapped, at 0x00010000.
  r.kseg0 = host_section_map(section, 0, PSX_RAM_SIZE, PSX_KSEG0, &r.kseg0_error);
  r.kseg1 = host_section_map(section, 0, PSX_RAM_SIZE, PSX_KSEG1, &r.kseg1_error);
  // Mapped in 64 KB pieces, with section offset equal to address, so a busy range costs only the
  // pieces it touches.
  for (u32 a = PSX_KUSEG_FIRST; a < PSX_KUSEG_END; a += PSX_KUSEG_PIECE) {
    u32 error = 0;
    if (host_section_map(section, a, PSX_KUSEG_PIECE, a, &error)) continue;
    // Every failure is counted, but only the first is described.
    if (r.kuseg_failed++ == 0) {
      HostRegion region;
      if (host_memory_query(a, &region))
        log_line("note: KUSEG %08x busy (state %lx, allocation %p, error %lu)", a,
                 static_cast<unsigned long>(region.state), psx_ptr(region.allocation_base),
                 static_cast<unsigned long>(error));
    }
  }
  if (r.kuseg_failed) {
    log_line("note: %u of 31 KUSEG RAM chunks could not be mapped", r.kuseg_failed);
    if (trace_enabled) log_busy_regions();
  }
  // Tried only when KSEG0 is mapped; otherwise scratchpad stays false with error 0, which then
  // means it was not attempted.
  if (r.kseg0) r.scratchpad = host_alloc_fixed(PSX_SCRATCHPAD, PSX_SCRATCHPAD_SIZE, &r.scratchpad_error);
  mapped_kseg0 = r.kseg0;
  return r;
}
