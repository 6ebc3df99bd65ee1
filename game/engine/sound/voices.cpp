// The voices of played sounds: stopping them by handle, their volumes, positions and pitch,
// pausing, and the per-vertical-blank key-ons, key-offs and freeing of silent voices.
#include <algorithm>

#include "game/engine/sound/sound.h"
#include "game/engine/sound/spatial.h"
#include "media/cd/cd_library.h"

namespace {

constexpr s32 VOICE_VOLUME_MAX = 0x3FFF;
constexpr s32 PAUSED_PITCH = 1000;

template <class Fn>
void for_each_voice(u32 handle, Fn fn) {
  for (u32 v = 0; v < SFX_VOICES; ++v)
    if (handle & (1u << v)) fn(static_cast<s32>(v));
}

// A voice's two volumes (and, with a pitch, its pitch too).
void set_volumes(s32 voice, s32 left, s32 right, const u16* pitch = nullptr) {
  // The mask names the fields the library applies, so the zeroed rest of the record leaves the
  // voice's other settings alone.
  SpuVoiceAttr attr{};
  attr.voice = 1u << voice;
  attr.mask = pitch ? 0x13 : 0x3;
  attr.volume_left = static_cast<s16>(left);
  attr.volume_right = static_cast<s16>(right);
  if (pitch) attr.pitch = *pitch;
  at::SpuNSetVoiceAttr(voice, &attr);
}

void set_pitch(s32 voice, u16 pitch) {
  SpuVoiceAttr attr{};
  attr.voice = 1u << voice;
  attr.mask = 0x10;
  attr.pitch = pitch;
  at::SpuNSetVoiceAttr(voice, &attr);
}

}  // namespace

// Only masks change here: SFX_ProcessingPerFrame sends the key-off. Dropping the key-on bit
// cancels a start still queued for the same blank. The voice becomes free only once its envelope
// reads 0.
void SFX_Stop(u32 handle) {
  SfxStarted &= ~handle;
  SfxHeld &= ~handle;
  SfxPlaying &= ~handle;
  SfxKeyOn &= ~handle;
  SfxKeyOff |= handle;
}
PSX_C(0x8004b9ec, "SFX_Stop", SFX_Stop);

void SFX_ModifyVol(u32 handle, s32 left, s32 right) {
  if (handle == 0) return;
  // Capping before the multiplication keeps a large level's product within 32 bits. A level of
  // 0x3FFF at effect volume 8190 gives 16383 * 8190 >> 14 = 8189.
  const s32 l = std::clamp((left < VOICE_VOLUME_MAX ? left : VOICE_VOLUME_MAX) * GSfxVolume >> 14, -VOICE_VOLUME_MAX,
                           VOICE_VOLUME_MAX);
  const s32 r = std::clamp((right < VOICE_VOLUME_MAX ? right : VOICE_VOLUME_MAX) * GSfxVolume >> 14, -VOICE_VOLUME_MAX,
                           VOICE_VOLUME_MAX);
  for_each_voice(handle, [&](s32 v) { set_volumes(v, l, r); });
}
PSX_C(0x8004b7cc, "SFX_ModifyVol", SFX_ModifyVol);

void SFX_ModifyPos(u32 handle, const CVector* position, s32 shift) {
  if (handle == 0) return;
  const SpatialVolumes s = spatial_volumes(position);
  // Only the left level can be negative, for a sound behind the listener, so only it needs the
  // lower bound.
  const s32 l = std::clamp(s.left, -VOICE_VOLUME_MAX, VOICE_VOLUME_MAX);
  const s32 r = s.right < VOICE_VOLUME_MAX ? s.right : VOICE_VOLUME_MAX;
  for_each_voice(handle, [&](s32 v) {
    if (shift == 0) {
      set_volumes(v, l, r);
      return;
    }
    // A shift lowers the pitch by its share, or raises it by at most a half.
    const s32 p = SfxVoicePitch[v];
    // The base is the pitch stored by playSFX, not the current one, so repeated calls do not add
    // up. With p 4096 and shift 2048, d is 1024 and the pitch becomes 3072.
    const s32 d = p * shift / 8192;
    const u16 pitch = static_cast<u16>(d < 0 && -d > p + p / 2 ? p + p / 2 : p - d);
    set_volumes(v, l, r, &pitch);
  });
}
PSX_C(0x8004b65c, "SFX_ModifyPos", SFX_ModifyPos);

// Dropped while paused: the voices must stay at pitch 0, and SFX_Unpause writes the saved pitches
// back anyway.
void SFX_SetVoicePitch(u32 handle, s32 pitch) {
  if (SfxPaused || handle == 0) return;
  for_each_voice(handle, [&](s32 v) { set_pitch(v, static_cast<u16>(pitch)); });
}
PSX_C(0x8004b5d0, "SFX_SetVoicePitch", SFX_SetVoicePitch);

s32 SFX_GetVoicePitch(u32 handle) {
  if (SfxPaused || handle == 0) return PAUSED_PITCH;
  SpuVoiceAttr attr{};
  attr.voice = handle;
  at::SpuGetVoiceAttr(&attr);
  return attr.pitch;
}
PSX_C(0x8004b590, "SFX_GetVoicePitch", SFX_GetVoicePitch);

void SFX_Pause() {
  // A second pass would save the zero pitches over the real ones, and SFX_Unpause could not bring
  // them back.
  if (SfxPaused) return;
  SfxPaused = 1;
  for (u32 v = 0; v < SFX_VOICES; ++v) {
    at::SpuGetVoicePitch(static_cast<s32>(v), &SfxSavedPitch[v]);
    set_pitch(static_cast<s32>(v), 0);
  }
  at::CdControlF(CdlMute, nullptr);
}
PSX_C(0x8004b8f4, "SFX_Pause", SFX_Pause);

void SFX_Unpause() {
  if (!SfxPaused) return;
  SfxPaused = 0;
  for (u32 v = 0; v < SFX_VOICES; ++v) set_pitch(static_cast<s32>(v), SfxSavedPitch[v]);
  at::CdControlF(CdlDemute, nullptr);
}
PSX_C(0x8004b974, "SFX_Unpause", SFX_Unpause);

// Drops the flag alone: pitches stay at 0 and the CD stays muted, and a later SFX_Unpause returns
// at once.
void SFX_ClearPause() { SfxPaused = 0; }
PSX_C(0x8004b8e8, "SFX_ClearPause", SFX_ClearPause);

// Keys off at once instead of queuing, and declares every voice free without reading envelopes.
void SFX_ResetVoices() {
  at::SpuSetKey(0, SFX_ALL_VOICES);
  SfxStarted = SfxKeyOn = SfxKeyOff = SfxPlaying = SfxSilentOnce = SfxHeld = 0;
  SfxFree = SFX_ALL_VOICES;
  SfxReverbPending = 0;
}
PSX_C(0x8004ba34, "SFX_ResetVoices", SFX_ResetVoices);

void SFX_ProcessingPerFrame() {
  SfxFree = 0;
  if (SfxKeyOn) at::SpuSetKey(1, SfxKeyOn);
  SfxKeyOn = 0;
  if (SfxKeyOff) at::SpuSetKey(0, SfxKeyOff);
  SfxKeyOff = 0;
  if (SfxReverbPending) {
    at::SpuSetReverbVoice(8, SfxReverbMask);
    SfxReverbPending = 0;
  }
  // A playing voice found silent twice stops playing; a silent voice that is not playing is free.
  for (u32 v = 0; v < SFX_VOICES; ++v) {
    const u32 bit = 1u << v;
    // A voice just keyed on may still read 0, so it sits out one scan. Held voices are passed over
    // until SFX_Stop clears their bit.
    if ((SfxStarted | SfxHeld) & bit) continue;
    s16 envelope = 0;
    at::SpuGetVoiceEnvelope(static_cast<s32>(v), &envelope);
    if (SfxPlaying & bit) {
      if (envelope != 0) continue;
      // This bit outlasts the sound, so on later sounds of the voice one silent reading is enough.
      if (SfxSilentOnce & bit)
        SfxPlaying &= ~bit;
      else
        SfxSilentOnce |= bit;
    } else if (envelope == 0) {
      // Reached at the earliest one call after the playing bit went.
      SfxFree |= bit;
    }
  }
  SfxStarted = 0;
}
PSX_C(0x8004bf30, "SFX_ProcessingPerFrame", SFX_ProcessingPerFrame);
