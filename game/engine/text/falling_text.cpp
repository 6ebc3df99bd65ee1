// The falling-text effect: 32 random delays that let the characters of a text drawn with
// Mess_DrawText drop off the screen one after another, onto a bottom line.
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "runtime/bios/bios_heap.h"

namespace {
constexpr u16 BOTTOM_LINE = 280;
constexpr u16 CLIP_LINE = 240;
}  // namespace

void FallingTextEffect_FallingTextEffect(FallingTextEffect* self) { FallingTextEffect_init(self); }

void FallingTextEffect_init(FallingTextEffect* self) {
  for (s16& d : self->delay) d = static_cast<s16>(Redbook_Rnd(30) + 15);
  self->bottom = BOTTOM_LINE;
  self->clip = CLIP_LINE;
}

void FallingTextEffect_Update(FallingTextEffect* self) {
  for (s16& d : self->delay) --d;
}

void FallingTextEffect_Enable(FallingTextEffect* self, bool on) {
  if (!on) {
    CurrentFallingText = 0;
    return;
  }
  Mess_SetScale(self->scale);
  Mess_SetRGB(255, 48, 48, 0);
  CurrentFallingText = psx_addr(self);
}

void FallingTextEffect_SetScale(FallingTextEffect* self, u16 scale) { self->scale = scale; }
void FallingTextEffect_SetClipY(FallingTextEffect* self, u16 clip) { self->clip = clip; }
s32 FallingTextEffect_CharsFalling(FallingTextEffect* self) { return self->falling; }

void FallingTextEffect_Destroy(FallingTextEffect* self, s32 flags) {
  if (CurrentFallingText == psx_addr(self)) CurrentFallingText = 0;
  if (flags & 1) at::builtin_delete(self);
}
