// CD audio: the permission word and the CD-to-output mix from the music volume, the stream's
// own volume and the listener's distance to the nearest movie screen.
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "media/cd/cd_library.h"
#include "media/playlist/stream_words.h"

void Redbook_XAAllow(s32 flag) { CdAudioAllowed = static_cast<u32>(flag); }
PSX_C(0x80024004, "Redbook_XAAllow", Redbook_XAAllow);

s32 Redbook_ScaleVolume(s32 volume) {
  const s32 p = volume * static_cast<s32>(StreamVolume);
  return p > 0x1fffff ? 0x3fff : p / 128;
}
PSX_C(0x80023fb0, "Redbook_ScaleVolume", Redbook_ScaleVolume);

void Redbook_SetSpatialVolume(const CVector* position) {
  const u32 a = Utils_CalculateSpatialAttenuation(*position, 1024, 0x4000);
  const s32 v = at::Redbook_ScaleVolume(GMusicVolume);
  const s32 base = (v * 192) >> 14;
  auto side = [&](u32 level) {
    const s32 s = static_cast<s32>(level) * v >> 18;
    return (s < 255 ? s : 255) >> 2;
  };
  // The CD's left channel goes to both outputs; its right channel is not heard.
  u8 mix[4] = {static_cast<u8>(base + side(a & 0xfff)), static_cast<u8>(base + side((a >> 16) & 0xfff)), 0, 0};
  at::CdMix(mix);
}
PSX_C(0x80024010, "Redbook_SetSpatialVolume", Redbook_SetSpatialVolume);
