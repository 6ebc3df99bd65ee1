// The emulated MIPS register file: start-up sets sp and gp, the kernel event calls pass their
// arguments in a0-a3, snapshots record sp and gp.
#pragma once

#include "runtime/core/types.h"

struct MipsRegisters {
  u32 r[32];  // r0-r31 in register order
  static constexpr int a0 = 4, a1 = 5, a2 = 6, a3 = 7, gp = 28, sp = 29, ra = 31;
};
ZEPT_SIZE(MipsRegisters, 128);

extern MipsRegisters mips_regs;
