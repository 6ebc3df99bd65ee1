// .kat banks as VAB images: the bank's layout, which samples are taken, their host PCM, and
// the VAB played through the sound processor as the sound-effect code loads and plays a bank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/dreamcast/dreamcast.h"
#include "media/spu/libspu.h"
#include "media/spu/spu_state.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "tests/support/run_program.h"
#include "tools/make_kat/kat_writer.h"

namespace {

u16 u16_at(const std::vector<u8>& v, std::size_t at) { return static_cast<u16>(v[at] | v[at + 1] << 8); }
u32 u32_at(const std::vector<u8>& v, std::size_t at) { return u16_at(v, at) | static_cast<u32>(u16_at(v, at + 2)) << 16; }

class KatBank : public testing::Test {
 protected:
  void SetUp() override {
    dir = test_temp_dir("Data");
    make_directories((dir + HOST_SEP + "Sounds").c_str());
    setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
    data_folder_forget();
    kat_banks_forget();
    trace_enabled = 1;
  }
  void TearDown() override {
    trace_enabled = 0;
    unsetenv("ZEPT_DATA_DIR");
    data_folder_forget();
  }
  void put(const std::string& name, const std::vector<u8>& bytes) {
    write_file(dir + HOST_SEP + "Sounds" + HOST_SEP + name, std::string(bytes.begin(), bytes.end()));
    data_index_build();
  }
  // The VAB of a request, and what was logged while it was built.
  std::vector<u8> vab(const char* requested, std::string* log = nullptr) {
    u32 size = 0;
    testing::internal::CaptureStderr();
    u8* image = kat_to_vab(requested, &size);
    std::string text = testing::internal::GetCapturedStderr();
    if (log) *log = text;
    std::vector<u8> out(image, image + (image ? size : 0));
    std::free(image);
    return out;
  }
  std::string dir;
};

// The host sample that tone t of program p plays: its body's placeholder number.
int host_sample_of(const std::vector<u8>& v, int p, int t) {
  const u16 programs = u16_at(v, 18);
  const u16 number = u16_at(v, 2080 + 512 * p + 32 * t + 22);
  const std::size_t body = 2592 + 512 * std::size_t{programs} + 32 * (number - 1);
  if (std::memcmp(&v[body + 2], "DCPC", 4) != 0) return -1;
  return static_cast<int>(u32_at(v, body + 6));
}

TEST_F(KatBank, OneLoopingSampleMakesFourPrograms) {
  KatSampleSpec s;
  s.id = 3005;
  s.loop = true;
  s.loop_start = 2;
  s.loop_end = 6;
  s.samples = {1, -2, 300, -4000, 5, 6, 32767, -32768};
  put("SKATE2.KAT", kat_build({s}));
  std::string log;
  std::vector<u8> v = vab("\\SOUNDS\\SKATE2.VAB;1", &log);
  ASSERT_EQ(v.size(), 4704u);
  EXPECT_EQ(std::string(v.begin(), v.begin() + 4), "pBAV");
  EXPECT_EQ(v[4], 7);
  EXPECT_EQ(u32_at(v, 12), 4704u);
  EXPECT_EQ(u16_at(v, 18), 4);   // programs
  EXPECT_EQ(u16_at(v, 20), 6);   // tones of all programs
  EXPECT_EQ(u16_at(v, 22), 2);   // samples, the silent one included
  EXPECT_EQ(v[24], 127);
  EXPECT_EQ(v[25], 64);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(v[32 + 16 * p], p == 3 ? 6 : 0) << p;
    EXPECT_EQ(v[32 + 16 * p + 1], 127);
    EXPECT_EQ(v[32 + 16 * p + 4], 64);
    for (int t = 0; t < 16; ++t) {
      const std::size_t tone = 2080 + 512 * p + 32 * t;
      const bool the_sample = p == 3 && t == 5;
      EXPECT_EQ(v[tone + 2], 127);
      EXPECT_EQ(v[tone + 3], 64);
      EXPECT_EQ(v[tone + 4], 60);
      EXPECT_EQ(v[tone + 7], 127);
      EXPECT_EQ(u16_at(v, tone + 16), the_sample ? 0xA9FF : 0x80FF) << p << "/" << t;
      EXPECT_EQ(u16_at(v, tone + 18), the_sample ? 0x5FCC : 0x1FC0);
      EXPECT_EQ(u16_at(v, tone + 20), p);
      EXPECT_EQ(u16_at(v, tone + 22), the_sample ? 2 : 1);
    }
  }
  const std::size_t sizes = 2080 + 512 * 4;
  EXPECT_EQ(u16_at(v, sizes), 0);
  EXPECT_EQ(u16_at(v, sizes + 2), 4);
  EXPECT_EQ(u16_at(v, sizes + 4), 4);
  EXPECT_EQ(u16_at(v, sizes + 6), 0);
  // Body 1: two silent blocks, the second with the end flag. Body 2: the host sample.
  std::vector<u8> silent(32, 0);
  silent[17] = 1;
  EXPECT_EQ(std::vector<u8>(v.begin() + 4640, v.begin() + 4672), silent);
  const int host = host_sample_of(v, 3, 5);
  const HostPcmSample* pcm = spu_pcm_get(host);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(std::vector<s16>(pcm->data, pcm->data + pcm->count), s.samples);
  EXPECT_TRUE(pcm->loop);
  EXPECT_EQ(pcm->loop_start, 2);
  EXPECT_EQ(pcm->loop_end, 6);
  EXPECT_EQ(pcm->pitch_step, 1933);
  EXPECT_NE(log.find("SKATE2.kat: 1 sounds"), std::string::npos) << log;

  // The same bank by another spelling comes from the cache: the same host sample.
  std::vector<u8> again = vab("skate2.vab");
  EXPECT_EQ(again, v);
}

TEST_F(KatBank, WhichRecordsAreTaken) {
  auto sample = [](u32 id, u32 bits, std::vector<s16> data) {
    KatSampleSpec s;
    s.id = id;
    s.bits = bits;
    s.samples = std::move(data);
    return s;
  };
  std::vector<KatSampleSpec> records = {
      sample(1002, 8, {0x1200, -0x0100, 0x7F00}),  // 8-bit: the high bytes, shifted back up
      sample(0, 16, {7, 8}),
      sample(1002, 16, {9}),                       // the slot is taken: the first stays
      sample(128000, 16, {1}),                     // no place in a VAB
      sample(5016, 16, {1}),
      sample(1001, 12, {1}),                       // bits neither 8 nor 16
      sample(1003, 16, {1}),
      sample(1004, 16, {1}),
  };
  records[6].kind = 2;
  records[7].rate = 0;
  put("LEVEL.KAT", kat_build(records));
  std::string log;
  std::vector<u8> v = vab("LEVEL.VAB", &log);
  ASSERT_EQ(v.size(), 2592u + 2 * 512 + 32 * 3);
  EXPECT_EQ(u16_at(v, 18), 2);
  EXPECT_EQ(u16_at(v, 20), 1 + 3);
  // Program-then-tone order, whatever the order of the records.
  EXPECT_EQ(u16_at(v, 2080 + 22), 2);
  EXPECT_EQ(u16_at(v, 2080 + 512 + 64 + 22), 3);
  const HostPcmSample* eight = spu_pcm_get(host_sample_of(v, 1, 2));
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(std::vector<s16>(eight->data, eight->data + eight->count), (std::vector<s16>{0x1200, -0x0100, 0x7F00}));
  EXPECT_FALSE(eight->loop);
  for (const char* line : {"LEVEL.kat: sound 128000 has no place in a VAB", "LEVEL.kat: sound 5016 has no place in a VAB",
                           "LEVEL.kat: 8 sounds"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(KatBank, DataOutsideTheFileOrNoPlaceGivesTheSilentBankOnly) {
  KatSampleSpec outside;
  outside.id = 200000;
  outside.samples = {1, 2};
  KatSampleSpec far = outside;
  far.id = 1;
  std::vector<u8> file = kat_build({outside, far});
  u32 past = static_cast<u32>(file.size()) - 2;  // the second record's data run past the end
  std::memcpy(&file[4 + 44 + 4], &past, 4);
  put("EMPTY.KAT", file);
  std::vector<u8> v = vab("EMPTY.VAB");
  ASSERT_EQ(v.size(), 2592u + 512 + 32);
  EXPECT_EQ(u16_at(v, 18), 1);
  EXPECT_EQ(u16_at(v, 20), 0);
  EXPECT_EQ(u16_at(v, 22), 1);
  EXPECT_EQ(v[32], 0);
  EXPECT_EQ(u16_at(v, 2080 + 22), 1);
  EXPECT_EQ(v[2592 + 512 + 17], 1);
}

TEST_F(KatBank, DamagedMissingOrMisnamedBanksGiveNone) {
  KatSampleSpec s;
  s.samples = {1};
  put("DAMAGED.KAT", kat_build({s}, 2));  // says two records, holds one
  put("TINY.KAT", {1, 0});
  std::string log;
  EXPECT_TRUE(vab("DAMAGED.VAB", &log).empty());
  EXPECT_NE(log.find("DAMAGED.KAT is damaged"), std::string::npos) << log;
  EXPECT_TRUE(vab("TINY.VAB").empty());
  EXPECT_TRUE(vab("NOWHERE.VAB").empty());
  EXPECT_TRUE(vab("SKATE2.BIN").empty());
  EXPECT_TRUE(vab(".VAB").empty());
  const std::string long_name = std::string(60, 'A') + ".VAB";
  put(std::string(60, 'A') + ".KAT", kat_build({s}));
  EXPECT_TRUE(vab(long_name.c_str()).empty()) << "names of 60 characters do not fit the bank name";
  const std::string longest = std::string(59, 'B') + ".VAB;1";
  put(std::string(59, 'B') + ".KAT", kat_build({s}));
  EXPECT_FALSE(vab(longest.c_str()).empty());
}

TEST_F(KatBank, ABankStopsAt254Samples) {
  std::vector<KatSampleSpec> records;
  for (u32 i = 0; i < 256; ++i) {
    KatSampleSpec s;
    s.id = (i / 16) * 1000 + i % 16;
    s.samples = {static_cast<s16>(i)};
    records.push_back(s);
  }
  put("FULL.KAT", kat_build(records));
  std::string log;
  std::vector<u8> v = vab("FULL.VAB", &log);
  EXPECT_NE(log.find("FULL.kat: too many samples"), std::string::npos) << log;
  ASSERT_EQ(u16_at(v, 22), 255);
  const u16 programs = u16_at(v, 18);
  EXPECT_EQ(programs, 16);  // sample 253 is program 15, tone 13
  ASSERT_EQ(v.size(), 2592u + 512 * programs + 32 * 255);
  const std::size_t sizes = 2080 + 512 * std::size_t{programs};
  for (int k = 1; k <= 255; ++k) EXPECT_EQ(u16_at(v, sizes + 2 * k), 4) << k;
  EXPECT_EQ(u16_at(v, 2080 + 512 * 15 + 32 * 13 + 22), 255);
  EXPECT_EQ(u16_at(v, 2080 + 512 * 15 + 32 * 14 + 22), 1) << "the 255th sample is not taken";
  // Every tone's start address, as the sound-effect code sums the sizes, is its own body.
  for (int p = 0; p < programs; ++p)
    for (int t = 0; t < 16; ++t) {
      const u16 number = u16_at(v, 2080 + 512 * p + 32 * t + 22);
      u32 sum = 0;
      for (int k = 0; k < number; ++k) sum += u16_at(v, sizes + 2 * k);
      ASSERT_EQ(8 * sum, 32u * (number - 1));
    }
}

// ---- played through the sound processor ----------------------------------------------------------

// The bank loaded and tone (program, tone) played as the sound-effect code does: the header is
// kept, the bodies go to sound memory, and a voice gets the tone's pitch, start and envelope.
int play_tone(const std::vector<u8>& v, int program, int tone, int voice) {
  const u32 h = 2592 + 512 * u32{u16_at(v, 18)};
  const u32 body = (u32_at(v, 12) + 63 - h) & ~63u;
  std::vector<u8> bodies(body, 0);
  std::memcpy(bodies.data(), v.data() + h, v.size() - h);
  const s32 address = SpuMalloc(static_cast<s32>(body));
  SpuSetTransferStartAddr(static_cast<u32>(address));
  SpuRead(bodies.data(), body);
  const std::size_t record = 2080 + 512 * std::size_t(program) + 32 * std::size_t(tone);
  u32 sum = 0;
  for (int k = 0; k < u16_at(v, record + 22); ++k) sum += u16_at(v, 2080 + 512 * std::size_t{u16_at(v, 18)} + 2 * k);
  SpuVoiceAttr a{};
  a.voice = 1u << voice;
  a.mask = 0x60093;
  a.volume_left = a.volume_right = 0x3FFF;
  a.pitch = SsPitchFromNote(60, 0, v[record + 4], v[record + 5]);
  a.start_address = static_cast<u32>(address) + 8 * sum;
  a.adsr1 = u16_at(v, record + 16);
  a.adsr2 = u16_at(v, record + 18);
  SpuNSetVoiceAttr(voice, &a);
  SpuSetKey(1, 1u << voice);
  return address;
}

TEST_F(KatBank, ATonePlaysItsSamplesASemitoneBelowTheirRate) {
  spu_state_reset();
  KatSampleSpec s;
  s.id = 1003;
  s.rate = 22050;
  s.loop = true;
  s.samples = kat_square(50, 22050, 12000);
  s.loop_end = static_cast<u32>(s.samples.size());
  put("TONE.KAT", kat_build({s}));
  std::vector<u8> v = vab("TONE.VAB");
  ASSERT_FALSE(v.empty());
  play_tone(v, 1, 3, 4);
  const SpuVoice& voice = spu.voices[4];
  ASSERT_TRUE(voice.active);
  ASSERT_EQ(voice.pcm, spu_pcm_get(host_sample_of(v, 1, 3))) << "the voice plays the host sample";
  EXPECT_EQ(std::vector<s16>(voice.pcm->data, voice.pcm->data + voice.pcm->count), s.samples);

  std::vector<s16> out(2 * 44100);
  spu_mix(reinterpret_cast<u8*>(out.data()), 44100 * 4);
  // A 441 Hz square at 22050 Hz, played one semitone down: 416.2 Hz, 832.5 sign changes a second.
  int changes = 0, peak = 0;
  for (std::size_t i = 2 * 4410 + 2; i < out.size(); i += 2) {
    if ((out[i] < 0) != (out[i - 2] < 0)) ++changes;
    peak = std::max(peak, std::abs(static_cast<int>(out[i])));
  }
  EXPECT_NEAR(changes / 0.9, 832.5, 3);
  EXPECT_GT(peak, 1000) << "heard";
  spu_state_reset();
}

}  // namespace
