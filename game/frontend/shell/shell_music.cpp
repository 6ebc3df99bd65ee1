// The menu music (one track faded out and the next faded in, at the music volume) and the
// START+SELECT reset that every front-end loop checks once per frame.
#include "game/engine/sound/sound.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "runtime/clock/vsync.h"

namespace {
constexpr s32 kFadeStep = 256, kFullVolume = 0x3fff;
}

void Shell_SetMusicTrack(s32 track) {
  GShellMusicVolume = GPrefMusicLevel * kFullVolume / 12;
  if (track == GShellMusicTrack) return;
  GShellMusicTrack = track;
  GShellMusicPending = 1;
}

void Shell_SetMusic() {
  const s32 sfx_volume = GSfxVolume;
  GSfxVolume = GShellMusicVolume;
  s16& fade = GShellMusicFade;
  if (GShellMusicPending) {
    at::SFX_ModifyVol(GShellMusicVoices, fade, fade);
    if (fade >= 0) {
      fade = s16(fade - kFadeStep);
    } else {
      // Faded out: the next track starts silent and fades in.
      at::SFX_Stop(GShellMusicVoices);
      GShellMusicPending = 0;
      fade = 0;
      if (GShellMusicTrack != -1) GShellMusicVoices = at::SFX_PlayX(GShellMusicTrack, fade, 0);
    }
  } else if (GShellMusicTrack != -1) {
    at::SFX_ModifyVol(GShellMusicVoices, fade, fade);
    fade = s16(fade + kFadeStep > kFullVolume ? kFullVolume : fade + kFadeStep);
  }
  GSfxVolume = sfx_volume;
}

void Shell_StopMusic() {
  Shell_SetMusicTrack(-1);
  if (!GShellMusicPending || GShellMusicFade < 0) return;
  while (GShellMusicFade >= 0) {
    Shell_SetMusic();
    at::VSync(0);
  }
}

void Shell_ResetIdle() {
  GAttractFlag = 0;
  GResetHoldCountdown = RESET_HOLD_FRAMES;
}

void Shell_IdleTimeout() {
  if (GResetHoldCountdown == 0) {
    at::SFX_Stop(GShellMusicVoices);
    GShellMusicFade = 0;
    GAttractFlag = 1;
    return;
  }
  for (SControl& pad : Controls) {
    SButton* b = pad.button;
    if (b[PAD_PAUSE].held && b[PAD_CAMERA].held) {
      --GResetHoldCountdown;
      b[PAD_PAUSE].pressed = 0;
      return;
    }
  }
  GResetHoldCountdown = RESET_HOLD_FRAMES;
}

void Shell_Nop() {}
