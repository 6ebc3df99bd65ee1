// Just enough of the 32-bit x86 instruction format to serve the faults the PS1 would have
// survived: the ModRM/SIB memory operand of a faulting instruction.
#pragma once

#include "runtime/core/types.h"
#include "runtime/host/host.h"

struct ModrmOperand {
  u8 mod, reg, rm;
  bool has_sib;
  u8 scale, index, base;  // SIB fields (scale as 1, 2, 4 or 8)
  bool has_base;          // false for an absolute address (and SIB with no base)
  bool has_index;
  s32 displacement;
  u32 length;             // ModRM + SIB + displacement bytes
};

// Decodes the ModRM byte at p (and what follows it).
ModrmOperand decode_modrm(const u8* p);

// The register numbered as in ModRM (0 eax, 1 ecx, 2 edx, 3 ebx, 4 esp, 5 ebp, 6 esi, 7 edi).
u32& cpu_register(CpuContext& cpu, u8 number);

// Whether the condition `cc` (the low nibble of Jcc/SETcc/CMOVcc) holds for these flags.
bool condition_holds(u8 cc, u32 eflags);
