/*
 * Turns elapsed time into vertical-blank ticks. vblank_pump compares the clock with the shared
 * deadline, moves the deadline on by one sixtieth of a second and runs vblank_tick, which calls
 * the hooks filled by other modules with the game's callback in between. vblank_wait_one goes
 * through the pump, except in fast mode, where it ticks directly. The first pump or wait sets the
 * clock up.
 */
#include "runtime/clock/vblank_clock.h"

#include "runtime/bind/psx_call.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"

ZEPT_HOOK_DEFINE(tick_pads, pad_tick);
ZEPT_HOOK_DEFINE(tick_cd_stream, cd_stream_pump);
ZEPT_HOOK_DEFINE(tick_audio, audio_tick);
ZEPT_HOOK_DEFINE(tick_draw_done, libgpu_run_drawsync_callback);
ZEPT_HOOK_DEFINE(tick_present, video_present);
ZEPT_HOOK_DEFINE(tick_report_counters, report_this_tick);
ZEPT_HOOK_DEFINE(tick_poll_events, input_pump_events);
ZEPT_HOOK_DEFINE(tick_debug_aids, frame_debug_aids);

VblankClock vblank_clock = {0, 0, 0, false, false};
u32 vblank_callback = 0;
bool vblank_callback_running = false;

namespace {

constexpr s64 kDeterministicFrequency = 1000000;  // the virtual clock counts microseconds
constexpr s64 kDeterministicStep = 1000;          // each pump advances it by one millisecond
constexpr int kMaxTicksPerPump = 4;

// The watchdog thread reads the counters while the main thread advances them: one aligned
// 32-bit store each, published with release order.
void advance(volatile u32& counter) { __atomic_store_n(&counter, counter + 1, __ATOMIC_RELEASE); }

s64 clock_now() {
  if (vblank_clock.deterministic) {
    // Reading the virtual clock also advances it. The period is 1000000 / 60 = 16666, so after a
    // tick at 1000 the next deadline is 16666 and the pump that reads 17000 runs it.
    vblank_clock.virtual_counter += kDeterministicStep;
    return vblank_clock.virtual_counter;
  }
  return host_counter();
}

}  // namespace

void vblank_clock_init() {
  // The frequency doubles as the set-up mark, so later calls keep the running deadline.
  if (vblank_clock.frequency != 0) return;
  vblank_clock.deterministic = env_number_on("ZEPT_DETERMINISTIC");
  if (vblank_clock.deterministic) {
    vblank_clock.frequency = kDeterministicFrequency;
    vblank_clock.deadline = vblank_clock.virtual_counter;
  } else {
    vblank_clock.frequency = host_counter_frequency();
    vblank_clock.deadline = host_counter();
  }
  vblank_clock.fast = env_number_on("ZEPT_FAST");
}

void vblank_clock_reset() { vblank_clock = {0, 0, 0, false, false}; }

void vblank_tick() {
  // Counted before the steps, so the hooks and the callback see the new blank; frame_number
  // follows only after the picture is presented.
  advance(vblank_counter);
  zept_call(tick_pads);
  zept_call(tick_cd_stream);
  zept_call(tick_audio);
  zept_call(tick_draw_done);
  if (vblank_callback != 0 && !vblank_callback_running) {
    vblank_callback_running = true;
    psx_callee<void()>(vblank_callback)();
    vblank_callback_running = false;
  }
  zept_call(tick_present);
  zept_call(tick_report_counters);
  advance(frame_number);
  zept_call(tick_poll_events);
  zept_call(tick_debug_aids);
  if (quit_requested) host_exit(0);
}

int vblank_pump() {
  vblank_clock_init();
  s64 now = clock_now();
  s64 period = vblank_clock.frequency / 60;
  int ran = 0;
  while (ran < kMaxTicksPerPump && now >= vblank_clock.deadline) {
    // Moved before the tick runs: a callback that waits pumps the clock again, and would otherwise
    // find this same tick still due.
    vblank_clock.deadline += period;
    ++ran;
    vblank_tick();
  }
  // More than a quarter of a second behind (a long load, a stopped debugger): drop the missed
  // ticks rather than run them in a burst.
  if (now - vblank_clock.deadline > vblank_clock.frequency / 4) vblank_clock.deadline = now;
  return ran;
}

u32 vblank_count() { return vblank_counter; }

void vblank_wait_one() {
  vblank_clock_init();
  u32 before = vblank_counter;
  if (vblank_clock.deterministic) {
    // Jumps to the deadline; the pump's own step then carries the clock past it. From a deadline
    // of 16666 the pump reads 17666 and runs one tick.
    vblank_clock.virtual_counter = vblank_clock.deadline;
    vblank_pump();
    return;
  }
  if (vblank_clock.fast) {
    // Restarts the schedule from now, so a later pump does not count the skipped waits as arrears.
    vblank_clock.deadline = host_counter();
    vblank_tick();
    return;
  }
  while (vblank_counter == before) {
    s64 now = host_counter();
    if (now < vblank_clock.deadline) {
      s64 ms = (vblank_clock.deadline - now) * 1000 / vblank_clock.frequency;
      // Sleeps one millisecond less than remains, since a sleep can overrun: 10 ms left sleeps 9,
      // and the loop spins through the rest.
      if (ms >= 2) host_sleep(static_cast<u32>(ms - 1));
    }
    vblank_pump();
  }
}
