// The PS1 sound library over the emulated sound processor.
#include <cmath>
#include <cstring>

#include "media/audio/audio.h"
#include "media/audio/audio_lock.h"
#include "media/spu/spu_state.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

// Turns an octave offset into a pitch step with 4096 as unchanged speed: 0 gives 4096, 1 gives
// 8192, and 2 would give 16384 and is held at 16383, the largest 14-bit value. The limit is tested
// on the double, so a huge offset never reaches the integer conversion.
s32 pitch_from_ratio(double octaves) {
  const double p = 4096.0 * std::pow(2.0, octaves);
  return p > 16383.0 ? 16383 : static_cast<s32>(std::lround(p));
}

// Maps the low four bits, 0 to 15, to levels 2048 to 32768 in steps of 2048; higher bits are
// ignored.
s32 sustain_level_of(u32 n) { return static_cast<s32>(((n & 0xF) + 1) * 2048); }

}  // namespace

void _SpuInit() {
  AudioLock lock;
  std::memset(spu.ram, 0, sizeof spu.ram);
  spu_mix_memory_prepare();
  std::memset(spu.voices, 0, sizeof spu.voices);
  // Must follow the memset, which would wipe it. An ADPCM block holds 28 samples, so 28 is one
  // past the last, the same state key_on leaves.
  for (SpuVoice& v : spu.voices) v.index = 28;
  spu.transfer = 0;
  spu.alloc = SPU_ALLOC_START;
  spu.main_left = spu.main_right = 0x7FFF;
  spu_stream_flush_locked();
}
PSX_HLE(0x8009a680, "_SpuInit", _SpuInit);

void SpuStart() {}
PSX_HLE(0x8009a768, "SpuStart", SpuStart);

// Empties the allocator, so addresses given out earlier will be given out again. The caller's
// table is not used.
s32 SpuInitMalloc(s32 count, u8*) {
  AudioLock lock;
  spu.alloc = SPU_ALLOC_START;
  return count;
}
PSX_HLE(0x80093854, "SpuInitMalloc", SpuInitMalloc);

// Hands out sound memory upwards in multiples of 16 bytes: a size of 20 takes 32. Returns -1 and
// takes nothing when the rest is too small.
s32 SpuMalloc(s32 size) {
  AudioLock lock;
  // The sum is 64-bit so that a size of -1, read as 0xFFFFFFFF, rounds to 0x100000000 and is
  // refused; in 32 bits it would wrap to 0 and succeed.
  const u64 rounded = (static_cast<u64>(static_cast<u32>(size)) + 15) & ~u64{15};
  if (spu.alloc + rounded > SPU_RAM_SIZE) return -1;
  const u32 address = spu.alloc;
  spu.alloc += static_cast<u32>(rounded);
  return static_cast<s32>(address);
}
PSX_HLE(0x800949a4, "SpuMalloc", SpuMalloc);

u32 SpuSetTransferStartAddr(u32 address) {
  AudioLock lock;
  spu.transfer = address & (SPU_RAM_SIZE - 1);
  return spu.transfer;
}
PSX_HLE(0x800938b4, "SpuSetTransferStartAddr", SpuSetTransferStartAddr);

// Copies from `source` into sound memory at the transfer address, wrapping at the end of memory.
// The address is left after the last byte, so a following call continues there. The full size is
// returned even when leading bytes were skipped.
u32 SpuRead(const u8* source, u32 size) {
  if (!source) return 0;
  AudioLock lock;
  // Beyond one sound memory's worth only the last bytes can remain, so the copy starts there.
  u32 skip = size > SPU_RAM_SIZE ? size - SPU_RAM_SIZE : 0;
  // The skip moves the target as well as the source, so each remaining byte lands where a full
  // copy would have put it.
  u32 at = (spu.transfer + skip) & (SPU_RAM_SIZE - 1);
  const u8* from = source + skip;
  for (u32 left = size - skip; left > 0;) {
    const u32 piece = left < SPU_RAM_SIZE - at ? left : SPU_RAM_SIZE - at;
    std::memcpy(spu.ram + at, from, piece);
    from += piece;
    left -= piece;
    at = (at + piece) & (SPU_RAM_SIZE - 1);
  }
  spu.transfer = at;
  return size;
}
PSX_HLE(0x80093df4, "SpuRead", SpuRead);

// SpuRead has finished its copy by the time it returns, so there is nothing to wait for.
s32 SpuIsTransferCompleted(s32) { return 1; }
PSX_HLE(0x80094d94, "SpuIsTransferCompleted", SpuIsTransferCompleted);

// Changes only the fields whose mask bits are set. The order counts: a note overrides a raw pitch
// given with it, and the single envelope rates override those unpacked from the ADSR words.
void SpuNSetVoiceAttr(s32 voice, const SpuVoiceAttr* a) {
  if (voice < 0 || voice >= SPU_VOICES || !a) return;
  AudioLock lock;
  SpuVoice& v = spu.voices[voice];
  const u32 m = a->mask;
  if (m & SPU_VOICE_VOLL) v.volume_left = a->volume_left;
  if (m & SPU_VOICE_VOLR) v.volume_right = a->volume_right;
  if (m & SPU_VOICE_PITCH) v.pitch = a->pitch & 0x3FFF;
  if (m & SPU_VOICE_SAMPLE_NOTE) v.sample_note = a->sample_note;
  if (m & SPU_VOICE_NOTE) {
    v.note = a->note;
    // Uses the sample note stored just above when both come in one call. Twelve notes above it is
    // one octave, so 8192.
    v.pitch = pitch_from_ratio((v.note - v.sample_note) / 12.0);
  }
  if (m & SPU_VOICE_WDSA) v.start = a->start_address & (SPU_RAM_SIZE - 1);
  if (m & SPU_VOICE_LSAX) v.loop = a->loop_address & (SPU_RAM_SIZE - 1);
  if (m & SPU_VOICE_ADSR_ADSR1) {
    const u32 adsr1 = a->adsr1;
    v.attack_shift = (adsr1 >> 10) & 0x1F;
    v.attack_step = (adsr1 >> 8) & 3;
    v.decay_shift = (adsr1 >> 4) & 0xF;
    v.sustain_level = sustain_level_of(adsr1);
    // Without its mask bit the second word counts as 0, which clears the release and sustain rates
    // rather than keeping them.
    const u32 adsr2 = (m & SPU_VOICE_ADSR_ADSR2) ? a->adsr2 : 0;
    v.release_shift = adsr2 & 0x1F;
    v.sustain_rate = (adsr2 >> 6) & 0x7F;
    v.sustain_decrease = (adsr2 >> 14) & 1;
  }
  if (m & SPU_VOICE_ADSR_AR) v.attack_shift = a->attack_rate & 0x1F;
  if (m & SPU_VOICE_ADSR_DR) v.decay_shift = a->decay_rate & 0xF;
  if (m & SPU_VOICE_ADSR_SR) v.sustain_rate = a->sustain_rate & 0x7F;
  if (m & SPU_VOICE_ADSR_RR) v.release_shift = a->release_rate & 0x1F;
  if (m & SPU_VOICE_ADSR_SL) v.sustain_level = sustain_level_of(a->sustain_level);
}
PSX_HLE(0x80093e54, "SpuNSetVoiceAttr", SpuNSetVoiceAttr);

// `voice` is a bit mask, but only its lowest set voice is reported; with no valid bit set the
// structure stays as it was.
void SpuGetVoiceAttr(SpuVoiceAttr* a) {
  if (!a) return;
  AudioLock lock;
  for (int n = 0; n < SPU_VOICES; ++n) {
    if (!(a->voice & (1u << n))) continue;
    const SpuVoice& v = spu.voices[n];
    a->current_volume_left = static_cast<s16>(v.volume_left);
    a->current_volume_right = static_cast<s16>(v.volume_right);
    a->envelope = static_cast<s16>(v.level);
    a->pitch = static_cast<u16>(v.pitch);
    a->start_address = v.start;
    a->loop_address = v.loop;
    return;
  }
}
PSX_HLE(0x80094f70, "SpuGetVoiceAttr", SpuGetVoiceAttr);

void SpuGetVoicePitch(s32 voice, u16* pitch) {
  if (voice < 0 || voice >= SPU_VOICES || !pitch) return;
  AudioLock lock;
  *pitch = static_cast<u16>(spu.voices[voice].pitch);
}
PSX_HLE(0x80094424, "SpuGetVoicePitch", SpuGetVoicePitch);

void SpuGetVoiceEnvelope(s32 voice, s16* level) {
  if (voice < 0 || voice >= SPU_VOICES || !level) return;
  AudioLock lock;
  *level = static_cast<s16>(spu.voices[voice].level);
}
PSX_HLE(0x800947c4, "SpuGetVoiceEnvelope", SpuGetVoiceEnvelope);

void SpuSetCommonAttr(const SpuCommonAttr* a) {
  if (!a) return;
  AudioLock lock;
  if (a->mask & SPU_COMMON_MVOLL) spu.main_left = a->main_volume_left;
  if (a->mask & SPU_COMMON_MVOLR) spu.main_right = a->main_volume_right;
  if (a->mask & SPU_COMMON_CD_VOLL) spu.cd_volume_left = a->cd_volume_left;
  if (a->mask & SPU_COMMON_CD_VOLR) spu.cd_volume_right = a->cd_volume_right;
  if (a->mask & SPU_COMMON_CD_MIX) spu.cd_mix_on = a->cd_mix != 0;
}
PSX_HLE(0x80094444, "SpuSetCommonAttr", SpuSetCommonAttr);

// Restarts the voice from silence, even one still sounding. The caller holds the audio lock, which
// also covers the unlocked spu_pcm_get.
static void key_on(int n) {
  SpuVoice& v = spu.voices[n];
  v.active = true;
  v.phase = SPU_ATTACK;
  v.env_counter = 0;
  v.level = 0;
  v.h1 = v.h2 = 0;
  v.block = v.start & 0x7FFF0;
  v.pitch_counter = 0;
  v.previous = v.current = 0;
  v.pcm = nullptr;
  v.pcm_position = 0;
  v.block_started = false;
  v.index = 28;
  std::memset(v.window, 0, sizeof v.window);
  int number = -1;
  const u8* b = spu.ram + (v.start & 0x7FFF0);
  // Recognises the block spu_pcm_placeholder writes: the tag at byte 2, the sample number at byte
  // 6. An unregistered number leaves `pcm` null.
  if (std::memcmp(b + 2, "DCPC", 4) == 0) {
    u32 id;
    std::memcpy(&id, b + 6, 4);
    if (id < static_cast<u32>(SPU_PCM_MAX) && spu_pcm_get(static_cast<int>(id))) {
      v.pcm = spu_pcm_get(static_cast<int>(id));
      number = static_cast<int>(id);
    }
  }
  if (spu_trace)
    log_line("spu: key on voice %d: addr %05x loop %05x pitch %04x vol %d/%d pcm %d", n, v.start, v.loop, v.pitch,
             v.volume_left, v.volume_right, number);
}

void SpuSetKey(s32 on, u32 voices) {
  AudioLock lock;
  for (int n = 0; n < SPU_VOICES; ++n) {
    if (!(voices & (1u << n))) continue;
    if (on & 1) {
      key_on(n);
    } else {
      SpuVoice& v = spu.voices[n];
      // The level is kept, so the release falls from wherever the envelope stands. A voice already
      // releasing is passed over, or its counter would start again.
      if (v.active && v.phase != SPU_RELEASE) {
        v.phase = SPU_RELEASE;
        v.env_counter = 0;
        if (spu_trace) log_line("spu: key off voice %d (env %d)", n, v.level);
      }
    }
  }
}
PSX_HLE(0x800947e4, "SpuSetKey", SpuSetKey);

u16 SsPitchFromNote(s16 note, s16 fine, u8 centre_note, u8 centre_fine) {
  // Counts in 128ths of a semitone, 1536 to the octave: note 72 against centre 60 gives 1536 and
  // pitch 8192; a fine of 64 alone gives 4216.
  const s32 cents = (note - centre_note) * 128 + fine - centre_fine;
  return static_cast<u16>(pitch_from_ratio(cents / 1536.0));
}
PSX_HLE(0x80094e44, "SsPitchFromNote", SsPitchFromNote);
