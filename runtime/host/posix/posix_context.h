// Reading and writing the i386 registers of a signal's ucontext (POSIX host only).
#pragma once

#include <ucontext.h>

#include "runtime/host/host.h"

// Copies ten i386 registers between a signal's ucontext and a CpuContext. A signal handler reads
// them, may change the copy, and stores it with posix_context_write. Other fields, such as dr6,
// are zero after a read and are not written back.
inline CpuContext posix_context_read(const ucontext_t* uc) {
  const greg_t* g = uc->uc_mcontext.gregs;
  CpuContext c{};
  c.eax = static_cast<u32>(g[REG_EAX]);
  c.ebx = static_cast<u32>(g[REG_EBX]);
  c.ecx = static_cast<u32>(g[REG_ECX]);
  c.edx = static_cast<u32>(g[REG_EDX]);
  c.esi = static_cast<u32>(g[REG_ESI]);
  c.edi = static_cast<u32>(g[REG_EDI]);
  c.esp = static_cast<u32>(g[REG_ESP]);
  c.ebp = static_cast<u32>(g[REG_EBP]);
  c.eip = static_cast<u32>(g[REG_EIP]);
  c.eflags = static_cast<u32>(g[REG_EFL]);
  return c;
}

// The values take effect when the signal handler returns and the kernel reloads the registers from
// the ucontext.
inline void posix_context_write(ucontext_t* uc, const CpuContext& c) {
  greg_t* g = uc->uc_mcontext.gregs;
  g[REG_EAX] = static_cast<greg_t>(c.eax);
  g[REG_EBX] = static_cast<greg_t>(c.ebx);
  g[REG_ECX] = static_cast<greg_t>(c.ecx);
  g[REG_EDX] = static_cast<greg_t>(c.edx);
  g[REG_ESI] = static_cast<greg_t>(c.esi);
  g[REG_EDI] = static_cast<greg_t>(c.edi);
  g[REG_ESP] = static_cast<greg_t>(c.esp);
  g[REG_EBP] = static_cast<greg_t>(c.ebp);
  g[REG_EIP] = static_cast<greg_t>(c.eip);
  g[REG_EFL] = static_cast<greg_t>(c.eflags);
}
