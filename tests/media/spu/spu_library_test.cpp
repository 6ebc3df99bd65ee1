// The sound library replacements: allocation, transfers, attributes, keys and pitch from notes.
#include <cmath>

#include "media/audio/audio.h"
#include "tests/media/spu/spu_test_support.h"

namespace {
using SpuLibrary = SpuTest;
}

TEST_F(SpuLibrary, MallocAndTransfersStayInSoundMemory) {
  EXPECT_EQ(SpuInitMalloc(4, nullptr), 4);
  // Sizes round up to 16 bytes: one byte at 0x1010 moves the next address to 0x1020, and 0x20 more
  // move it to 0x1040.
  EXPECT_EQ(SpuMalloc(1), 0x1010);
  EXPECT_EQ(SpuMalloc(0x20), 0x1020);
  EXPECT_EQ(SpuMalloc(0x7F000), -1) << "0x1040 + 0x7F000 passes the end";
  EXPECT_EQ(SpuMalloc(-1), -1);
  // The refused requests took nothing, so the whole rest from 0x1040 to the end still fits, and
  // after it not even one byte does.
  EXPECT_EQ(SpuMalloc(0x80000 - 0x1040), 0x1040);
  EXPECT_EQ(SpuMalloc(1), -1);
  SpuInitMalloc(0, nullptr);
  EXPECT_EQ(SpuMalloc(16), 0x1010);

  // The address keeps its low 19 bits, which is eight bytes before the end. Values 1 to 8 fill
  // those, 9 to 16 wrap to address 0, and the transfer address is left at 8.
  EXPECT_EQ(SpuSetTransferStartAddr(0xFFFFFFF8u), 0x7FFF8u);
  u8 data[16];
  for (int i = 0; i < 16; ++i) data[i] = static_cast<u8>(i + 1);
  EXPECT_EQ(SpuRead(data, 16), 16u);
  EXPECT_EQ(spu.ram[0x7FFF8], 1);
  EXPECT_EQ(spu.ram[0x7FFFF], 8);
  EXPECT_EQ(spu.ram[0], 9);
  EXPECT_EQ(spu.ram[7], 16);
  EXPECT_EQ(spu.transfer, 8u);
  // Longer than sound memory: only the last 512 KB can remain, in their wrapped places.
  std::vector<u8> big(SPU_RAM_SIZE + 32);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i * 7);
  SpuSetTransferStartAddr(0x100);
  SpuRead(big.data(), static_cast<u32>(big.size()));
  EXPECT_EQ(spu.transfer, 0x120u);
  // Byte i lands at (0x100 + i) modulo the memory size, so the last 32 bytes overwrite 0x100 to
  // 0x11F. From 0x120 on the first pass remains, starting with byte 32.
  EXPECT_EQ(spu.ram[0x100], static_cast<u8>(SPU_RAM_SIZE * 7));
  EXPECT_EQ(spu.ram[0x11F], static_cast<u8>((SPU_RAM_SIZE + 31) * 7));
  EXPECT_EQ(spu.ram[0x120], static_cast<u8>(32 * 7));
  EXPECT_EQ(SpuIsTransferCompleted(0), 1);
}

TEST_F(SpuLibrary, VoiceAttributesInTheirOrder) {
  SpuVoiceAttr a{};
  a.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_NOTE | SPU_VOICE_SAMPLE_NOTE |
           SPU_VOICE_WDSA | SPU_VOICE_LSAX | SPU_VOICE_ADSR_ADSR1;
  a.volume_left = -100;
  a.volume_right = 200;
  a.pitch = 0xFFFF;
  a.sample_note = 48;
  a.note = 60;  // an octave above the sample note, with the sample note set in this same call
  a.start_address = 0x12345678;
  a.loop_address = 0xFFFFFFFF;
  // From the top: attack shift 31, attack step 2, decay shift 10, and sustain level 3, which is
  // stored as (3 + 1) * 2048 = 8192.
  a.adsr1 = (0x1F << 10) | (2 << 8) | (0xA << 4) | 3;
  a.adsr2 = 0xFFFF;  // ignored without the ADSR2 bit
  SpuNSetVoiceAttr(5, &a);
  const SpuVoice& v = spu.voices[5];
  EXPECT_EQ(v.volume_left, -100);
  EXPECT_EQ(v.volume_right, 200);
  EXPECT_EQ(v.pitch, 8192) << "the note overrides the pitch";
  // Addresses are cut to 19 bits rather than refused.
  EXPECT_EQ(v.start, 0x45678u);
  EXPECT_EQ(v.loop, 0x7FFFFu);
  EXPECT_EQ(v.attack_shift, 0x1F);
  EXPECT_EQ(v.attack_step, 2);
  EXPECT_EQ(v.decay_shift, 0xA);
  EXPECT_EQ(v.sustain_level, 4 * 2048);
  EXPECT_EQ(v.release_shift, 0);
  EXPECT_EQ(v.sustain_rate, 0);
  EXPECT_EQ(v.sustain_decrease, 0);

  // Without the note bit the pitch field counts, and 0xFFFF is limited to 0x3FFF.
  a.mask = SPU_VOICE_PITCH;
  SpuNSetVoiceAttr(6, &a);
  EXPECT_EQ(spu.voices[6].pitch, 0x3FFF);
  a.mask = SPU_VOICE_NOTE;
  a.note = 200;
  SpuNSetVoiceAttr(7, &a);
  EXPECT_EQ(spu.voices[7].pitch, 16383) << "capped";
  SpuNSetVoiceAttr(24, &a);  // ignored
  SpuNSetVoiceAttr(-1, &a);
  SpuNSetVoiceAttr(0, nullptr);

  SpuVoiceAttr q{};
  // With two bits set, the lowest voice answers: the values expected below are those of voice 5.
  q.voice = (1u << 9) | (1u << 5);
  // A value the voice does not hold, so the 0 expected below shows that the call wrote this field.
  q.envelope = 77;
  SpuGetVoiceAttr(&q);
  EXPECT_EQ(q.current_volume_left, -100);
  EXPECT_EQ(q.current_volume_right, 200);
  EXPECT_EQ(q.pitch, 8192);
  EXPECT_EQ(q.start_address, 0x45678u);
  EXPECT_EQ(q.loop_address, 0x7FFFFu);
  EXPECT_EQ(q.envelope, 0);
  EXPECT_EQ(q.volume_left, 0) << "nothing else is written";
  u16 pitch = 1;
  s16 level = 1;
  SpuGetVoicePitch(5, &pitch);
  SpuGetVoiceEnvelope(5, &level);
  EXPECT_EQ(pitch, 8192);
  EXPECT_EQ(level, 0);
  SpuGetVoicePitch(24, &pitch);
  SpuGetVoicePitch(5, nullptr);
}

TEST_F(SpuLibrary, PitchFromNote) {
  // The expected pitch is 4096 * 2^((note - centre) / 12 + (fine - centre_fine) / 1536), capped at
  // 16383. A semitone is 128 fine steps, so 64 of them give 4096 * 2^(1/24) = 4216, and two
  // octaves up would be 16384, one past the cap.
  const struct {
    s16 note, fine;
    u8 centre, centre_fine;
    u16 pitch;
  } cases[] = {
      {60, 0, 60, 0, 4096},
      {72, 0, 60, 0, 8192},
      {48, 0, 60, 0, 2048},
      {61, 0, 60, 0, static_cast<u16>(std::lround(4096 * std::pow(2.0, 128 / 1536.0)))},
      {60, 64, 60, 0, 4216},
      {60, 0, 60, 127, static_cast<u16>(std::lround(4096 * std::pow(2.0, -127 / 1536.0)))},
      {84, 0, 60, 0, 16383},
      {120, 0, 0, 0, 16383},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SsPitchFromNote(c.note, c.fine, c.centre, c.centre_fine), c.pitch) << c.note << " " << c.fine;
}

TEST_F(SpuLibrary, InitClearsSoundMemoryAndVoicesAndFlushesTheStream) {
  // Each step up to _SpuInit moves some state away from its initial value; otherwise the checks
  // after it would prove nothing.
  spu.ram[100] = 5;
  SpuSetTransferStartAddr(0x4000);
  SpuMalloc(64);
  SpuSetKey(1, 0xFFFFFF);
  std::vector<s16> f(2 * 100, 3);
  spu_stream_push(f.data(), 100, 37800);
  SpuCommonAttr common{};
  common.mask = SPU_COMMON_MVOLL;
  common.main_volume_left = 5;
  SpuSetCommonAttr(&common);
  _SpuInit();
  SpuStart();
  EXPECT_EQ(spu.ram[100], 0);
  EXPECT_EQ(spu.transfer, 0u);
  EXPECT_EQ(SpuMalloc(1), 0x1010);
  for (const SpuVoice& v : spu.voices) EXPECT_FALSE(v.active);
  EXPECT_EQ(spu.main_left, 0x7FFF);
  EXPECT_EQ(spu_stream_queued(), 0);
  // Flushed frames count as consumed, so the total reaches 100 although nothing was mixed.
  EXPECT_EQ(spu_stream_consumed(), 100u);
}

TEST_F(SpuLibrary, KeyTracesWhenAsked) {
  // The flag is global, so it is cleared again before the checks, and only the calls in between
  // write to the captured log.
  spu_trace = true;
  testing::internal::CaptureStderr();
  SpuVoiceAttr a{};
  a.mask = SPU_VOICE_WDSA | SPU_VOICE_LSAX | SPU_VOICE_PITCH | SPU_VOICE_VOLL | SPU_VOICE_VOLR;
  a.start_address = 0x1230;
  a.loop_address = 0x2000;
  a.pitch = 0x1000;
  a.volume_left = 100;
  a.volume_right = -100;
  SpuNSetVoiceAttr(2, &a);
  SpuSetKey(1, 1u << 2);
  SpuSetKey(0, 1u << 2);
  const std::string log = testing::internal::GetCapturedStderr();
  spu_trace = false;
  EXPECT_NE(log.find("spu: key on voice 2: addr 01230 loop 02000 pitch 1000 vol 100/-100 pcm -1"), std::string::npos)
      << log;
  // No frame is mixed between key on and key off, so the envelope has not left 0.
  EXPECT_NE(log.find("spu: key off voice 2 (env 0)"), std::string::npos) << log;
}
