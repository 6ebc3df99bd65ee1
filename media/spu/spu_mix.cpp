// The mixer: 24 voices and the CD stream into signed 16-bit stereo frames at 44100 Hz.
#include <cstring>

#include <emmintrin.h>

#include "media/audio/audio.h"
#include "media/spu/spu_state.h"
#include "runtime/log/log.h"

namespace {

void trace_voices() {
  for (int n = 0; n < SPU_VOICES; ++n) {
    const SpuVoice& v = spu.voices[n];
    if (!v.active) continue;
    log_line("spu: voice %2d env %5d phase %d pitch %04x blk %05x idx %2d flags %02x loop %05x start %05x "
             "cur %6d prev %6d L%d R%d",
             n, v.level, v.phase, v.pitch, v.block, v.index, v.block_flags, v.loop, v.start, v.current,
             v.previous, v.volume_left, v.volume_right);
  }
}

}  // namespace

void spu_mix(u8* buffer, int bytes) {
  if (!buffer || bytes <= 0) return;
  const int total = bytes / 4;
  // Voices are mixed one after another over a chunk (they do not affect each other), which
  // keeps each voice's state in registers; the sums are then combined frame by frame.
  // The frames are combined four at a time: the arrays have room for a last group's extra
  // frames, whose results are not kept.
  alignas(16) s32 voices[SPU_MIX_CHUNK * 2 + SPU_MIX_SPARE];
  alignas(16) s32 cd_left[SPU_MIX_CHUNK + 4], cd_right[SPU_MIX_CHUNK + 4];
  alignas(16) s16 out[SPU_MIX_CHUNK * 2];
  static_assert(SPU_MIX_CHUNK % 4 == 0 && SPU_MIX_SPARE >= 8);
  for (int done = 0; done < total;) {
    const int frames = total - done < SPU_MIX_CHUNK ? total - done : SPU_MIX_CHUNK;
    std::memset(voices, 0, sizeof(s32) * (2 * frames + 8));
    for (SpuVoice& v : spu.voices) spu_mix_voice(v, voices, frames);
    spu_mix_stream(cd_left, cd_right, frames);
    std::memset(cd_left + frames, 0, sizeof(s32) * 4);
    std::memset(cd_right + frames, 0, sizeof(s32) * 4);
    // clamp16(((voices x main) >> 15) + cd) in SSE2. A voice adds at most 2^15 in size, so a
    // sum v is 2^15 h + l with h inside 16 bits and l in [0, 2^15): (v x main) >> 15 is
    // h x main + ((l x main) >> 15) exactly, both products 16 x 16 bits; the 32-bit sums then
    // saturate into 16 bits as the clamp does.
    const __m128i mains = _mm_set_epi32(spu.main_right & 0xFFFF, spu.main_left & 0xFFFF, spu.main_right & 0xFFFF,
                                        spu.main_left & 0xFFFF);
    const __m128i low15 = _mm_set1_epi32(0x7FFF);
    auto scaled = [&](const s32* v) {
      const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
      return _mm_add_epi32(_mm_madd_epi16(_mm_srai_epi32(x, 15), mains),
                           _mm_srai_epi32(_mm_madd_epi16(_mm_and_si128(x, low15), mains), 15));
    };
    for (int i = 0; i < frames; i += 4) {
      const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(cd_left + i));
      const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(cd_right + i));
      const __m128i first = _mm_add_epi32(scaled(voices + 2 * i), _mm_unpacklo_epi32(l, r));
      const __m128i second = _mm_add_epi32(scaled(voices + 2 * i + 4), _mm_unpackhi_epi32(l, r));
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(first, second));
    }
    std::memcpy(buffer + done * 4, out, static_cast<size_t>(frames) * 4);
    done += frames;
    if (spu_trace) {
      const u32 before = spu.trace_frames;
      spu.trace_frames += static_cast<u32>(frames);
      if (before / SPU_OUTPUT_RATE != spu.trace_frames / SPU_OUTPUT_RATE) trace_voices();
    }
  }
  audio_dump_append(buffer, total * 4);
}
