// The flash-and-fade state: starting, stepping and drawing it.
#include "game/engine/flash/flash.h"

#include "game/engine/display/display.h"
#include "runtime/core/mips_arith.h"

namespace {

constexpr u32 kDrawModeAdd = 0xE1000620;  // semi-transparency 1 (add), dithering, display area

}  // namespace

void Flash_Reset() {
  FlashFrames = 0;
  FadeFrames = 0;
  FadeActive = 0;
  FlashPriority = 0;
}

void Flash_Screen(u8 r, u8 g, u8 b, int frames, u8 priority, int ot_entry) {
  // A negative count would run for 2^31 steps: ignored like 0.
  if (priority < FlashPriority || frames <= 0) return;
  const u8 colour[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    FlashLevel[i] = colour[i] << 16;
    FlashStep[i] = FlashLevel[i] / frames;
  }
  FlashFrames = frames;
  FlashPriority = priority;
  FlashOTEntry = ot_entry;
}

void Flash_Fade(int frames, int ot_entry) {
  FadeActive = 1;
  FadeFrames = frames;
  FlashPriority = 255;
  FlashLevel[0] = FlashLevel[1] = FlashLevel[2] = 0;
  FlashOTEntry = ot_entry;
  // A fade of 0 frames is finished at once (the step is never used).
  FlashStep[0] = mips_div(0xFF0000, frames);
}

int Flash_FadeFinished() { return FadeFrames == 0 ? 1 : 0; }

void Flash_Update() {
  if (FadeActive) {
    if (FadeFrames <= 0) {
      FadeFrames = 0;
      return;
    }
    if (--FadeFrames == 0)
      FlashLevel[0] = FlashLevel[1] = FlashLevel[2] = 0xFF0000;
    else
      for (s32& level : FlashLevel) level = mips_add(level, FlashStep[0]);
    return;
  }
  if (FlashFrames == 0) return;
  if (--FlashFrames == 0)
    FlashPriority = 0;
  else
    for (int i = 0; i < 3; ++i) FlashLevel[i] = mips_sub(FlashLevel[i], FlashStep[i]);
}

void Flash_Display() {
  if (FlashFrames == 0) return;
  add_screen_tint(static_cast<u32>(FlashOTEntry), static_cast<u8>(FlashLevel[0] >> 16),
                  static_cast<u8>(FlashLevel[1] >> 16), static_cast<u8>(FlashLevel[2] >> 16), kDrawModeAdd);
}
