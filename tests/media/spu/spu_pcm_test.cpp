// Host PCM samples: registration, the placeholder block, playback at their pitch step, loops,
// and the full table (last in this file: the table is the process's for its life).
#include "tests/media/spu/spu_test_support.h"

namespace {

using SpuPcm = SpuTest;

// Registers `samples` and keys voice `n` on at a placeholder for it in sound memory.
SpuVoice& play_pcm(int n, int number, u16 pitch, u32 address = 0x3000) {
  spu_pcm_placeholder(number, spu.ram + address);
  SpuVoiceAttr a{};
  a.mask = SPU_VOICE_WDSA | SPU_VOICE_PITCH;
  a.start_address = address;
  a.pitch = pitch;
  SpuNSetVoiceAttr(n, &a);
  SpuSetKey(1, 1u << n);
  return spu.voices[n];
}

}  // namespace

TEST_F(SpuPcm, PlaceholderPitchStepAndPlayback) {
  const s16 samples[] = {100, 200, 300, 400, 500};
  const int number = spu_register_pcm(samples, 5, 22050, false, 0, 0);
  ASSERT_GE(number, 0);
  const HostPcmSample* s = spu_pcm_get(number);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pitch_step, 1933);
  EXPECT_FALSE(spu_pcm_flag(number));
  EXPECT_FALSE(spu_pcm_flag(-1));
  EXPECT_FALSE(spu_pcm_flag(SPU_PCM_MAX + 5));

  u8 block[32];
  spu_pcm_placeholder(0x01020304, block);
  const u8 expected[32] = {12, 0, 'D', 'C', 'P', 'C', 4, 3, 2, 1, 0, 0, 0, 0, 0, 0,
                           0,  1, 0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(block, expected, 32), 0);

  SpuVoice& v = play_pcm(0, number, 0x1000);
  EXPECT_EQ(v.pcm, s);
  // 1933/4096 of a sample per frame.
  mix(1);
  EXPECT_EQ(v.pitch_counter, 1933);
  mix(2);
  EXPECT_EQ(v.pitch_counter, 3 * 1933 - 4096);
  EXPECT_EQ(v.current, 100);
  // The fifth sample is the last: the voice stops when it needs a sixth.
  mix(9);
  EXPECT_TRUE(v.active);
  EXPECT_EQ(v.current, 500);
  mix(2);
  EXPECT_FALSE(v.active);

  // A placeholder naming an unregistered number plays as ADPCM (near silence, then the end).
  SpuVoice& w = play_pcm(1, 900, 0x1000, 0x3100);
  EXPECT_EQ(w.pcm, nullptr);
  mix(60);
  EXPECT_FALSE(w.active);
}

TEST_F(SpuPcm, LoopsBetweenStartAndEnd) {
  const s16 samples[] = {10, 20, 30, 40, 50};
  const struct {
    const char* what;
    int loop_start, loop_end;
    std::vector<s32> heard;  // `current` after each frame at pitch 0x1000 x 4096 / step
    bool stops;
  } cases[] = {
      {"loop 1..3", 1, 3, {10, 20, 30, 20, 30, 20}, false},
      {"loop end 0 is the count", 2, 0, {10, 20, 30, 40, 50, 30, 40}, false},
      {"loop end past the count", 4, 99, {10, 20, 30, 40, 50, 50, 50}, false},
      {"loop start at the end stops", 3, 3, {10, 20, 30}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    spu_state_reset();
    const int number = spu_register_pcm(samples, 5, 44100, true, c.loop_start, c.loop_end);
    ASSERT_GE(number, 0);
    EXPECT_TRUE(spu_pcm_flag(number));
    // Pitch chosen so that one source sample passes per frame: 4096 x 4096 / step.
    const int step = spu_pcm_get(number)->pitch_step;
    SpuVoice& v = play_pcm(0, number, static_cast<u16>((4096 * 4096 + step - 1) / step));
    std::vector<s32> got;
    for (size_t i = 0; i < c.heard.size(); ++i) {
      mix(1);
      got.push_back(v.current);
    }
    EXPECT_EQ(got, c.heard);
    mix(1);
    EXPECT_EQ(v.active, !c.stops);
  }
}

TEST_F(SpuPcm, HostileInputIsBoundedAndTheTableFills) {
  const s16 one[] = {1000};
  EXPECT_EQ(spu_register_pcm(one, -1, 22050, false, 0, 0), -1);
  EXPECT_EQ(spu_register_pcm(nullptr, 4, 22050, false, 0, 0), -1);
  EXPECT_EQ(spu_register_pcm(one, 1, 0, false, 0, 0), -1);
  // An absurd rate is bounded, so a voice passes few samples per frame and the mixer returns.
  const int fast = spu_register_pcm(one, 1, 0x7FFFFFFF, true, 0, 1);
  ASSERT_GE(fast, 0);
  EXPECT_LE(spu_pcm_get(fast)->pitch_step, 0x4000 + 0x400);
  play_pcm(0, fast, 0x3FFF);
  mix(512);
  EXPECT_TRUE(spu.voices[0].active);
  // An empty sample gets a sample's room and ends at once.
  const int empty = spu_register_pcm(one, 0, 22050, false, 0, 0);
  ASSERT_GE(empty, 0);
  SpuVoice& v = play_pcm(1, empty, 0x3FFF);
  mix(2);
  EXPECT_FALSE(v.active);

  int last = empty;
  for (int i = 0; i < SPU_PCM_MAX + 1; ++i) {
    const int n = spu_register_pcm(one, 1, 22050, false, 0, 0);
    if (n < 0) break;
    last = n;
  }
  EXPECT_EQ(last, SPU_PCM_MAX - 1);
  EXPECT_EQ(spu_register_pcm(one, 1, 22050, false, 0, 0), -1);
}
