// Win32 debug services: the thread's stack (from its thread information block) and the debug
// registers of the calling thread.
#include <windows.h>

#include "runtime/host/host.h"

u32 host_stack_top() {
  u32 base;  // NT_TIB::StackBase, at fs:[4] on 32-bit Windows
  asm("movl %%fs:4, %0" : "=r"(base));
  return base;
}

bool host_set_debug_registers(u32 dr0, u32 dr7, u32* error, const char** call) {
  *call = "SetThreadContext";
  *error = 0;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
  context.Dr0 = dr0;
  context.Dr7 = dr7;
  if (!SetThreadContext(GetCurrentThread(), &context)) {
    *error = GetLastError();
    return false;
  }
  return true;
}
