/*
 * Answers processor faults by kind: it either changes the saved registers and lets the program go
 * on, or prints a report and exits. A failed division gets its MIPS result and is skipped. An
 * access to a low address has a register moved up into KSEG0 and is run again under the trap flag;
 * the single-step fault that follows puts the register back. The thread's pending record carries
 * what to undo from the first fault to the second. Single steps also report hits of the data
 * watch.
 */
#include "runtime/crash/crash_handler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/crash/x86_decode.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

u32 watch_address;

namespace {

// Everything here runs inside the fault handler: fixed buffers, direct writes, no allocation.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf gives the uncut length, so the count is capped to what the buffer holds: a text of
  // 600 characters writes 511.
  if (n > 0) host_write_stderr(text, n < static_cast<int>(sizeof text) ? static_cast<u32>(n) : sizeof text - 1);
}

ReportedSites<64> division_sites;
ReportedSites<256> redirection_sites;
u32 watch_hits;

// A low access served by one instruction under the trap flag. It belongs to the faulting thread.
struct PendingRedirection {
  int mode;      // 0 none, 1 restore the register after the step, 2 leave it
  u8 reg;
  // What was added to the register, and so what the step has to take off again.
  u32 added;
};
thread_local PendingRedirection pending;

const u8* code_at(u32 eip) { return psx_ptr<const u8>(eip); }

// Never returns. The serve functions rely on this: they call it for any form they cannot handle
// and have no return after it.
[[noreturn]] void crash_report(const HostFault& f) {
  const CpuContext& c = *f.cpu;
  say("\n*** crash: exception %08lx at eip=%08lx", static_cast<unsigned long>(f.code), static_cast<unsigned long>(c.eip));
  if (f.kind == FaultKind::AccessViolation) {
    const char* what = f.access == FaultAccess::Write ? "write" : f.access == FaultAccess::Execute ? "execute" : "read";
    say(" (%s %08lx)", what, static_cast<unsigned long>(f.address));
  }
  say("\n    eax=%08x ebx=%08x ecx=%08x edx=%08x esi=%08x edi=%08x\n    esp=%08x ebp=%08x\n", c.eax, c.ebx, c.ecx,
      c.edx, c.esi, c.edi, c.esp, c.ebp);
  say("    backtrace (run tools/symbolize on these):\n      %08x\n", c.eip);
  write_frame_chain(c.ebp, 32);
  host_fault_exit(env_present("ZEPT_HEADLESS") ? nullptr : "The game crashed; see the console log.", 3);
}

// Integer division: the quotient and remainder a MIPS DIV/DIVU leaves.
FaultAnswer serve_division(HostFault& f) {
  CpuContext& c = *f.cpu;
  // An x86 instruction is at most 15 bytes long, so this check keeps the decoding below from
  // faulting inside the handler.
  if (!memory_readable(c.eip, 16)) crash_report(f);
  const u8* p = code_at(c.eip);
  u32 length = 0;
  for (;; ++length) {
    u8 b = p[length];
    // Tested before the prefix list, whose range 0x64 to 0x67 would otherwise skip it as harmless.
    if (b == 0x66) crash_report(f);  // 16-bit division: not a MIPS one
    if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || (b >= 0x64 && b <= 0x67)) continue;
    break;
  }
  if (p[length] != 0xF7) crash_report(f);
  ModrmOperand op = decode_modrm(p + length + 1);
  // Under opcode 0xF7 the register field selects the operation: 6 is DIV and 7 is IDIV.
  if (op.reg != 6 && op.reg != 7) crash_report(f);
  bool is_signed = op.reg == 7;
  // The divisor tells a division by zero from an overflow on every host.
  u32 divisor;
  if (op.mod == 3) {
    divisor = cpu_register(c, op.rm);
  } else {
    u32 ea = static_cast<u32>(op.displacement);
    if (op.has_base) ea += cpu_register(c, op.base);
    if (op.has_index) ea += cpu_register(c, op.index) * op.scale;
    divisor = memory_readable(ea, 4) ? *psx_ptr<const u32>(ea) : 0;
  }
  if (divisor == 0) {
    // The low half of the dividend stands for the whole of it. Signed -7 / 0 leaves quotient 1 and
    // remainder -7; signed 7 / 0 leaves -1 and 7.
    u32 dividend = c.eax;
    c.eax = is_signed && static_cast<s32>(dividend) < 0 ? 1u : 0xFFFFFFFFu;
    c.edx = dividend;
  } else {
    // In signed 32-bit division only INT_MIN / -1 has a quotient that does not fit; MIPS leaves
    // INT_MIN and remainder 0.
    c.eax = 0x80000000u;
    c.edx = 0;
  }
  if (!division_sites.contains(c.eip) && division_sites.add(c.eip))
    say("division by zero at eip=%08x given the MIPS result\n", c.eip);
  // Steps over the prefixes, the opcode byte and the operand; otherwise the same division would
  // fault again on resuming. An unprefixed division by a register is two bytes, F7 and its ModRM
  // byte.
  c.eip += length + 1 + op.length;
  return FaultAnswer::Continue;
}

// Picks the opcodes whose memory operand is described by a ModRM byte. Others, such as the string
// move 0xA4 or the absolute load 0xA1, give false, and serve_low_access reports them as a crash.
bool one_byte_memory_opcode(u8 op) {
  if (op < 0x40) return (op & 7) < 4;  // the ALU group's r/m forms
  return op == 0x62 || op == 0x63 || op == 0x69 || op == 0x6B || (op >= 0x80 && op <= 0x8F) || op == 0xC0 ||
         op == 0xC1 || op == 0xC6 || op == 0xC7 || (op >= 0xD0 && op <= 0xDF) || op == 0xF6 || op == 0xF7 ||
         op == 0xFE || op == 0xFF;
}

// Whether the instruction writes its ModRM register operand (so a changed base register that is
// also the destination keeps the loaded value after the step).
bool writes_reg_operand(u8 op, bool two_byte, u8 op2, u32 eflags) {
  if (two_byte) {
    if (op2 == 0xAF || op2 == 0xB6 || op2 == 0xB7 || op2 == 0xBE || op2 == 0xBF || op2 == 0xC0 || op2 == 0xC1)
      return true;
    // A conditional move whose condition fails leaves its destination alone, so the changed
    // register must still be restored.
    if (op2 >= 0x40 && op2 <= 0x4F) return condition_holds(op2 & 0xF, eflags);  // CMOVcc
    return false;
  }
  if (op < 0x38) return (op & 7) == 2 || (op & 7) == 3;  // direction bit set; not the compares
  return op == 0x8A || op == 0x8B || op == 0x69 || op == 0x6B || op == 0x86 || op == 0x87;
}

// Redirects an access by changing the register that forms its address. With ecx = 0x1000, a load
// from [ecx+8] faults at 0x1008; ecx becomes 0x80001000, the load runs again at 0x80001008, and
// the step handler sets ecx back to 0x1000.
FaultAnswer serve_low_access(HostFault& f) {
  CpuContext& c = *f.cpu;
  if (!memory_readable(c.eip, 16)) crash_report(f);
  const u8* p = code_at(c.eip);
  u32 at = 0;
  for (;; ++at) {
    u8 b = p[at];
    if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || (b >= 0x64 && b <= 0x67) || b == 0xF2 || b == 0xF3)
      continue;
    break;
  }
  u8 opcode = p[at++];
  bool two_byte = opcode == 0x0F;
  u8 opcode2 = 0;
  if (two_byte) {
    opcode2 = p[at++];
    if (opcode2 == 0x38 || opcode2 == 0x3A) ++at;  // three-byte opcodes
  } else if (!one_byte_memory_opcode(opcode)) {
    crash_report(f);
  }
  ModrmOperand op = decode_modrm(p + at);
  if (op.mod == 3) crash_report(f);
  if (!two_byte && (opcode == 0x8A || opcode == 0x8B) && !op.has_base) crash_report(f);
  u8 reg;
  u32 added;
  // Only a register that itself holds a value within the first 2 MB is moved, and the base is
  // tried before the index.
  if (op.has_base && cpu_register(c, op.base) <= 0x1FFFFF) {
    reg = op.base;
    added = PSX_KSEG0;
  } else if (op.has_sib && op.has_index && cpu_register(c, op.index) * op.scale <= 0x1FFFFF) {
    reg = op.index;
    // The processor multiplies the index by its scale, so the offset is divided first: with scale
    // 4, 0x20000000 is added and counts as 0x80000000.
    added = PSX_KSEG0 / op.scale;
  } else {
    crash_report(f);
  }
  cpu_register(c, reg) += added;
  // Mode 2 covers a load into its own address register, such as ecx from [ecx]: subtracting
  // afterwards would spoil the loaded value.
  pending = {writes_reg_operand(opcode, two_byte, opcode2, c.eflags) && op.reg == reg ? 2 : 1, reg, added};
  // eip stays where it is, so the same instruction runs again, and the trap flag raises a
  // single-step fault right after it.
  c.eflags |= CPU_TRAP_FLAG;
  if (!redirection_sites.contains(c.eip) && redirection_sites.add(c.eip))
    say("low-memory access at eip=%08x (address %08x) redirected to PS1 RAM\n", c.eip, f.address);
  return FaultAnswer::Continue;
}

FaultAnswer serve_single_step(HostFault& f) {
  CpuContext& c = *f.cpu;
  // Bit 0 of dr6 marks a hit of the first debug register. The processor does not clear it, so it
  // is reset here, or the next step would look like another hit.
  bool watched = c.dr6 & 1;
  if (watched) {
    c.dr6 = 0;
    // Only the first 200 hits are printed; later ones still let the program continue.
    if (watch_hits++ < 200) {
      u32 value = memory_readable(watch_address, 4) ? *psx_ptr<const u32>(watch_address) : 0;
      say("watch: [%08lx] = %08x at eip=%08lx, frame %u; callers", static_cast<unsigned long>(watch_address), value,
          static_cast<unsigned long>(c.eip), frame_number);
      walk_frames(c.ebp, 6, [](u32 ret) { say(" %08lx", static_cast<unsigned long>(ret)); });
      say("\n");
    }
  }
  // Checked after the watch, because one step can be both: a redirected store may write the
  // watched address.
  if (pending.mode != 0) {
    if (pending.mode == 1) cpu_register(c, pending.reg) -= pending.added;
    pending.mode = 0;
    c.eflags &= ~CPU_TRAP_FLAG;
    return FaultAnswer::Continue;
  }
  // A step that belongs to neither use is left for other handlers.
  return watched ? FaultAnswer::Continue : FaultAnswer::Search;
}

}  // namespace

void write_frame_chain(u32 ebp, int max) {
  walk_frames(ebp, max, [](u32 ret) { say("      %08x\n", ret); });
}

FaultAnswer crash_handler(HostFault& f) {
  switch (f.kind) {
    case FaultKind::IntegerDivide:
    case FaultKind::IntegerOverflow:
      return serve_division(f);
    // A low access is redirected only while none is pending, so a second fault during the stepped
    // instruction is reported and the offset is not added twice.
    case FaultKind::AccessViolation:
      // Only the program's own code runs on PS1 pointers; a fault in a library is a crash.
      if (f.access != FaultAccess::Execute && f.address <= 0x1FFFFF && pending.mode == 0 && host_own_code(f.cpu->eip))
        return serve_low_access(f);
      crash_report(f);
    case FaultKind::SingleStep:
      return serve_single_step(f);
    case FaultKind::IllegalInstruction:
    case FaultKind::PrivilegedInstruction:
    case FaultKind::StackOverflow:
      crash_report(f);
    case FaultKind::Other:
      break;
  }
  return FaultAnswer::Search;
}

// Clears only the record of what was reported: each site is announced once more, and the faults
// are served as before.
void crash_handler_forget_sites() {
  division_sites.clear();
  redirection_sites.clear();
}

bool crash_handler_install() { return host_install_fault_handler(crash_handler); }
