// The CD stream ring: priming, overflow, resampling, the CD mix matrix, mute and flush.
#include "tests/media/spu/spu_test_support.h"

namespace {

using SpuStream = SpuTest;

// `count` frames whose left is the frame number x 2 and right its negation (wrapping in 16 bits).
std::vector<s16> ramp(int count, int from = 0) {
  std::vector<s16> f(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    f[2 * i] = static_cast<s16>((from + i) * 2);
    f[2 * i + 1] = static_cast<s16>(-(from + i) * 2);
  }
  return f;
}

// What a stream sample becomes through the identity matrix and the full CD volume.
s16 through(s32 v) { return static_cast<s16>((v * 32767) >> 15); }

}  // namespace

TEST_F(SpuStream, PrimesAtEightThousandOneHundredAndNinetyTwoFrames) {
  std::vector<s16> f = ramp(8192, 1);
  spu_stream_push(f.data(), 8191, 44100);
  std::vector<s16> out = mix(16);
  for (s16 s : out) EXPECT_EQ(s, 0);
  EXPECT_EQ(spu_stream_queued(), 8191);
  spu_stream_push(f.data() + 2 * 8191, 1, 44100);
  out = mix(4);
  // At 44100 Hz each output frame takes one queued frame and plays the one before it.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], through(2));
  EXPECT_EQ(out[3], through(-2));
  EXPECT_EQ(out[6], through(6));
  EXPECT_EQ(spu_stream_queued(), 8192 - 4);
  EXPECT_EQ(spu_stream_consumed(), 4u);
}

TEST_F(SpuStream, OverflowDropsTheOldestAndUnderrunStops) {
  std::vector<s16> f = ramp(SPU_STREAM_FRAMES + 1);
  spu_stream_push(f.data(), static_cast<int>(SPU_STREAM_FRAMES) + 1, 44100);
  EXPECT_EQ(spu_stream_queued(), static_cast<int>(SPU_STREAM_FRAMES));
  EXPECT_EQ(spu_stream_consumed(), 1u);
  std::vector<s16> out = mix(2);
  EXPECT_EQ(out[2], through(2)) << "frame 0 was dropped, frame 1 plays first";

  // Pushed in pieces past a full ring: the same frames stay.
  spu_stream_flush();
  EXPECT_EQ(spu_stream_consumed(), 1u + SPU_STREAM_FRAMES);
  for (u32 done = 0; done < SPU_STREAM_FRAMES + 100; done += 1000) {
    std::vector<s16> piece = ramp(1000, static_cast<int>(done));
    spu_stream_push(piece.data(), 1000, 44100);
  }
  EXPECT_EQ(spu_stream_queued(), static_cast<int>(SPU_STREAM_FRAMES));
  out = mix(2);
  const int first = 132000 - static_cast<int>(SPU_STREAM_FRAMES);  // 132 pieces were pushed
  EXPECT_EQ(out[2], through(static_cast<s16>(first * 2)));

  // Draining the ring stops the stream until 8192 frames are queued again.
  spu_stream_flush();
  std::vector<s16> g = ramp(8192, 100);
  spu_stream_push(g.data(), 8192, 44100);
  mix(8192);
  EXPECT_EQ(spu_stream_queued(), 0);
  out = mix(2);
  EXPECT_FALSE(spu.ring.primed);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(spu.ring.previous[0], static_cast<s16>((100 + 8191) * 2)) << "the last frame";
  EXPECT_EQ(spu.ring.current[0], 0);
  spu_stream_push(g.data(), 100, 44100);
  mix(4);
  EXPECT_EQ(spu_stream_queued(), 100) << "not primed: nothing is taken";
}

TEST_F(SpuStream, ResamplesXaRateByInterpolation) {
  std::vector<s16> f(2 * 8192, 0);
  for (int i = 0; i < 8192; ++i) f[2 * i] = f[2 * i + 1] = static_cast<s16>((i + 1) * 64);
  spu_stream_push(f.data(), 8192, 37800);
  const std::vector<s16> out = mix(6);
  // Phase step 37800 x 65536 / 44100 = 56173. By hand, frame by frame: phase after the step,
  // frames taken, and the interpolated sample previous + (current - previous) x (phase >> 4) >> 12.
  const u32 step = 56173;
  u32 phase = 0;
  s32 previous = 0, current = 0, next = 0;
  for (int i = 0; i < 6; ++i) {
    phase += step;
    while (phase > 0xFFFF) {
      phase -= 0x10000;
      previous = current;
      current = ++next * 64;
    }
    const s32 l = previous + (((current - previous) * static_cast<s32>(phase >> 4)) >> 12);
    EXPECT_EQ(out[2 * i], through(l)) << "frame " << i;
  }
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], through((64 * 2925) >> 12)) << "phase 46810 after one frame is taken";
  EXPECT_EQ(spu_stream_consumed(), 5u);
}

TEST_F(SpuStream, CdMixMatrixVolumesAndMute) {
  struct MatrixCase {
    const char* what;
    u8 matrix[4];  // left to left, left to right, right to right, right to left
    s16 volume_left, volume_right;
    s32 left, right;  // output for a frame (1000, 3000)
  } cases[] = {
      {"identity", {128, 0, 128, 0}, 32767, 32767, through(1000), through(3000)},
      {"swapped", {0, 128, 0, 128}, 32767, 32767, through(3000), through(1000)},
      {"half and half", {64, 64, 64, 64}, 32767, 32767, through(2000), through(2000)},
      {"left into both", {128, 128, 0, 0}, 32767, 32767, through(1000), through(1000)},
      {"over 100% clamps", {255, 0, 255, 0}, 32767, 32767, through(1992), through(5976)},
      {"cd volume", {128, 0, 128, 0}, 16384, -16384, 500, -1500},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.what);
    spu_state_reset();
    spu_cd_mix(c.matrix);
    SpuCommonAttr common{};
    common.mask = SPU_COMMON_CD_VOLL | SPU_COMMON_CD_VOLR;
    common.cd_volume_left = c.volume_left;
    common.cd_volume_right = c.volume_right;
    SpuSetCommonAttr(&common);
    std::vector<s16> f(2 * 8192);
    for (int i = 0; i < 8192; ++i) {
      f[2 * i] = 1000;
      f[2 * i + 1] = 3000;
    }
    spu_stream_push(f.data(), 8192, 44100);
    const std::vector<s16> out = mix(2);
    EXPECT_EQ(out[2], c.left);
    EXPECT_EQ(out[3], c.right);
  }
  // Muted, or the CD mix turned off: silent, but the frames are still consumed.
  spu_stream_mute(1);
  std::vector<s16> out = mix(4);
  for (s16 s : out) EXPECT_EQ(s, 0);
  EXPECT_EQ(spu_stream_consumed(), 6u);
  spu_stream_mute(0);
  out = mix(1);
  EXPECT_EQ(out[0], 500);
  SpuCommonAttr off{};
  off.mask = SPU_COMMON_CD_MIX;
  off.cd_mix = 0;
  SpuSetCommonAttr(&off);
  out = mix(1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(spu_stream_consumed(), 8u);
}

TEST_F(SpuStream, VoicesAndStreamAddUnderTheMainVolume) {
  put_block(0x1000, 0x00, 2, {4, 4, 4, 4});
  play(0, 0x1000, 0x1000);
  std::vector<s16> f(2 * 8192, 100);
  spu_stream_push(f.data(), 8192, 44100);
  SpuCommonAttr common{};
  common.mask = SPU_COMMON_MVOLL | SPU_COMMON_MVOLR;
  common.main_volume_left = 0x4000;
  common.main_volume_right = 0;
  SpuSetCommonAttr(&common);
  const std::vector<s16> out = mix(3);
  const s32 voice = (((16384 * 0x7FFF) >> 15) * 0x4000) >> 15;  // 8191
  EXPECT_EQ(out[4], ((voice * 0x4000) >> 15) + through(100));
  EXPECT_EQ(out[5], through(100)) << "the main volume does not scale the stream";
  // A loud voice and a loud stream clamp.
  std::vector<s16> loud(2 * 8192, 32767);
  spu_stream_flush();
  spu_stream_push(loud.data(), 8192, 44100);
  spu.voices[0].volume_left = 0x7FFF;
  spu.main_left = 0x7FFF;
  put_block(0x1010, 0x00, 2, std::vector<int>(28, 7));
  const std::vector<s16> clamp = mix(40);
  EXPECT_EQ(clamp[2 * 39], 32767);
}

TEST_F(SpuStream, HostileRatesAndCountsAreBounded) {
  std::vector<s16> f(2 * 8192, 1);
  spu_stream_push(f.data(), -5, 37800);
  spu_stream_push(nullptr, 10, 37800);
  EXPECT_EQ(spu_stream_queued(), 0);
  spu_stream_push(f.data(), 8192, 0);
  EXPECT_EQ(spu.ring.rate, 37800) << "a rate of 0 keeps the last one";
  spu_stream_push(f.data(), 1, 2000000000);
  EXPECT_LE(spu.ring.rate, 192000);
  mix(512);
  EXPECT_GT(spu_stream_queued(), 0) << "one buffer cannot drain the ring at any rate";
}
