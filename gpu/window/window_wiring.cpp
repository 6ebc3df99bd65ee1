// Where start-up and the vertical-blank tick reach the window.
#include "gpu/window/window.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/startup/host_startup.h"

ZEPT_FILL_HOOK(startup_open_window, video_open_window);
ZEPT_FILL_HOOK(tick_present, video_present);
