#include "runtime/clock/vblank_clock.h"

#include "runtime/clock/tick_steps.h"
#include "runtime/core/frame_state.h"

ZEPT_HOOK_DEFINE(tick_pads);
ZEPT_HOOK_DEFINE(tick_cd_stream);
ZEPT_HOOK_DEFINE(tick_draw_done);
ZEPT_HOOK_DEFINE(tick_present);
ZEPT_HOOK_DEFINE(tick_report_counters);
ZEPT_HOOK_DEFINE(tick_poll_events);
ZEPT_HOOK_DEFINE(tick_debug_aids);

// Placeholder until the clock is built: one tick per pump, no pacing.
void vblank_tick() {
  vblank_counter = vblank_counter + 1;
  zept_call(tick_pads);
  zept_call(tick_cd_stream);
  zept_call(tick_draw_done);
  zept_call(tick_present);
  zept_call(tick_report_counters);
  frame_number = frame_number + 1;
  zept_call(tick_poll_events);
  zept_call(tick_debug_aids);
}

int vblank_pump() {
  vblank_tick();
  return 1;
}

u32 vblank_count() { return vblank_counter; }
