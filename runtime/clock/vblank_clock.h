// The 60 Hz vertical-blank clock: time advances only when the game waits. Every waiting call
// (VSync, Pause, TestEvent, GetODE, the CD waits, film playback) pumps it; the pump runs each
// tick that is due by a schedule kept on the host's monotonic counter.
#pragma once

#include "runtime/core/types.h"

int vblank_pump();   // runs the due ticks (at most four); returns how many ran
void vblank_tick();  // one tick: the fixed list of per-blank work
u32 vblank_count();  // vblank_counter

// Waits for the next tick (VSync(0)): sleeps in whole milliseconds until it is due, except
// under ZEPT_DETERMINISTIC (virtual time) and ZEPT_FAST (no waiting at all).
void vblank_wait_one();

struct VblankClock {
  s64 frequency;        // counts per second; 0 until the clock is set up
  s64 deadline;         // counter value at which the next tick is due
  s64 virtual_counter;  // the deterministic clock's counter, from 0
  bool deterministic;   // ZEPT_DETERMINISTIC
  bool fast;            // ZEPT_FAST
};
extern VblankClock vblank_clock;

// Sets the clock up from the environment when it is not set up yet (first pump or wait).
void vblank_clock_init();
// Forgets the set-up, so the next use reads the environment again (tests).
void vblank_clock_reset();

// The game's vertical-blank callback (a PS1 address or a native function; 0 when none) and
// whether it is running now: a tick inside it does not call it again.
extern u32 vblank_callback;
extern bool vblank_callback_running;
