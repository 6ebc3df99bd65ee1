// watchdog_probe SECONDS: the main thread stalls for SECONDS without presenting a frame.
#include <cstdlib>

#include "runtime/crash/watchdog.h"
#include "runtime/host/host.h"

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 21;
  watchdog_start(host_current_thread());
  host_sleep(static_cast<u32>(seconds) * 1000);
  return 0;
}
