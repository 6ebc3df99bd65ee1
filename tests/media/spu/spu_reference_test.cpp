// The mixer against a plain frame-by-frame model of the voices, written straight from the
// rules (envelope, ADPCM blocks and their flags, pitch interpolation, volumes, the CD stream),
// over random voices and stream pieces: the mixer's faster paths (block cache, check-free runs,
// the stream without underrun checks) must give the same output.
#include <algorithm>

#include "tests/media/spu/spu_test_support.h"

namespace {

using SpuReference = SpuTest;

s32 clamp(s32 v, s32 lo, s32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Takes 64 bits because the voice sum times the main volume can pass 32 bits before it is shifted
// down.
s16 out16(s64 v) { return static_cast<s16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// Phase is 0 when off, then 1 attack, 2 decay, 3 sustain and 4 release. An index of 28 means the
// decoded block is used up, so the next sample needed loads another.
struct ModelVoice {
  bool active = false;
  s32 phase = 0, counter = 0, level = 0;
  s32 vl = 0, vr = 0, pitch = 0;
  u32 start = 0, loop = 0;
  s32 ar = 0, as = 0, dr = 0, sl = 0, sr = 0, sdec = 0, rr = 0;
  u32 block = 0;
  bool started = false;
  s32 index = 28, flags = 0;
  s32 decoded[28] = {};
  s32 h1 = 0, h2 = 0, pc = 0, prev = 0, cur = 0;

  // The start address is not read here but when the first sample is needed, so a start set in
  // between still counts. The loop address is kept.
  void key_on() {
    active = true;
    phase = 1;
    counter = level = h1 = h2 = pc = prev = cur = 0;
    started = false;
    index = 28;
  }
  // Release goes on from the current level. A second key off must not restart the counter, or it
  // would delay the next step.
  void key_off() {
    if (active && phase != 4) {
      phase = 4;
      counter = 0;
    }
  }
  void decode(const u8* ram, u32 address) {
    static const s32 f0[5] = {0, 60, 115, 98, 122}, f1[5] = {0, 0, -52, -55, -60};
    const u8* b = ram + address;
    block = address;
    flags = b[1];
    // A block with this flag makes itself the loop point, replacing the address set through the
    // attributes.
    if (flags & 4) loop = address;
    s32 shift = b[0] & 15;
    // Shifts 13 to 15 act as 9, and filters above 4 act as 4, which also keeps the table index in
    // range.
    if (shift >= 13) shift = 9;
    const s32 filter = std::min(b[0] >> 4, 4);
    for (int i = 0; i < 28; ++i) {
      const s32 n = (b[2 + i / 2] >> ((i & 1) * 4)) & 15;
      // Puts the nibble in the top four bits to give it its sign: 7 becomes 28672 and 8 becomes
      // -32768.
      const s32 raw = static_cast<s16>(static_cast<u16>(n << 12));
      // The filter weights are in 64ths, and 32 rounds them. The clamped value goes into the
      // history, so clipping affects the samples that follow.
      const s32 s = clamp((raw >> shift) + ((f0[filter] * h1 + f1[filter] * h2 + 32) >> 6), -32768, 32767);
      h2 = h1;
      h1 = s;
      decoded[i] = s;
    }
  }
  // One frame; adds the voice's contribution.
  void frame(const u8* ram, s32& left, s32& right) {
    if (!active) return;
    // The envelope moves before the sample is made, so even the first frame after key on uses a
    // level already stepped once.
    s32 s = 0, k = 0;
    switch (phase) {
      case 1: s = ar; k = 7 - as; break;
      case 2: s = dr; k = -8; break;
      case 3: s = sr; k = sdec ? -8 : 7; break;
      case 4: s = rr; k = -8; break;
    }
    bool apply;
    // Fast rates step on each frame with a larger step: shift 0 and attack step 0 add 7 * 2048 =
    // 14336, reaching the top on the third frame.
    if (s <= 11) {
      apply = true;
      k *= 1 << (11 - s);
    } else {
      // Slow rates step once per period: 2 frames at shift 12, 32768 at shift 26. The cap also
      // keeps the shift count valid, as a sustain rate can be as high as 127.
      const s32 period = s > 26 ? 32768 : 1 << (s - 11);
      apply = ++counter >= period;
    }
    if (apply) {
      counter = 0;
      level = clamp(level + k, 0, 0x7FFF);
    }
    if (phase == 1 && level >= 0x7FFF) {
      phase = 2;
      counter = 0;
    }
    // Tested after the attack check, so one frame can pass through both: sustain level 32768 is
    // never below the peak of 32767, and decay is skipped.
    if (phase == 2 && sl >= level) phase = 3;
    // Only release ends a voice at level 0; one that fades out in sustain stays active.
    if (phase == 4 && level <= 0) {
      active = false;
      phase = 0;
      return;
    }
    pc += pitch;
    // At the highest pitch one frame can take up to four samples, since 4095 + 16383 = 20478.
    while (pc > 4095) {
      pc -= 4096;
      prev = cur;
      if (index <= 27) {
        cur = decoded[index++];
        continue;
      }
      u32 next;
      if (!started) {
        next = start & 0x7FFF0;
        started = true;
      } else if (!(flags & 1)) {
        // The flags tested here belong to the block just finished, so its 28 samples are taken
        // before it ends or jumps. The mask wraps the end of memory to 0.
        next = (block + 16) & 0x7FFF0;
      } else if (flags & 2) {
        // With flags 7 a block has just made itself the loop point, so it repeats until the voice
        // is changed.
        next = loop & 0x7FFF0;
      } else {
        // Ending data cuts the voice off without a release, and this frame adds nothing.
        active = false;
        phase = 0;
        level = 0;
        return;
      }
      decode(ram, next);
      cur = decoded[0];
      index = 1;
    }
    // Output runs between the last two samples taken: from 100 to 300 with a counter of 1024 gives
    // 150.
    s32 v = prev + (((cur - prev) * pc) >> 12);
    v = (v * level) >> 15;
    left += (v * vl) >> 15;
    right += (v * vr) >> 15;
  }
};

// The CD stream ring, frame by frame.
struct ModelRing {
  // Frames are never erased; read moves on instead, so the queue is whatever lies after it.
  std::vector<s16> frames;  // queued, oldest first
  size_t read = 0;
  s32 rate = 37800;
  u32 phase = 0;
  s32 prev[2] = {0, 0}, cur[2] = {0, 0};
  bool primed = false;

  void frame(s32& left, s32& right, const s32* matrix, s32 volume_left, s32 volume_right) {
    left = right = 0;
    const size_t queued = frames.size() / 2 - read;
    if (!primed) {
      if (queued < SPU_STREAM_PRIME) return;
      primed = true;
    }
    // Frames to advance in 16.16 fixed point. At 96000 Hz the product passes 32 bits, hence the
    // 64-bit step.
    phase += static_cast<u32>(static_cast<u64>(rate) * 65536 / 44100);
    while (phase > 0xFFFF) {
      phase -= 0x10000;
      prev[0] = cur[0];
      prev[1] = cur[1];
      // Running dry silences this frame and waits for a full prime again, while the phase keeps
      // its remainder.
      if (read == frames.size() / 2) {
        primed = false;
        cur[0] = cur[1] = 0;
        return;
      }
      cur[0] = frames[2 * read];
      cur[1] = frames[2 * read + 1];
      ++read;
    }
    const s32 t = static_cast<s32>(phase >> 4);
    const s32 l = prev[0] + (((cur[0] - prev[0]) * t) >> 12);
    const s32 r = prev[1] + (((cur[1] - prev[1]) * t) >> 12);
    // The matrix runs left to left, left to right, right to right, right to left, with 128 as
    // unity. The sum is clamped before the volume is applied.
    left = (clamp((l * matrix[0] + r * matrix[3]) >> 7, -32768, 32767) * volume_left) >> 15;
    right = (clamp((l * matrix[1] + r * matrix[2]) >> 7, -32768, 32767) * volume_right) >> 15;
  }
};

u32 seed = 99;
u32 rnd(u32 n) {
  seed = seed * 1664525u + 1013904223u;
  // Drops the low 8 bits, which repeat after short cycles in a generator of this kind.
  return (seed >> 8) % n;
}

}  // namespace

TEST_F(SpuReference, RandomVoicesMixAsTheFrameByFrameModel) {
  for (u32 start_seed : {99u, 7u, 12345u}) {
    SCOPED_TRACE(testing::Message() << "seed " << start_seed);
    spu_state_reset();
    seed = start_seed;
    // Sound memory: blocks of random data and flags, mostly playing on, some ending, some looping.
    for (u32 a = 0x1000; a < 0x9000; a += 16) {
      // Filter 5 and shifts 13 to 15 turn up too, so the limits in decode are exercised.
      spu.ram[a] = static_cast<u8>(rnd(6) << 4 | rnd(16));
      const u32 f = rnd(40);
      spu.ram[a + 1] = static_cast<u8>(f == 0 ? 1 : f == 1 ? 3 : f == 2 ? 4 : f == 3 ? 7 : 0);
      for (int i = 2; i < 16; ++i) spu.ram[a + i] = static_cast<u8>(rnd(256));
    }
    const u8* ram = spu.ram;
    ModelVoice model[SPU_VOICES];
    ModelRing ring;
    const u8 matrix_bytes[4] = {100, 40, 120, 20};
    spu_cd_mix(matrix_bytes);
    const s32 matrix[4] = {100, 40, 120, 20};
    // Main volumes of either sign (the last seed's inverts the left channel).
    const s32 main_left = start_seed == 12345u ? -0x8000 : 0x7FFF, main_right = start_seed == 7u ? 0x1234 : 0x5000;
    SpuCommonAttr common{};
    common.mask = SPU_COMMON_MVOLL | SPU_COMMON_MVOLR;
    common.main_volume_left = static_cast<s16>(main_left);
    common.main_volume_right = static_cast<s16>(main_right);
    SpuSetCommonAttr(&common);

    std::vector<s16> got, want;
    for (int round = 0; round < 60; ++round) {
      // Between buffers: new attributes, key ons and key offs, as the game would make them.
      for (int n = 0; n < SPU_VOICES; ++n) {
        if (rnd(3) != 0) continue;
        ModelVoice& m = model[n];
        SpuVoiceAttr a{};
        a.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_WDSA | SPU_VOICE_LSAX |
                 SPU_VOICE_ADSR_ADSR1 | SPU_VOICE_ADSR_ADSR2;
        a.volume_left = static_cast<s16>(rnd(0x10000) - 0x8000);
        a.volume_right = static_cast<s16>(rnd(0x8000));
        a.pitch = static_cast<u16>(rnd(4) == 0 ? 0x1000 : rnd(0x4000));
        // Often not a multiple of 16; the model aligns it only when it loads the block.
        a.start_address = 0x1000 + rnd(0x8000);
        a.loop_address = 0x1000 + rnd(0x8000);
        a.adsr1 = static_cast<u16>(rnd(0x10000));
        a.adsr2 = static_cast<u16>(rnd(0x10000));
        SpuNSetVoiceAttr(n, &a);
        m.vl = a.volume_left;
        m.vr = a.volume_right;
        m.pitch = a.pitch & 0x3FFF;
        m.start = a.start_address;
        m.loop = a.loop_address;
        m.ar = (a.adsr1 >> 10) & 31;
        m.as = (a.adsr1 >> 8) & 3;
        m.dr = (a.adsr1 >> 4) & 15;
        m.sl = ((a.adsr1 & 15) + 1) * 2048;
        m.rr = a.adsr2 & 31;
        m.sr = (a.adsr2 >> 6) & 127;
        m.sdec = (a.adsr2 >> 14) & 1;
        // Half the voices are keyed on and a quarter off; the rest go on playing with the new
        // attributes.
        const u32 what = rnd(4);
        if (what <= 1) {
          SpuSetKey(1, 1u << n);
          m.key_on();
        } else if (what == 2) {
          SpuSetKey(0, 1u << n);
          m.key_off();
        }
      }
      // The stream: pieces of random audio at XA, film or odd rates, sometimes none for a while.
      if (rnd(3) != 0) {
        static const s32 rates[] = {37800, 18900, 44100, 48000, 22050, 96000};
        const int count = static_cast<int>(rnd(6000));
        std::vector<s16> piece(2 * static_cast<size_t>(count));
        for (s16& x : piece) x = static_cast<s16>(rnd(0x10000));
        const s32 rate = rates[rnd(6)];
        spu_stream_push(piece.data(), count, rate);
        // An empty push must leave the rate as it was, so the model skips it.
        if (count > 0) {
          ring.rate = rate;
          ring.frames.insert(ring.frames.end(), piece.begin(), piece.end());
          // A full ring drops its oldest frames.
          ring.read = std::max(ring.read, ring.frames.size() / 2 - std::min<size_t>(ring.frames.size() / 2,
                                                                                    SPU_STREAM_FRAMES));
        }
      }
      // Random lengths cut envelopes, blocks and the stream at arbitrary points, so state carried
      // between buffers is tested as well.
      const int frames = 1 + static_cast<int>(rnd(1500));
      const std::vector<s16> out = mix(frames);
      got.insert(got.end(), out.begin(), out.end());
      for (int i = 0; i < frames; ++i) {
        s32 left = 0, right = 0, cd_left, cd_right;
        for (ModelVoice& m : model) m.frame(ram, left, right);
        ring.frame(cd_left, cd_right, matrix, 32767, 32767);
        // The main volume scales the voices only; the stream is added afterwards, and the total is
        // clamped once.
        want.push_back(out16(((static_cast<s64>(left) * main_left) >> 15) + cd_left));
        want.push_back(out16(((static_cast<s64>(right) * main_right) >> 15) + cd_right));
      }
      for (size_t i = got.size() - out.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "round " << round << ", frame " << (i - (got.size() - out.size())) / 2
                                   << " of " << frames;
      // Comparing state as well catches a difference that is not audible yet, such as in a voice
      // with no volume.
      for (int n = 0; n < SPU_VOICES; ++n) {
        ASSERT_EQ(spu.voices[n].active, model[n].active) << "round " << round << " voice " << n;
        ASSERT_EQ(spu.voices[n].level, model[n].level) << "round " << round << " voice " << n;
      }
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
    int active = 0;
    for (const ModelVoice& m : model) active += m.active;
    // Guards against a run that agrees only because the voices have all gone silent.
    EXPECT_GT(active, 0);
    EXPECT_EQ(static_cast<size_t>(spu_stream_queued()), ring.frames.size() / 2 - ring.read);
  }
}
