// Shared helpers of the sound processor tests: a fresh processor and a mixer run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/spu/spu_state.h"

class SpuTest : public testing::Test {
 protected:
  void SetUp() override { spu_state_reset(); }

  // Mixes `frames` stereo frames; interleaved left, right.
  static std::vector<s16> mix(int frames) {
    std::vector<s16> out(2 * static_cast<size_t>(frames));
    spu_mix(reinterpret_cast<u8*>(out.data()), frames * 4);
    return out;
  }

  // Writes a 16-byte ADPCM block: shift/filter byte, flags, then 28 nibbles (low first).
  static void put_block(u32 address, u8 shift_filter, u8 flags, const std::vector<int>& nibbles) {
    u8* b = spu.ram + address;
    std::memset(b, 0, 16);
    b[0] = shift_filter;
    b[1] = flags;
    for (size_t i = 0; i < nibbles.size() && i < 28; ++i)
      b[2 + i / 2] |= static_cast<u8>((nibbles[i] & 0xF) << ((i & 1) * 4));
  }

  // Keys voice `n` on at `start` with a flat full envelope, so the output shows the samples.
  static SpuVoice& play(int n, u32 start, u16 pitch, s16 volume = 0x4000) {
    SpuVoiceAttr a{};
    a.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_WDSA;
    a.volume_left = a.volume_right = volume;
    a.pitch = pitch;
    a.start_address = start;
    SpuNSetVoiceAttr(n, &a);
    SpuSetKey(1, 1u << n);
    SpuVoice& v = spu.voices[n];
    v.level = 0x7FFF;
    v.phase = SPU_SUSTAIN;
    v.sustain_rate = 127;
    return v;
  }

  // The output of one voice's interpolated sample with the envelope full, voice volume 0x4000
  // and main volume 0x7FFF, as the mixer scales it.
  static s16 heard(s32 sample) {
    s32 v = (sample * 0x7FFF) >> 15;
    v = (v * 0x4000) >> 15;
    return static_cast<s16>((static_cast<s64>(v) * 0x7FFF) >> 15);
  }
};
