// The watchdog: reports a main thread that stops presenting frames, with its registers and
// backtrace, after 5, 10 and 15 seconds of the stall.
#pragma once

#include "runtime/host/host.h"

// Starts the watchdog thread watching `main_thread`.
bool watchdog_start(HostThread main_thread);
