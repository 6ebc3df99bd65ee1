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

// The next ADPCM block after the current one; false when the sample ends here.
bool next_block(SpuVoice& v) {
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
  spu_decode_block(v, address);
  v.index = 1;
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

inline u32 load_pair(const s16* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four frames from their (previous, current) pairs `a` and (-fraction, fraction) pairs `f`, added
// to `o` where the masks (frames 0-1, frames 2-3) are set.
inline void mix_group(__m128i a, __m128i f, __m128i level_lanes, __m128i volumes, __m128i* o, __m128i mask01,
                      __m128i mask23) {
  const __m128i previous_only = _mm_set1_epi32(1);
  const __m128i s = _mm_add_epi32(_mm_srai_epi32(_mm_madd_epi16(a, f), 12), _mm_madd_epi16(a, previous_only));
  const __m128i t = _mm_srai_epi32(_mm_madd_epi16(s, level_lanes), 15);
  const __m128i t01 = _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 1, 0, 0));
  const __m128i t23 = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 3, 2, 2));
  const __m128i v01 = _mm_and_si128(_mm_srai_epi32(_mm_madd_epi16(t01, volumes), 15), mask01);
  const __m128i v23 = _mm_and_si128(_mm_srai_epi32(_mm_madd_epi16(t23, volumes), 15), mask23);
  _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), v01));
  _mm_storeu_si128(o + 1, _mm_add_epi32(_mm_loadu_si128(o + 1), v23));
}

// Frames that stay inside the block with no envelope step: the interpolation and the volumes
// for four frames at a time in SSE2. Each product is exact in pmaddwd's 16 x 16 -> 32 bits: the
// interpolation is (previous, current) . (-fraction, fraction), and the interpolated, enveloped
// and scaled samples all stay inside 16 bits, so the results equal the scalar formulas.
inline void mix_run(const s16*& sample, s32& pitch_counter, s32 step, s32 level, s32 volume_left,
                    s32 volume_right, s32*& frame, int run) {
  const __m128i level_lanes = _mm_set1_epi32(level);
  const __m128i volumes = _mm_set_epi32(volume_right & 0xFFFF, volume_left & 0xFFFF, volume_right & 0xFFFF,
                                        volume_left & 0xFFFF);
  // Four frames' pitch counters before wrapping, c + k x step: their fractions go into
  // (-f, f) pairs in the vector unit, their whole parts move the sample pointer.
  const __m128i steps = _mm_set_epi32(4 * step, 3 * step, 2 * step, step);
  const __m128i fraction_mask = _mm_set1_epi32(4095), low_half = _mm_set1_epi32(0xFFFF);
  // The (-f, f) fraction pairs and the sample pairs of the four frames after `pitch_counter`.
  auto gather = [&](__m128i& f, __m128i& a) {
    const s32 c1 = pitch_counter + step, c2 = c1 + step, c3 = c2 + step, c4 = c3 + step;
    const __m128i fraction = _mm_and_si128(_mm_add_epi32(_mm_set1_epi32(pitch_counter), steps), fraction_mask);
    f = _mm_or_si128(_mm_slli_epi32(fraction, 16),
                     _mm_and_si128(_mm_sub_epi32(_mm_setzero_si128(), fraction), low_half));
    a = _mm_set_epi32(static_cast<s32>(load_pair(sample + (c4 >> 12) - 1)),
                      static_cast<s32>(load_pair(sample + (c3 >> 12) - 1)),
                      static_cast<s32>(load_pair(sample + (c2 >> 12) - 1)),
                      static_cast<s32>(load_pair(sample + (c1 >> 12) - 1)));
  };
  for (; run >= 4; run -= 4, frame += 8) {
    const s32 c4 = pitch_counter + 4 * step;
    __m128i f, a;
    gather(f, a);
    sample += c4 >> 12;
    pitch_counter = c4 & 4095;
    const __m128i all = _mm_set1_epi32(-1);
    mix_group(a, f, level_lanes, volumes, reinterpret_cast<__m128i*>(frame), all, all);
  }
  if (run == 0) return;
  // One to three frames left: a last group of four whose extra frames are masked out (their
  // reads land in the window's spare room, their sums add zeros to the buffer's spare room).
  const s32 last = pitch_counter + run * step;
  __m128i f, a;
  gather(f, a);
  const __m128i wanted = _mm_set1_epi32(run);
  mix_group(a, f, level_lanes, volumes, reinterpret_cast<__m128i*>(frame),
            _mm_cmpgt_epi32(wanted, _mm_set_epi32(1, 1, 0, 0)), _mm_cmpgt_epi32(wanted, _mm_set_epi32(3, 3, 2, 2)));
  sample += last >> 12;
  pitch_counter = last & 4095;
  frame += 2 * run;
}

// The hot fields live in locals for the buffer: the output stores could otherwise alias them
// and force a reload of each one every frame. Runs of frames in which the envelope does not step
// and the voice stays inside its block go through a loop without those checks.
void mix_adpcm_voice(SpuVoice& v, s32* out, int frames, EnvelopeRate rate) {
  const s32 step = v.pitch;
  const s32 volume_left = v.volume_left, volume_right = v.volume_right;
  s32 counter = v.env_counter, level = v.level, pitch_counter = v.pitch_counter, index = v.index;
  for (int i = 0; i < frames;) {
    int run = frames - i;
    run = std::min(run, rate.period - counter - 1);
    if (i == 0) run = 0;
    if (step > 0) run = std::min(run, ((29 - index) * 4096 - 1 - pitch_counter) / step);
    if (run > 0) {
      const s16* sample = v.window + index;
      s32* frame = out + 2 * i;
      mix_run(sample, pitch_counter, step, level, volume_left, volume_right, frame, run);
      index = static_cast<s32>(sample - v.window);
      counter += run;
      i += run;
      if (i == frames) break;
    }
    // A frame that steps the envelope or leaves the block, or the buffer's first.
    if (!envelope_frame(v, rate, counter, level, i == 0)) return;
    pitch_counter += step;
    while (pitch_counter > 4095) {
      pitch_counter -= 4096;
      if (index <= 27) {
        ++index;
        continue;
      }
      if (!next_block(v)) {
        v.previous = v.window[index];
        stop_voice(v);
        return;
      }
      index = v.index;
    }
    add_sample(v.window[index - 1], v.window[index], pitch_counter, level, volume_left, volume_right, out + 2 * i);
    ++i;
  }
  v.env_counter = counter;
  v.level = level;
  v.pitch_counter = pitch_counter;
  v.index = index;
  v.previous = v.window[index - 1];
  v.current = v.window[index];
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

void spu_decode_block(SpuVoice& v, u32 address) {
  address &= 0x7FFF0;
  const u8* b = spu.ram + address;
  v.block = address;
  v.block_flags = b[1];
  if (b[1] & 4) v.loop = address;
  s16* out = v.window;
  out[0] = out[28];
  DecodedBlock& cached = decoded_blocks[address >> 4];
  if (cached.h1_in == v.h1 && cached.h2_in == v.h2 && std::memcmp(cached.bytes, b, 16) == 0) {
    std::memcpy(out + 1, cached.samples, sizeof cached.samples);
    v.h1 = cached.h1_out;
    v.h2 = cached.h2_out;
    return;
  }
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
    for (int i = 0; i < 28; ++i) out[1 + i] = static_cast<s16>(raw[i]);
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
      out[1 + i] = static_cast<s16>(sample);
    }
  }
  v.h1 = cached.h1_out = h1;
  v.h2 = cached.h2_out = h2;
  std::memcpy(cached.samples, out + 1, sizeof cached.samples);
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
