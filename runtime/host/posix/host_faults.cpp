// POSIX fault handling: signals with SA_SIGINFO on an alternate stack, the faulting registers
// read from and written back to the ucontext.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/posix/posix_context.h"

#ifndef TRAP_PERF
#define TRAP_PERF 6
#endif

// Turns the fault signals of the process into HostFault records for one registered handler, and
// ends the process when a crash is to show a message box. on_fault copies the registers out of the
// ucontext, describe classifies the signal, and a Continue answer writes the registers back, so
// the handler can change where execution resumes. host_fault_exit hands its text and code through
// shared variables to a thread that host_install_fault_handler starts, so installation has to come
// first for a box to appear.
static HostFaultHandler fault_handler;
static const int fault_signals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP};

// A signal code matched by no case keeps kind Other and code 0, for example a floating-point
// SIGFPE.
static HostFault describe(int sig, const siginfo_t* info, CpuContext* cpu, const ucontext_t* uc) {
  HostFault f{FaultKind::Other, 0, cpu, 0, FaultAccess::Read};
  switch (sig) {
    case SIGFPE:
      if (info->si_code == FPE_INTDIV) f = {FaultKind::IntegerDivide, FAULT_CODE_INT_DIVIDE, cpu, 0, FaultAccess::Read};
      else if (info->si_code == FPE_INTOVF) f = {FaultKind::IntegerOverflow, FAULT_CODE_INT_OVERFLOW, cpu, 0, FaultAccess::Read};
      break;
    case SIGSEGV:
    case SIGBUS: {
      f.kind = FaultKind::AccessViolation;
      f.code = FAULT_CODE_ACCESS_VIOLATION;
      f.address = static_cast<u32>(reinterpret_cast<std::uintptr_t>(info->si_addr));
      u32 err = static_cast<u32>(uc->uc_mcontext.gregs[REG_ERR]);
      // In the x86 page-fault error code 0x10 marks an instruction fetch and 0x2 a write. An
      // address equal to eip also counts as a fetch, for processors that leave the fetch bit
      // clear. An error of 0x6 at another address gives Write, and 0x4 stays Read.
      if ((err & 0x10) || f.address == cpu->eip) f.access = FaultAccess::Execute;
      else if (err & 0x2) f.access = FaultAccess::Write;
      break;
    }
    case SIGILL:
      f.kind = info->si_code == ILL_PRVOPC ? FaultKind::PrivilegedInstruction : FaultKind::IllegalInstruction;
      f.code = info->si_code == ILL_PRVOPC ? FAULT_CODE_PRIVILEGED : FAULT_CODE_ILLEGAL;
      break;
    case SIGTRAP:
      // The write watch is a perf_event breakpoint (TRAP_PERF), or a debugger's (TRAP_HWBKPT).
      if (info->si_code == TRAP_TRACE || info->si_code == TRAP_HWBKPT || info->si_code == TRAP_PERF) {
        f.kind = FaultKind::SingleStep;
        f.code = FAULT_CODE_SINGLE_STEP;
        // Bit 0 of dr6 stands for breakpoint 0, so the handler can tell a watch hit (1) from a
        // trace step (0).
        cpu->dr6 = info->si_code == TRAP_TRACE ? 0u : 1u;
      }
      break;
    default:
      break;
  }
  return f;
}

static void on_fault(int sig, siginfo_t* info, void* ucv) {
  int saved = errno;
  auto* uc = static_cast<ucontext_t*>(ucv);
  CpuContext cpu = posix_context_read(uc);
  cpu.dr6 = 0;
  HostFault fault = describe(sig, info, &cpu, uc);
  if (fault_handler && fault_handler(fault) == FaultAnswer::Continue) {
    posix_context_write(uc, cpu);
    errno = saved;
    return;
  }
  // Not ours: the default action happens when the instruction runs again.
  signal(sig, SIG_DFL);
  errno = saved;
}

// The message box of a crash is shown by this thread, never inside the signal handler.
static sem_t exit_request;
// Set by host_fault_exit before its sem_post and read by exit_thread after its sem_wait; the
// semaphore orders the two.
static const char* exit_box_text;
static int exit_code;

static void exit_thread(void*) {
  while (sem_wait(&exit_request) != 0) {
  }
  if (exit_box_text) host_message_box(exit_box_text);
  _exit(exit_code);
}

bool host_install_fault_handler(HostFaultHandler handler) {
  fault_handler = handler;
  static char* alt_stack = nullptr;
  // Only the first call sets up the stack, the semaphore and the thread; a later call just
  // replaces the handler and sets the signal actions again.
  if (!alt_stack) {
    const std::size_t size = 256 * 1024;
    alt_stack = static_cast<char*>(std::malloc(size));
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = size;
    ss.ss_flags = 0;
    if (!alt_stack || sigaltstack(&ss, nullptr) != 0) return false;
    sem_init(&exit_request, 0, 0);
    host_thread_start(exit_thread, nullptr, "crash-exit");
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : fault_signals)
    if (sigaction(sig, &sa, nullptr) != 0) return false;
  return true;
}

void host_fault_exit(const char* box_text, int code) {
  if (!box_text) _exit(code);
  exit_box_text = box_text;
  exit_code = code;
  sem_post(&exit_request);
  // The exit thread ends the process; should it not, give up after a while.
  for (int i = 0; i < 600; ++i) {
    timespec ts{0, 100000000L};
    nanosleep(&ts, nullptr);
  }
  _exit(code);
}

void host_write_stderr(const char* text, u32 length) {
  while (length > 0) {
    // write may take fewer bytes than asked: if 60 of 100 go out, the next round sends the other
    // 40.
    ssize_t n = write(2, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<u32>(n);
  }
}
