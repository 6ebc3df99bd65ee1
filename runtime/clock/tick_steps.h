// The work of each vertical-blank tick that belongs to other modules. The tick calls these in
// its fixed order; each module fills its own step with ZEPT_FILL_HOOK.
#pragma once

#include "runtime/core/hook.h"

ZEPT_HOOK(void, tick_pads);             // controller records, once polling has started
ZEPT_HOOK(void, tick_cd_stream);        // the CD stream pump
ZEPT_HOOK(void, tick_audio);            // the mixer's share of the tick under ZEPT_DETERMINISTIC
ZEPT_HOOK(void, tick_draw_done);        // a draw-done callback left pending by DrawOTag
ZEPT_HOOK(void, tick_present);          // present the latest picture (video_present)
ZEPT_HOOK(void, tick_report_counters);  // ZEPT_COUNT call counters: report and reset
ZEPT_HOOK(void, tick_poll_events);      // window and input events
ZEPT_HOOK(void, tick_debug_aids);       // ZEPT_FRAMES, ZEPT_SHOT, ZEPT_POKE
