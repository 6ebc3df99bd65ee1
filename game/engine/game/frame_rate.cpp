// The frame-time scale every moving thing multiplies its steps by, measured over the last three
// frames in 60 Hz ticks, with the optional frame-rate read-out; the frame's primitive limit.
#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/text/text.h"
#include "runtime/bind/psx_bind.h"

namespace {

constexpr s32 kMaxTicks = 15;  // a stall moves things at most 2.5 frames' worth

s32 duration_sum() { return FrameDurations[0] + FrameDurations[1] + FrameDurations[2]; }

void show_fps(s32 sum) {
  // The game clock stands still while a menu is open: no read-out for a frame without time.
  if (sum == 0) return;
  const s32 fps = 180 / sum;
  FpsPulse = (FpsPulse + 10) % 128;
  static char text[16];
  std::snprintf(text, sizeof text, " %d FPS", fps);
  if (InMenu) return;
  u8 r = 50, g = 100, b = 50;
  if (fps <= 24) {
    r = fps >= 22 ? 100 : static_cast<u8>(FpsPulse + 50);
    g = fps >= 22 ? 100 : 50;
  }
  Font_String(u16(450), u16(210), text, r, g, b, u8(0));
  Font_Display();
}

}  // namespace

void Game_UpdateFrameRate() {
  if (GamePaused) {
    LastFrameClock = GameClock;
  } else {
    s32 slot = FrameDurationIndex;
    if (slot < 0 || slot > 2) slot = 0;
    FrameDurations[slot] = GameClock - LastFrameClock;
    FrameDurationIndex = (slot + 1) % 3;
    LastFrameClock = GameClock;
    const s32 sum = duration_sum();
    FrameScale = (sum < kMaxTicks ? sum : kMaxTicks) * 256 / (SlowMotion ? 24 : 6);
    GameTime += 2 * FrameScale;
    GameTimeTicks = GameTime >> 8;
    FrameScaleSquared = (FrameScale * FrameScale) >> 8;
  }
  if (ShowFPS) show_fps(duration_sum());
}
PSX_C(0x80025440, "Game_UpdateFrameRate(void)", Game_UpdateFrameRate);

void Game_ResetFrameTimes() {
  FrameDurations[0] = FrameDurations[1] = FrameDurations[2] = 2;
  LastFrameClock = GameClock - 2;
}
PSX_C(0x80025400, "Game_ResetFrameTimes(void)", Game_ResetFrameTimes);

void Game_SetPolyBufferLimit() {
  PrimLimit = (CurDispBuf->prim_start + static_cast<u32>(level_prim_allowance()) + DB_PRIM_BASE - DB_PRIM_SPARE) |
              0x80000000u;
}
PSX_C(0x80024258, "Game_SetPolyBufferLimit(void)", Game_SetPolyBufferLimit);

void Game_FrameHook() {}
PSX_C(0x800242cc, "Game_FrameHook(void)", Game_FrameHook);

void ResetMainDemoTimer() {}
PSX_C(0x800241d4, "ResetMainDemoTimer(void)", ResetMainDemoTimer);
