// The run state that every subsystem reads: the tick count, the vertical-blank count and the
// quit flag. The vertical-blank clock advances them; the watchdog reads frame_number from its
// own thread without a lock.
#pragma once

#include "runtime/core/types.h"

extern volatile u32 frame_number;    // ticks run so far ("f%u" in trace lines)
extern volatile u32 vblank_counter;  // vertical blanks so far
extern volatile int quit_requested;  // a quit was asked for (window closed, QUIT entry)
