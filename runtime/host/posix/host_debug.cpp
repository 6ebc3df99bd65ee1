// POSIX debug services: the thread's stack and a hardware write watch. Linux gives a thread no
// access to its own debug registers; a perf_event breakpoint on the calling thread that raises
// SIGTRAP (code TRAP_PERF) at each hit is the same watch.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#endif

#include "runtime/host/host.h"

u32 host_stack_top() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  int r = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  if (r != 0) return 0;
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(low) + size);
}

#if defined(__linux__)
static int watch_fd = -1;

bool host_set_debug_registers(u32 dr0, u32 dr7, u32* error, const char** call) {
  *call = "perf_event_open";
  *error = 0;
  if (watch_fd >= 0) {
    close(watch_fd);
    watch_fd = -1;
  }
  if ((dr7 & 3) == 0) return true;  // breakpoint 0 not enabled: no watch
  // Breakpoint 0's kind (bits 16-17) and length (bits 18-19) in the x86 layout.
  static const u32 kinds[4] = {HW_BREAKPOINT_X, HW_BREAKPOINT_W, 0, HW_BREAKPOINT_RW};
  static const u32 lengths[4] = {HW_BREAKPOINT_LEN_1, HW_BREAKPOINT_LEN_2, HW_BREAKPOINT_LEN_8, HW_BREAKPOINT_LEN_4};
  u32 kind = kinds[(dr7 >> 16) & 3];
  if (kind == 0) {
    *error = EINVAL;
    return false;
  }
  perf_event_attr attr;
  std::memset(&attr, 0, sizeof attr);
  attr.type = PERF_TYPE_BREAKPOINT;
  attr.size = sizeof attr;
  attr.bp_type = kind;
  attr.bp_addr = dr0;
  attr.bp_len = kind == HW_BREAKPOINT_X ? sizeof(long) : lengths[(dr7 >> 18) & 3];
  attr.sample_period = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  attr.sigtrap = 1;
  attr.remove_on_exec = 1;
  long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC);
  if (fd < 0) {
    *error = static_cast<u32>(errno);
    return false;
  }
  watch_fd = static_cast<int>(fd);
  return true;
}
#else
bool host_set_debug_registers(u32, u32, u32* error, const char** call) {
  *call = "perf_event_open";
  *error = ENOSYS;
  return false;
}
#endif
