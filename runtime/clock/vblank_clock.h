// The 60 Hz vertical-blank clock: time advances only when the game waits.
#pragma once

#include "runtime/core/types.h"

int vblank_pump();   // runs the due ticks (at most four); returns how many ran
void vblank_tick();  // one tick
u32 vblank_count();
