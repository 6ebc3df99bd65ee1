#include "runtime/clock/vsync.h"

#include "runtime/bind/psx_bind.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

// n < 0: the blank count without waiting; 1: one pump; 0: the next blank; n >= 2: n blanks.
s32 VSync(s32 mode) {
  if (mode < 0) {
    vblank_pump();
    return static_cast<s32>(vblank_counter);
  }
  if (mode == 1) {
    vblank_pump();
    return 0;
  }
  s32 waits = mode == 0 ? 1 : mode;
  for (s32 i = 0; i < waits; ++i) vblank_wait_one();
  return 0;
}
PSX_HLE(0x8008eebc, "VSync", VSync);

s32 VSyncCallback(u32 callback) {
  vblank_callback = callback;
  if (env_present("ZEPT_TRACE_CULL")) log_line("VSyncCallback(%08x) registered at f%u", callback, frame_number);
  return 0;
}
PSX_HLE(0x80096c14, "VSyncCallback", VSyncCallback);

s32 ResetCallback() {
  vblank_callback = 0;
  return 0;
}
PSX_HLE(0x80096b84, "ResetCallback", ResetCallback);

s32 InterruptCallback() { return 0; }
PSX_HLE(0x80096bb4, "InterruptCallback", InterruptCallback);

s32 DMACallback() { return 0; }
PSX_HLE(0x80096be4, "DMACallback", DMACallback);

u32 SetIntrMask(u32 mask) { return mask; }
PSX_HLE(0x80096c58, "SetIntrMask", SetIntrMask);

// The game's own Pause: it spins on VblankCount, which only the game's vertical-blank callback
// advances, so natively it would never return. The host's Pause below runs instead; this body
// stays reachable through c_implementation_of.
static void game_Pause(s32 blanks) {
  volatile u32& count = VblankCount;
  u32 start = count;
  while (count - start < static_cast<u32>(blanks)) {
  }
}
PSX_C(0x800478f4, "Pause(int)", game_Pause);

// The game's Pause spins on VblankCount, which only its vertical-blank callback advances. With
// no callback (none registered, or reset while waiting), or from inside the callback (whose
// nested ticks do not call it again), the count can never move: say so once and return instead
// of hanging.
static bool reported_no_callback = false, reported_inside_callback = false;

static bool pause_cannot_end(s32 blanks) {
  if (vblank_callback == 0) {
    if (!reported_no_callback) log_line("clock: Pause(%d) with no vertical-blank callback; returning at once", blanks);
    reported_no_callback = true;
    return true;
  }
  if (vblank_callback_running) {
    if (!reported_inside_callback)
      log_line("clock: Pause(%d) inside the vertical-blank callback; returning at once", blanks);
    reported_inside_callback = true;
    return true;
  }
  return false;
}

void pause_reports_forget() { reported_no_callback = reported_inside_callback = false; }

void Pause(s32 blanks) {
  volatile u32& count = VblankCount;
  u32 start = count;
  while (count - start < static_cast<u32>(blanks)) {
    if (pause_cannot_end(blanks)) return;
    vblank_pump();
  }
}
PSX_OVERRIDE(0x800478f4, "Pause(int)", Pause);
