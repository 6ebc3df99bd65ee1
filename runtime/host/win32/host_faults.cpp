// Win32 fault handling: the vectored exception handler, first in line.
#include <windows.h>
#include <io.h>

#include "runtime/host/host.h"

namespace {

// Passes Windows exceptions to one registered handler and ends the process after a crash.
// on_exception turns the exception code into a HostFault with a copy of the registers, and on a
// Continue answer copies them back, Dr6 included, before execution goes on. Unlisted codes and
// faults the handler declines go on to the next handler in the system's search.
HostFaultHandler fault_handler;

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
  EXCEPTION_RECORD* record = info->ExceptionRecord;
  CONTEXT* context = info->ContextRecord;
  // The values are given by position, so their order has to match the members of CpuContext.
  CpuContext cpu{context->Eax, context->Ebx, context->Ecx, context->Edx, context->Esi, context->Edi, context->Esp,
                 context->Ebp, context->Eip, context->EFlags, context->Dr6};
  HostFault fault{FaultKind::Other, record->ExceptionCode, &cpu, 0, FaultAccess::Read};
  switch (record->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO: fault.kind = FaultKind::IntegerDivide; break;
    case EXCEPTION_INT_OVERFLOW: fault.kind = FaultKind::IntegerOverflow; break;
    case EXCEPTION_ACCESS_VIOLATION:
      fault.kind = FaultKind::AccessViolation;
      if (record->NumberParameters >= 2) {
        ULONG_PTR how = record->ExceptionInformation[0];
        // Windows gives 0 for a read, 1 for a write and 8 for an execution fault, with the address
        // in the second parameter.
        fault.access = how == 8 ? FaultAccess::Execute : how == 1 ? FaultAccess::Write : FaultAccess::Read;
        fault.address = static_cast<u32>(record->ExceptionInformation[1]);
      }
      break;
    case EXCEPTION_SINGLE_STEP: fault.kind = FaultKind::SingleStep; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION: fault.kind = FaultKind::IllegalInstruction; break;
    case EXCEPTION_PRIV_INSTRUCTION: fault.kind = FaultKind::PrivilegedInstruction; break;
    case EXCEPTION_STACK_OVERFLOW: fault.kind = FaultKind::StackOverflow; break;
    default: return EXCEPTION_CONTINUE_SEARCH;
  }
  if (!fault_handler || fault_handler(fault) != FaultAnswer::Continue) return EXCEPTION_CONTINUE_SEARCH;
  context->Eax = cpu.eax;
  context->Ebx = cpu.ebx;
  context->Ecx = cpu.ecx;
  context->Edx = cpu.edx;
  context->Esi = cpu.esi;
  context->Edi = cpu.edi;
  context->Esp = cpu.esp;
  context->Ebp = cpu.ebp;
  context->Eip = cpu.eip;
  context->EFlags = cpu.eflags;
  context->Dr6 = cpu.dr6;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool host_install_fault_handler(HostFaultHandler handler) {
  fault_handler = handler;
  static void* installed = nullptr;
  // Registered once, since a second registration would run on_exception twice for a declined
  // fault; later calls only swap fault_handler.
  if (!installed) installed = AddVectoredExceptionHandler(1, on_exception);
  return installed != nullptr;
}

void host_fault_exit(const char* box_text, int code) {
  // The call returns when the user closes the box, so the process stays until then.
  if (box_text) MessageBoxA(nullptr, box_text, "Zeptiva", MB_OK | MB_ICONERROR);
  ExitProcess(static_cast<UINT>(code));
}

void host_write_stderr(const char* text, u32 length) { _write(2, text, length); }
