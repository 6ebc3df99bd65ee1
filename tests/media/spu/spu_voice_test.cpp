// Voices: ADPCM blocks and their flags, pitch stepping and interpolation, the envelope.
#include "tests/media/spu/spu_test_support.h"

namespace {

using SpuAdpcm = SpuTest;
using SpuPitch = SpuTest;
using SpuEnvelope = SpuTest;

struct BlockCase {
  const char* what;
  u8 shift_filter;
  std::vector<int> nibbles;
  s32 h1, h2;
  std::vector<s16> expected;  // the first samples
};

}  // namespace

TEST_F(SpuAdpcm, CraftedBlocksDecodeByTheFilters) {
  const BlockCase cases[] = {
      {"filter 0, shift 0", 0x00, {1, -1, 7, -8}, 0, 0, {4096, -4096, 28672, -32768}},
      {"filter 0, shift 12", 0x0C, {1, -1, 7, -8}, 0, 0, {1, -1, 7, -8}},
      {"shift 15 is shift 9", 0x0F, {7, -8}, 0, 0, {56, -64}},
      {"shift 13 is shift 9", 0x0D, {1}, 0, 0, {8}},
      {"filter 1 decays", 0x10, {1, 0, 0}, 0, 0, {4096, 3840, 3600}},
      {"filter 1 clamps", 0x10, {7, 7}, 0, 0, {28672, 32767}},
      {"filter 2 from history", 0x2C, {0, 0}, 1000, 500, {1391, 1687}},
      {"filter 3 from history", 0x3C, {0}, 1000, 500, {(98 * 1000 - 55 * 500 + 32) >> 6}},
      {"filter 4", 0x4C, {0}, 1000, 500, {(122 * 1000 - 60 * 500 + 32) >> 6}},
      {"filter 7 is filter 4", 0x7C, {0}, 1000, 500, {(122 * 1000 - 60 * 500 + 32) >> 6}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    put_block(0x2000, c.shift_filter, 0, c.nibbles);
    SpuVoice v{};
    v.h1 = c.h1;
    v.h2 = c.h2;
    spu_decode_block(v, 0x2000);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(v.window[1 + i], c.expected[i]) << "sample " << i;
  }
}

TEST_F(SpuAdpcm, FlagsContinueRepeatAndEnd) {
  // Three blocks: 0x1000 plain, 0x1010 sets the loop start, 0x1020 ends with repeat.
  std::vector<int> ones(28, 1), twos(28, 2), threes(28, 3);
  put_block(0x1000, 0x0C, 0, ones);
  put_block(0x1010, 0x0C, 4, twos);
  put_block(0x1020, 0x0C, 3, threes);
  SpuVoice& v = play(0, 0x1000, 0x1000);
  std::vector<s32> current;
  for (int i = 0; i < 28 * 5 + 1; ++i) {
    mix(1);
    current.push_back(v.current);
  }
  EXPECT_EQ(v.loop, 0x1010u) << "the loop-start flag sets the loop address";
  for (int i = 0; i < 28; ++i) {
    ASSERT_EQ(current[i], 1) << i;
    ASSERT_EQ(current[28 + i], 2) << i;
    ASSERT_EQ(current[56 + i], 3) << i;
    ASSERT_EQ(current[84 + i], 2) << "repeat goes back to the loop address, " << i;
    ASSERT_EQ(current[112 + i], 3) << i;
  }
  EXPECT_TRUE(v.active);

  // Flags 1 (end without repeat): the block plays, then the voice stops.
  v.active = false;
  put_block(0x1020, 0x0C, 1, threes);
  SpuVoice& w = play(1, 0x1000, 0x1000);
  mix(84);
  EXPECT_TRUE(w.active);
  EXPECT_EQ(w.current, 3);
  mix(1);
  EXPECT_FALSE(w.active);
  EXPECT_EQ(w.phase, SPU_OFF);
  EXPECT_EQ(w.level, 0);
  const std::vector<s16> after = mix(4);
  for (s16 s : after) EXPECT_EQ(s, 0);
}

TEST_F(SpuPitch, OneSamplePerFrameAtUnityAndInterpolatedBelow) {
  put_block(0x1000, 0x00, 2, {1, 2, 3, 4, -1, -2, 7, -8});  // flags 2 alone: plays on
  play(0, 0x1000, 0x1000);
  const std::vector<s16> unity = mix(8);
  const s32 samples[] = {4096, 8192, 12288, 16384, -4096, -8192, 28672, -32768};
  EXPECT_EQ(unity[0], 0);
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(unity[2 * i], heard(samples[i - 1])) << i;
    EXPECT_EQ(unity[2 * i + 1], heard(samples[i - 1])) << i;
  }

  // 0x800: every other frame is halfway between two samples.
  play(0, 0x1000, 0x800);
  const std::vector<s16> half = mix(8);
  const s32 expected[] = {0, 0, 2048, 4096, 6144, 8192, 10240, 12288};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(half[2 * i], heard(expected[i])) << i;

  // 0x3000: three source samples per frame, interpolation at the fraction left over.
  SpuVoice& v = play(0, 0x1000, 0x3000);
  mix(2);
  EXPECT_EQ(v.current, -8192);  // six samples passed
  EXPECT_EQ(v.previous, -4096);
  EXPECT_EQ(v.pitch_counter, 0);
}

TEST_F(SpuEnvelope, PhasesByHand) {
  SpuVoiceAttr a{};
  a.mask = SPU_VOICE_PITCH | SPU_VOICE_ADSR_ADSR1 | SPU_VOICE_ADSR_ADSR2;
  a.pitch = 0x1000;
  a.adsr1 = (0 << 10) | (0 << 8) | (0 << 4) | 7;  // attack shift 0 step 0, decay shift 0, sustain 16384
  a.adsr2 = (1 << 14) | (12 << 6) | 0;              // sustain decreasing at shift 12, release shift 0
  SpuNSetVoiceAttr(3, &a);
  SpuVoice& v = spu.voices[3];
  EXPECT_EQ(v.sustain_level, 16384);
  EXPECT_EQ(v.sustain_rate, 12);
  EXPECT_EQ(v.sustain_decrease, 1);
  SpuSetKey(1, 1u << 3);
  EXPECT_EQ(v.phase, SPU_ATTACK);
  EXPECT_EQ(v.level, 0);

  const struct {
    s32 level, phase;
  } steps[] = {
      {14336, SPU_ATTACK},   // 7 x 2^11
      {28672, SPU_ATTACK},
      {0x7FFF, SPU_DECAY},   // clamped on the third frame
      {16383, SPU_SUSTAIN},  // -8 x 2^11 reaches the sustain level
      {16383, SPU_SUSTAIN},  // shift 12: -8 every second frame
      {16375, SPU_SUSTAIN},
      {16375, SPU_SUSTAIN},
      {16367, SPU_SUSTAIN},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    mix(1);
    EXPECT_EQ(v.level, steps[i].level) << "frame " << i + 1;
    EXPECT_EQ(v.phase, steps[i].phase) << "frame " << i + 1;
  }

  // Key off: release at shift 0 takes 16384 a frame and ends the voice at 0.
  SpuSetKey(0, 1u << 3);
  EXPECT_EQ(v.phase, SPU_RELEASE);
  mix(1);
  EXPECT_EQ(v.level, 0);
  EXPECT_FALSE(v.active);
  EXPECT_EQ(v.phase, SPU_OFF);
  // Keying off a voice that is not playing changes nothing.
  SpuSetKey(0, 1u << 3);
  EXPECT_EQ(v.phase, SPU_OFF);
}

TEST_F(SpuEnvelope, SlowRatesCountFrames) {
  // Attack shift 13 (once every 4 frames), step field 3 (+4).
  SpuVoiceAttr a{};
  a.mask = SPU_VOICE_ADSR_ADSR1;
  a.adsr1 = (13 << 10) | (3 << 8) | 0xF;
  SpuNSetVoiceAttr(0, &a);
  SpuSetKey(1, 1);
  mix(3);
  EXPECT_EQ(spu.voices[0].level, 0);
  mix(1);
  EXPECT_EQ(spu.voices[0].level, 4);
  mix(8);
  EXPECT_EQ(spu.voices[0].level, 12);

  // Sustain rate 0x7F: one step every 32768 frames. Sustain level 15 (32768) is reached at
  // once after the attack.
  a.mask = SPU_VOICE_ADSR_ADSR1 | SPU_VOICE_ADSR_ADSR2;
  a.adsr1 = 0x000F;
  a.adsr2 = (1 << 14) | (0x7F << 6);
  SpuNSetVoiceAttr(1, &a);
  SpuSetKey(1, 2);
  SpuVoice& v = spu.voices[1];
  mix(3);
  EXPECT_EQ(v.level, 0x7FFF);
  EXPECT_EQ(v.phase, SPU_SUSTAIN);
  mix(32767);
  EXPECT_EQ(v.level, 0x7FFF);
  mix(1);
  EXPECT_EQ(v.level, 0x7FFF - 8);

  // The single-field masks override what ADSR1 and ADSR2 gave.
  a.mask = SPU_VOICE_ADSR_AR | SPU_VOICE_ADSR_DR | SPU_VOICE_ADSR_SR | SPU_VOICE_ADSR_RR | SPU_VOICE_ADSR_SL;
  a.attack_rate = 0x25;
  a.decay_rate = 0x13;
  a.sustain_rate = 0x1FF;
  a.release_rate = 0x3E;
  a.sustain_level = 0x12;
  SpuNSetVoiceAttr(1, &a);
  EXPECT_EQ(v.attack_shift, 5);
  EXPECT_EQ(v.decay_shift, 3);
  EXPECT_EQ(v.sustain_rate, 0x7F);
  EXPECT_EQ(v.release_shift, 0x1E);
  EXPECT_EQ(v.sustain_level, 3 * 2048);
}
