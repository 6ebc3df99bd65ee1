// The game's vertical-blank callback and its per-blank extras: the full-screen strobe of the
// loading screens and the reverb depth's restore.
#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "gpu/libgpu/libgpu.h"

void MyVSync() {
  VblankCount = VblankCount + 1;
  at::Db_Vblank();
  at::SFX_ProcessingPerFrame();
  if (!GamePaused && !InMenu) GameClock = GameClock + 1;
  if (VblankExtrasOn) Utils_VblankProcessing();
}

namespace {

// Drawn at once, outside any ordering table: a subtractive full-screen quad, brown on even
// counts and blue on odd ones.
void draw_strobe(s32 count) {
  const u32 mode[2] = {1u << 24, 0xE1000640u};  // texture page 0, subtract, dither, draw on display
  const u32 colour = (count & 1) ? (8u << 16) : (8u | 8u << 8);
  const u32 quad[6] = {5u << 24, 0x2A000000u | colour, 0, 512, 240u << 16, 512 | 240u << 16};
  at::DrawSync(0);
  at::DrawPrim(mode);
  at::DrawPrim(quad);
  at::DrawSync(0);
}

}  // namespace

void Utils_VblankProcessing() {
  if (StrobeCountdown) {
    StrobeCountdown = StrobeCountdown - 1;
    draw_strobe(StrobeCountdown);
  }
  if (ReverbCountdown) {
    ReverbCountdown = ReverbCountdown - 1;
    if (ReverbCountdown == 0) at::SFX_SetReverbDepth(32, 32);
  }
}

void Utils_ClearFrameFlag() { FrameFlag = 0; }
