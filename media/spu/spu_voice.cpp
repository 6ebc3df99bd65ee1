// One voice over one buffer: its envelope, its source (SPU ADPCM blocks in sound memory, or a
// host PCM sample) and the pitch interpolation between the last two source samples.
#include <algorithm>
#include <cstring>

#include "media/spu/spu_state.h"

namespace {

constexpr s32 kFilter0[5] = {0, 60, 115, 98, 122};
constexpr s32 kFilter1[5] = {0, 0, -52, -55, -60};

inline s32 clamp16(s32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// An envelope phase steps by `increment` once every `period` frames.
struct EnvelopeRate {
  s32 period;
  s32 increment;
};

EnvelopeRate envelope_rate(s32 shift, s32 step) {
  if (shift > 26) return {32768, step};
  if (shift >= 12) return {1 << (shift - 11), step};
  return {1, step * (1 << (11 - shift))};
}

EnvelopeRate phase_rate(const SpuVoice& v) {
  switch (v.phase) {
    case SPU_ATTACK: return envelope_rate(v.attack_shift, 7 - v.attack_step);
    case SPU_DECAY: return envelope_rate(v.decay_shift, -8);
    case SPU_SUSTAIN: return envelope_rate(v.sustain_rate, v.sustain_decrease ? -8 : 7);
    case SPU_RELEASE: return envelope_rate(v.release_shift, -8);
    default: return {1, 0};
  }
}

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

// Moves the voice to its next source sample; false when the sample has ended.
bool next_source_sample(SpuVoice& v) {
  if (const HostPcmSample* p = v.pcm) {
    if (p->loop) {
      s32 end = p->loop_end ? p->loop_end : p->count;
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
  if (v.index <= 27) {
    v.current = v.decoded[v.index++];
    return true;
  }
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
  v.current = v.decoded[0];
  v.index = 1;
  return true;
}

}  // namespace

void spu_decode_block(SpuVoice& v, u32 address) {
  address &= 0x7FFF0;
  const u8* b = spu.ram + address;
  v.block = address;
  v.block_flags = b[1];
  if (b[1] & 4) v.loop = address;
  s32 shift = b[0] & 0x0F;
  if (shift >= 13) shift = 9;
  s32 filter = b[0] >> 4;
  if (filter > 4) filter = 4;
  const s32 f0 = kFilter0[filter], f1 = kFilter1[filter];
  s32 h1 = v.h1, h2 = v.h2;
  for (int i = 0; i < 28; ++i) {
    u8 byte = b[2 + i / 2];
    s32 nibble = (i & 1) ? byte >> 4 : byte & 0x0F;
    s32 raw = static_cast<s16>(static_cast<u16>(nibble << 12));
    s32 sample = clamp16((raw >> shift) + ((f0 * h1 + f1 * h2 + 32) >> 6));
    h2 = h1;
    h1 = sample;
    v.decoded[i] = static_cast<s16>(sample);
  }
  v.h1 = h1;
  v.h2 = h2;
}

void spu_mix_voice(SpuVoice& v, s32* left, s32* right, int frames) {
  if (!v.active) return;
  // Attributes only change between buffers, so the phase's rate and the level checks are
  // settled once here and again after every envelope step.
  if (!settle_phase(v)) return;
  EnvelopeRate rate = phase_rate(v);
  const s32 step = v.pcm ? (v.pitch * v.pcm->pitch_step) >> 12 : v.pitch;
  for (int i = 0; i < frames; ++i) {
    if (++v.env_counter >= rate.period) {
      v.env_counter = 0;
      const s32 before = v.phase;
      v.level = std::clamp(v.level + rate.increment, 0, 0x7FFF);
      if (!settle_phase(v)) return;
      if (v.phase != before) rate = phase_rate(v);
    }
    v.pitch_counter += step;
    while (v.pitch_counter > 4095) {
      v.pitch_counter -= 4096;
      v.previous = v.current;
      if (!next_source_sample(v)) {
        stop_voice(v);
        return;
      }
    }
    s32 s = v.previous + (((v.current - v.previous) * v.pitch_counter) >> 12);
    s = (s * v.level) >> 15;
    left[i] += (s * v.volume_left) >> 15;
    right[i] += (s * v.volume_right) >> 15;
  }
}
