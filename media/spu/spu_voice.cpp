// One voice over one buffer: its envelope, its source (SPU ADPCM blocks in sound memory, or a
// host PCM sample) and the pitch interpolation between the last two source samples.
#include <algorithm>
#include <climits>
#include <cstring>

#include <emmintrin.h>

#include "media/spu/spu_state.h"

namespace {

constexpr s32 kFilter0[5] = {0, 60, 115, 98, 122};
constexpr s32 kFilter1[5] = {0, 0, -52, -55, -60};

inline s32 clamp16(s32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// An envelope phase steps by `increment` once every `period` frames; a level at or beyond one of
// the bounds ends the phase.
struct EnvelopeRate {
  s32 period;
  s32 increment;
  s32 low, high;
};

EnvelopeRate envelope_rate(s32 shift, s32 step, s32 low, s32 high) {
  if (shift > 26) return {32768, step, low, high};
  if (shift >= 12) return {1 << (shift - 11), step, low, high};
  return {1, step * (1 << (11 - shift)), low, high};
}

EnvelopeRate phase_rate(const SpuVoice& v) {
  switch (v.phase) {
    case SPU_ATTACK: return envelope_rate(v.attack_shift, 7 - v.attack_step, INT_MIN, 0x7FFF);
    case SPU_DECAY: return envelope_rate(v.decay_shift, -8, v.sustain_level, INT_MAX);
    case SPU_SUSTAIN: return envelope_rate(v.sustain_rate, v.sustain_decrease ? -8 : 7, INT_MIN, INT_MAX);
    case SPU_RELEASE: return envelope_rate(v.release_shift, -8, 0, INT_MAX);
    default: return {1, 0, INT_MIN, INT_MAX};
  }
}

// Blocks as last decoded, one per block address. Games replay the same samples all the time and
// a block's result depends only on its 16 bytes and the history it starts from, so a block that
// matches both is copied rather than decoded again. The entries check themselves against sound
// memory: nothing needs to tell them of a transfer. (An all-zero entry is a true result too: a
// zero block from zero history decodes to silence.)
struct DecodedBlock {
  u8 bytes[16];
  s32 h1_in, h2_in, h1_out, h2_out;
  s16 samples[28];
};
DecodedBlock decoded_blocks[SPU_RAM_SIZE / 16];

void stop_voice(SpuVoice& v) {
  v.active = false;
  v.phase = SPU_OFF;
  v.level = 0;
}

// The phase changes that depend on the level alone; false when the voice has ended.
bool settle_phase(SpuVoice& v) {
  if (v.phase == SPU_ATTACK && v.level >= 0x7FFF) {
    v.phase = SPU_DECAY;
    v.env_counter = 0;
  }
  if (v.phase == SPU_DECAY && v.sustain_level >= v.level) v.phase = SPU_SUSTAIN;
  if (v.phase == SPU_RELEASE && v.level <= 0) {
    v.active = false;
    v.phase = SPU_OFF;
    return false;
  }
  return true;
}

// One envelope frame: the step when it is due, then the phase changes that the level calls for;
// false when the voice has ended. `check` settles the phase even without a step that reached a
// bound (the first frame after the game may have changed the voice).
inline bool envelope_frame(SpuVoice& v, EnvelopeRate& rate, s32& counter, s32& level, bool check) {
  const bool stepped = ++counter >= rate.period;
  if (stepped) {
    counter = 0;
    level = std::clamp(level + rate.increment, 0, 0x7FFF);
  }
  if (!check && (!stepped || (level > rate.low && level < rate.high))) return true;
  v.level = level;
  v.env_counter = counter;
  if (!settle_phase(v)) return false;
  counter = v.env_counter;
  rate = phase_rate(v);
  return true;
}

// A block the cache does not hold: decoded, and kept in the cache.
[[gnu::noinline]] void decode_new_block(SpuVoice& v, const u8* b, DecodedBlock& cached, s16* out) {
  std::memcpy(cached.bytes, b, 16);
  cached.h1_in = v.h1;
  cached.h2_in = v.h2;
  s32 shift = b[0] & 0x0F;
  if (shift >= 13) shift = 9;
  s32 filter = b[0] >> 4;
  if (filter > 4) filter = 4;
  s32 raw[28];
  for (int i = 0; i < 14; ++i) {
    raw[2 * i] = static_cast<s16>(static_cast<u16>(b[2 + i] << 12)) >> shift;
    raw[2 * i + 1] = static_cast<s16>(static_cast<u16>((b[2 + i] & 0xF0) << 8)) >> shift;
  }
  s32 h1 = v.h1, h2 = v.h2;
  if (filter == 0) {
    // No prediction: the samples do not depend on each other (nor can they leave 16 bits).
    for (int i = 0; i < 28; ++i) out[i] = static_cast<s16>(raw[i]);
    h1 = raw[27];
    h2 = raw[26];
  } else {
    const s32 f0 = kFilter0[filter], f1 = kFilter1[filter];
    for (int i = 0; i < 28; ++i) {
      // Clamping is rare: a predicted branch keeps it off the chain from one sample to the next.
      s32 sample = raw[i] + ((f0 * h1 + f1 * h2 + 32) >> 6);
      if (__builtin_expect(sample != static_cast<s16>(sample), 0)) sample = clamp16(sample);
      h2 = h1;
      h1 = sample;
      out[i] = static_cast<s16>(sample);
    }
  }
  v.h1 = cached.h1_out = h1;
  v.h2 = cached.h2_out = h2;
  std::memcpy(cached.samples, out, sizeof cached.samples);
}

// The block at `address` into `out` (28 samples), with the voice's flags, loop address and history.
inline void decode_block_into(SpuVoice& v, u32 address, s16* out) {
  address &= 0x7FFF0;
  const u8* b = spu.ram + address;
  v.block = address;
  v.block_flags = b[1];
  if (b[1] & 4) v.loop = address;
  DecodedBlock& cached = decoded_blocks[address >> 4];
  const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(cached.bytes)));
  if (__builtin_expect(_mm_movemask_epi8(same) != 0xFFFF || cached.h1_in != v.h1 || cached.h2_in != v.h2, 0)) {
    decode_new_block(v, b, cached, out);
    return;
  }
  // The 56 bytes of samples as three 16-byte moves and one of 8.
  const auto* from = reinterpret_cast<const __m128i*>(cached.samples);
  auto* to = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(to, _mm_loadu_si128(from));
  _mm_storeu_si128(to + 1, _mm_loadu_si128(from + 1));
  _mm_storeu_si128(to + 2, _mm_loadu_si128(from + 2));
  _mm_storel_epi64(to + 3, _mm_loadl_epi64(from + 3));
  v.h1 = cached.h1_out;
  v.h2 = cached.h2_out;
}

// The next ADPCM block after the current one into `out` (28 samples); false when the sample
// ends here.
bool next_block(SpuVoice& v, s16* out) {
  u32 address;
  if (!v.block_started) {
    address = v.start & 0x7FFF0;
    v.block_started = true;
  } else if (!(v.block_flags & 1)) {
    address = (v.block + 16) & 0x7FFF0;
  } else if (v.block_flags & 2) {
    address = v.loop & 0x7FFF0;
  } else {
    return false;
  }
  decode_block_into(v, address, out);
  return true;
}

// The next sample of a host PCM sample into `current`; false when the sample ends here.
bool next_pcm_sample(SpuVoice& v) {
  const HostPcmSample* p = v.pcm;
  if (p->loop) {
    const s32 end = p->loop_end ? p->loop_end : p->count;
    if (v.pcm_position >= end) {
      if (p->loop_start >= end) return false;
      v.pcm_position = p->loop_start;
    }
  } else if (v.pcm_position >= p->count) {
    return false;
  }
  v.current = p->data[v.pcm_position++];
  return true;
}

inline void add_sample(s32 previous, s32 current, s32 pitch_counter, s32 level, s32 volume_left,
                       s32 volume_right, s32* frame) {
  s32 s = previous + (((current - previous) * pitch_counter) >> 12);
  s = (s * level) >> 15;
  frame[0] += (s * volume_left) >> 15;
  frame[1] += (s * volume_right) >> 15;
}

inline __m128i load_pair(const s16* p) {
  s32 v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// A voice's samples for one buffer, in order: [0] the sample before the voice's block, [1..28]
// that block, then the blocks after it as the frames reach them, and room for the last group of
// four frames to read past the end (what it reads there is unused). One mixer runs at a time
// (under the audio lock), so one buffer serves every voice.
constexpr int kMaxSteps = (4095 + SPU_MIX_CHUNK * 0x3FFF) / 4096;  // a buffer's frames at the top pitch
constexpr int kSourceBlocks = (28 + kMaxSteps + 27) / 28 + 1;
s16 source[1 + 28 * kSourceBlocks + SPU_WINDOW_SPARE];

// `count` frames of one voice at one level, four at a time in SSE2, added to `frame`. `position`
// is the voice's place in `source` before the first frame, in 1/4096ths of a sample: each frame
// moves it on by `step` and interpolates between the sample before its whole part and the one
// at it. Each product is exact in pmaddwd's 16 x 16 -> 32 bits: the interpolation is
// (previous, current) . (4096 - fraction, fraction), whose shift by 12 is previous +
// (current - previous) x fraction / 4096 rounded down as the scalar formula has it, and the
// interpolated, enveloped and scaled samples all stay inside 16 bits. A last group of one to
// three frames adds zeros for the frames after them (into the buffer's spare room).
// With `levels`, frame k takes levels[k] instead (an envelope that steps every frame); the array
// has room for the last group's extra frames.
void mix_span(s32 position, s32 step, s32 level, const s32* levels, s32 volume_left, s32 volume_right, s32* frame,
              int count) {
  const __m128i uniform = _mm_set1_epi32(level);
  const __m128i volumes = _mm_set_epi32(volume_right & 0xFFFF, volume_left & 0xFFFF, volume_right & 0xFFFF,
                                        volume_left & 0xFFFF);
  const __m128i step4 = _mm_set1_epi32(4 * step);
  const __m128i fraction_mask = _mm_set1_epi32(4095), whole = _mm_set1_epi32(4096);
  // Counted from one sample back (a place is at least 1), so that each whole part is the place
  // of the pair's first sample.
  __m128i counters =
      _mm_add_epi32(_mm_set1_epi32(position - 4096), _mm_set_epi32(4 * step, 3 * step, 2 * step, step));
  auto group = [&](__m128i* o, __m128i mask01, __m128i mask23) {
    const __m128i level_lanes = levels ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels)) : uniform;
    if (levels) levels += 4;
    const __m128i at = _mm_srli_epi32(counters, 12);
    const __m128i a01 = _mm_unpacklo_epi32(load_pair(source + _mm_cvtsi128_si32(at)),
                                           load_pair(source + _mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1))));
    const __m128i a23 = _mm_unpacklo_epi32(load_pair(source + _mm_cvtsi128_si32(_mm_unpackhi_epi64(at, at))),
                                           load_pair(source + _mm_cvtsi128_si32(_mm_shuffle_epi32(at, 3))));
    const __m128i fraction = _mm_and_si128(counters, fraction_mask);
    // (4096 - f) in the low half, f in the high: f x 65536 - f + 4096 borrows nothing.
    const __m128i weights = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(fraction, 16), fraction), whole);
    const __m128i s = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi64(a01, a23), weights), 12);
    const __m128i t = _mm_srai_epi32(_mm_madd_epi16(s, level_lanes), 15);
    const __m128i t01 = _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128i t23 = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 3, 2, 2));
    const __m128i v01 = _mm_and_si128(_mm_srai_epi32(_mm_madd_epi16(t01, volumes), 15), mask01);
    const __m128i v23 = _mm_and_si128(_mm_srai_epi32(_mm_madd_epi16(t23, volumes), 15), mask23);
    _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), v01));
    _mm_storeu_si128(o + 1, _mm_add_epi32(_mm_loadu_si128(o + 1), v23));
    counters = _mm_add_epi32(counters, step4);
  };
  const __m128i all = _mm_set1_epi32(-1);
  for (; count >= 4; count -= 4, frame += 8) group(reinterpret_cast<__m128i*>(frame), all, all);
  if (count == 0) return;
  const __m128i wanted = _mm_set1_epi32(count);
  group(reinterpret_cast<__m128i*>(frame), _mm_cmpgt_epi32(wanted, _mm_set_epi32(1, 1, 0, 0)),
        _mm_cmpgt_epi32(wanted, _mm_set_epi32(3, 3, 2, 2)));
}

// The levels of a run of frames whose envelope steps every frame.
s32 run_levels[SPU_MIX_CHUNK + 4];

// The voice's samples are laid out one block after another in `source` for the buffer, so the
// frames between two envelope steps go through one span whatever blocks they cross; an envelope
// that steps every frame takes the frames up to its next change of rate as one span of levels. Blocks are
// decoded as the frames reach them, as one frame at a time would: a voice that ends part way
// decodes no further, and flags and history change in the same order.
void mix_adpcm_voice(SpuVoice& v, s32* out, int frames, EnvelopeRate rate) {
  const s32 step = v.pitch;
  const s32 volume_left = v.volume_left, volume_right = v.volume_right;
  s32 counter = v.env_counter, level = v.level;
  std::memcpy(source, v.window, 29 * sizeof(s16));
  s32 decoded = 28;   // the last place in `source` with a sample
  bool more = true;   // whether the sample goes on after it
  s32 position = v.index * 4096 + v.pitch_counter;
  for (int i = 0; i < frames;) {
    // Frame i steps the envelope, or is the buffer's first; the frames after it up to the next
    // step share its level.
    if (!envelope_frame(v, rate, counter, level, i == 0)) return;
    int run = std::min(frames - i, std::max(1, rate.period - counter));
    const s32* levels = nullptr;
    if (rate.period == 1) {
      // Each later frame steps too; those whose level stays inside the rate's bounds need no
      // settling and join the run (the first that leaves them starts the next).
      s32 l = level;
      run_levels[0] = l;
      while (i + run < frames) {
        const s32 next = std::clamp(l + rate.increment, 0, 0x7FFF);
        if (!(next > rate.low && next < rate.high)) break;
        l = next;
        run_levels[run++] = l;
      }
      if (run > 1) {
        levels = run_levels;
        level = l;
        counter = 0;
      }
    }
    const s32 last = position + run * step;
    while (more && decoded < (last >> 12)) {
      if (next_block(v, source + decoded + 1))
        decoded += 28;
      else
        more = false;
    }
    if ((last >> 12) > decoded) {
      // The sample ends inside the run: the frames that stay on it, then the voice stops.
      const int kept = ((decoded << 12) + 4095 - position) / step;
      mix_span(position, step, level, levels, volume_left, volume_right, out + 2 * i, kept);
      v.previous = source[decoded];
      stop_voice(v);
      return;
    }
    mix_span(position, step, level, levels, volume_left, volume_right, out + 2 * i, run);
    position = last;
    if (!levels) counter += run - 1;
    i += run;
  }
  // The block the voice ends the buffer in back into its window.
  const s32 at = position >> 12;
  const s32 block = (at - 1) / 28;
  std::memcpy(v.window, source + 28 * block, 29 * sizeof(s16));
  v.env_counter = counter;
  v.level = level;
  v.pitch_counter = position & 4095;
  v.index = at - 28 * block;
  v.previous = v.window[v.index - 1];
  v.current = v.window[v.index];
}

void mix_pcm_voice(SpuVoice& v, s32* out, int frames, EnvelopeRate rate) {
  const s32 step = (v.pitch * v.pcm->pitch_step) >> 12;
  s32 counter = v.env_counter, level = v.level;
  for (int i = 0; i < frames; ++i) {
    if (!envelope_frame(v, rate, counter, level, i == 0)) return;
    v.pitch_counter += step;
    while (v.pitch_counter > 4095) {
      v.pitch_counter -= 4096;
      v.previous = v.current;
      if (!next_pcm_sample(v)) {
        stop_voice(v);
        return;
      }
    }
    add_sample(v.previous, v.current, v.pitch_counter, level, v.volume_left, v.volume_right, out + 2 * i);
  }
  v.env_counter = counter;
  v.level = level;
}

}  // namespace

void spu_mix_memory_prepare() {
  std::memset(decoded_blocks, 0, sizeof decoded_blocks);
  std::memset(source, 0, sizeof source);
  std::memset(run_levels, 0, sizeof run_levels);
}

void spu_decode_block(SpuVoice& v, u32 address) {
  v.window[0] = v.window[28];
  decode_block_into(v, address, v.window + 1);
}

void spu_mix_voice(SpuVoice& v, s32* out, int frames) {
  if (!v.active) return;
  // Attributes only change between buffers, so the level checks are made on a buffer's first
  // frame and afterwards only when an envelope step reaches a bound of its phase.
  if (v.pcm)
    mix_pcm_voice(v, out, frames, phase_rate(v));
  else
    mix_adpcm_voice(v, out, frames, phase_rate(v));
}
