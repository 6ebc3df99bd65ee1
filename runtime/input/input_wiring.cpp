// Where start-up and the vertical-blank tick reach this module.
#include "runtime/clock/tick_steps.h"
#include "runtime/input/input.h"
#include "runtime/startup/host_startup.h"

ZEPT_FILL_HOOK(startup_init_input, input_init_once);
ZEPT_FILL_HOOK(tick_poll_events, input_pump_events);
