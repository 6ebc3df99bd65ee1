// Playing numbered sounds: the entry's level and note, voices taken for its tones, and the
// voices set up to start at the next vertical blank.
#include "game/engine/sound/sound.h"
#include "game/engine/sound/spatial.h"
#include "game/engine/utils/utils.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"

// The replay's sound queue, at its address: a sound played is also recorded for playback.
PSX_FN_ABOVE(0x80068e8c, Video_SFXPlay, void(s32, s32, s32));

namespace {

constexpr s32 SOUND_NONE = 0xFFFF;
constexpr s32 VOLUME_MAX = 0x4000;
constexpr s32 VOICE_VOLUME_MAX = 0x3FFF;
constexpr s32 DEFAULT_NOTE = 60;

ReportedSites<16> refused_sounds;

void report_refused(s32 sound, const char* why) {
  if (refused_sounds.contains(static_cast<u32>(sound)) || !refused_sounds.add(static_cast<u32>(sound))) return;
  log_line("sound: sound %d is not played: %s", sound, why);
}

// The entry of a sound number, or null for the numbers that play nothing.
const SSfxEntry* entry_of(s32 sound) {
  if (sound < 0 || sound == SOUND_NONE) return nullptr;
  if (sound >= static_cast<s32>(SFX_SOUNDS)) {
    report_refused(sound, "past the sound table");
    return nullptr;
  }
  return &SfxTable[sound];
}

struct Level {
  s32 base;  // percent
  s32 note;
};
Level level_of(const SSfxEntry& e) {
  const Level l = e.word1 < 0x10000 ? Level{static_cast<s32>(e.word1), DEFAULT_NOTE}
                                    : Level{static_cast<s32>(e.word1 & 0xFFFF), static_cast<s32>(e.word1 >> 16)};
  SfxLastBaseVolume = l.base;
  return l;
}

// (e x volume x 4) >> 16, the products wrapping at 32 bits.
s32 scaled(s32 e, s32 volume) { return mips_mul(mips_mul(e, volume), 4) >> 16; }

s32 clamp_voice_volume(s32 v) {
  const s32 s = static_cast<s16>(v);
  return s < -VOICE_VOLUME_MAX ? -VOICE_VOLUME_MAX : s > VOICE_VOLUME_MAX ? VOICE_VOLUME_MAX : s;
}

// The bank header a play reads, or null when the entry names what the bank does not hold.
const VabHeader* bank_for(u32 word0) {
  const u32 header = SfxBankHeader[(word0 & SFX_LEVEL_BANK) ? 1 : 0];
  if (header == 0) return nullptr;
  const VabHeader* h = psx_ptr<const VabHeader>(header);
  if (sfx_program(word0) >= h->programs) return nullptr;
  for (u32 t = 0; t < VAB_TONES_PER_PROGRAM; ++t)
    if ((word0 & (1u << t)) && vab_tone(h, sfx_program(word0), t)->sample >= VAB_SIZE_ENTRIES) return nullptr;
  return h;
}

}  // namespace

s32 allocateVoice() {
  for (u32 v = 0; v < SFX_VOICES; ++v)
    if (SfxFree & (1u << v)) return static_cast<s32>(v);
  return -1;
}
PSX_C(0x8004bef4, "allocateVoice", allocateVoice);

u32 playSFX(u32 word0, s32 note, s32 left, s32 right, s32 variation) {
  if (variation != 0) Redbook_Rnd(2 * variation);  // drawn, and applied to nothing
  const VabHeader* h = bank_for(word0);
  if (!h) return 0;
  // A voice for each tone, lowest first; each is taken at once, so the tones get voices of
  // their own, and they go back when one cannot be had.
  u32 voices = 0;
  s32 voice_of_tone[VAB_TONES_PER_PROGRAM];
  for (u32 t = 0; t < VAB_TONES_PER_PROGRAM; ++t) {
    if (!(word0 & (1u << t))) continue;
    const s32 v = at::allocateVoice();
    if (v < 0 || v >= static_cast<s32>(SFX_VOICES)) {
      SfxFree |= voices;
      return 0;
    }
    voice_of_tone[t] = v;
    voices |= 1u << v;
    SfxFree &= ~(1u << v);
  }
  const u32 program = sfx_program(word0);
  const u16* sizes = vab_sample_sizes(h);
  for (u32 t = 0; t < VAB_TONES_PER_PROGRAM; ++t) {
    if (!(word0 & (1u << t))) continue;
    const s32 v = voice_of_tone[t];
    const VabTone* tone = vab_tone(h, program, t);
    SpuVoiceAttr attr{};
    attr.voice = 1u << v;
    attr.mask = 0x60093;  // volumes, pitch, start address, ADSR1 and ADSR2
    attr.volume_left = static_cast<s16>(clamp_voice_volume(left));
    attr.volume_right = static_cast<s16>(clamp_voice_volume(right));
    attr.pitch = at::SsPitchFromNote(static_cast<s16>(note), 0, tone->centre_note, tone->fine_tune);
    SfxVoicePitch[v] = attr.pitch;
    u32 offset = 0;
    for (u32 s = 0; s < tone->sample; ++s) offset += sizes[s];
    attr.start_address = h->size + 8 * offset;
    attr.adsr1 = tone->adsr1;
    attr.adsr2 = tone->adsr2;
    at::SpuNSetVoiceAttr(v, &attr);
  }
  if (word0 & SFX_HELD) SfxHeld |= voices;
  SfxStarted |= voices;
  SfxPlaying |= voices;
  SfxKeyOn |= voices;
  SfxKeyOff &= ~voices;
  return voices;
}
PSX_C(0x8004bb74, "playSFX", playSFX);

u32 SFX_PlayX(s32 sound, s32 volume, s32 variation) {
  const SSfxEntry* e = entry_of(sound);
  if (!e) return 0;
  const Level l = level_of(*e);
  const s32 effect = l.base * GSfxVolume / 100;
  const s32 v = static_cast<s16>(volume < VOLUME_MAX ? volume : VOLUME_MAX);
  if (!(e->word0 & SFX_HELD)) above::Video_SFXPlay(sound, v, variation);
  const s32 level = scaled(effect, v);
  return at::playSFX(e->word0, l.note, level, level, variation);
}
PSX_C(0x8004b250, "SFX_PlayX", SFX_PlayX);

u32 SFX_PlayLR(s32 sound, s32 left, s32 right, s32 variation) {
  const SSfxEntry* e = entry_of(sound);
  if (!e) return 0;
  const Level l = level_of(*e);
  const s32 effect = l.base * GSfxVolume / 100;
  const s32 lv = left < VOLUME_MAX ? left : VOLUME_MAX, rv = right < VOLUME_MAX ? right : VOLUME_MAX;
  return at::playSFX(e->word0, l.note, scaled(effect, lv), scaled(effect, rv), variation);
}
PSX_C(0x8004b364, "SFX_PlayLR", SFX_PlayLR);

u32 SFX_PlayPos(s32 sound, const CVector* position, s32 variation) {
  const SSfxEntry* e = entry_of(sound);
  if (!e) return 0;
  const Level l = level_of(*e);
  const SpatialVolumes s = spatial_volumes(position);
  return at::playSFX(e->word0, l.note, static_cast<s16>(l.base * s.left / 100), static_cast<s16>(l.base * s.right / 100),
                     variation);
}
PSX_C(0x8004b464, "SFX_PlayPos", SFX_PlayPos);
