// Where start-up, the vertical-blank tick, input and the debug aids reach the window.
#include "gpu/window/bmp_dump.h"
#include "gpu/window/window.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/debug/frame_aids.h"
#include "runtime/input/input.h"
#include "runtime/startup/host_startup.h"

ZEPT_FILL_HOOK(startup_open_window, video_open_window);
ZEPT_FILL_HOOK(tick_present, video_present);
ZEPT_FILL_HOOK(input_window_event, video_handle_event);
ZEPT_FILL_HOOK(debug_dump_display, video_dump_display);
ZEPT_FILL_HOOK(debug_dump_vram, video_dump_vram);
