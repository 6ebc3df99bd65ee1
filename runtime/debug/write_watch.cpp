/*
 * Arms the hardware write watch at start-up when ZEPT_WATCH has a value, reaching the debug
 * registers only through the setter it is handed.
 */
#include "runtime/debug/write_watch.h"

#include <cstdlib>

#include "runtime/core/env.h"
#include "runtime/crash/crash_handler.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/host_startup.h"

bool write_watch_arm(const char* text, DebugRegisterSetter set) {
  // A 4-byte watch needs an aligned address, so the low two bits are dropped: 80012346 watches
  // 80012344.
  const u32 address = static_cast<u32>(std::strtoul(text, nullptr, 16)) & ~3u;
  u32 error = 0;
  const char* call = "SetThreadContext";
  // Stored before the watch goes live, so even an immediate hit finds it set; failure returns it
  // to 0.
  watch_address = address;
  if (!set(address, WATCH_CONTROL, &error, &call)) {
    watch_address = 0;
    log_line("ZEPT_WATCH: %s failed (%lu)", call, static_cast<unsigned long>(error));
    return false;
  }
  log_line("watching writes to %08lx", static_cast<unsigned long>(address));
  return true;
}

static void arm_from_environment() {
  if (const char* text = env_value("ZEPT_WATCH")) write_watch_arm(text, host_set_debug_registers);
}
ZEPT_FILL_HOOK(startup_arm_write_watch, arm_from_environment);
