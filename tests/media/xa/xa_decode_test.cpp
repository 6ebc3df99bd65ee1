// XA ADPCM decoding: 4-bit sectors against ffmpeg's decoder of the same file, and hand-made
// vectors for what ffmpeg does not decode the same way (8-bit units, ranges 13-15).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/xa/xa_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"

namespace {

struct XaCase {
  int channels;
  int rate;
  const char* mode;
};

std::vector<s16> as_samples(const std::string& bytes) {
  std::vector<s16> v(bytes.size() / 2);
  std::memcpy(v.data(), bytes.data(), v.size() * 2);
  return v;
}

// A Mode 2 audio sector with the given coding byte and everything else zero.
std::vector<u8> audio_sector(u8 coding) {
  std::vector<u8> s(XA_SECTOR_BYTES, 0);
  s[15] = 2;
  s[18] = 0x64;
  s[19] = coding;
  return s;
}

u8* group(std::vector<u8>& sector, int g) { return sector.data() + 24 + 128 * g; }

}  // namespace

TEST(XaDecode, MatchesFfmpegForFourBitSectors) {
  const XaCase cases[] = {
      {1, 37800, "mixed"}, {2, 37800, "mixed"}, {1, 18900, "cycle"}, {2, 18900, "search"}, {2, 37800, "cycle"}};
  for (const XaCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, " << c.mode);
    const std::string dir = test_temp_dir("xa_ffmpeg");
    const std::string str = dir + "/audio.str", raw = dir + "/audio.raw";
    ProgramRun enc = run_program({std::string(ZEPT_TOOLS_DIR) + "/xa_encode", str, "--channels",
                                  std::to_string(c.channels), "--rate", std::to_string(c.rate), "--sectors", "8",
                                  "--mode", c.mode});
    ASSERT_EQ(enc.exit_code, 0) << enc.output;
    const std::string ff_log = dir + "/ffmpeg.log";
    const int ff = run_unix_command("/usr/bin/ffmpeg -nostdin -loglevel error -y -f psxstr -i " +
                                    shell_quoted(unix_path(str)) + " -f s16le " + shell_quoted(unix_path(raw)) +
                                    " >" + shell_quoted(unix_path(ff_log)) + " 2>&1");
    ASSERT_EQ(ff, 0) << read_file(ff_log);
    const std::vector<s16> expected = as_samples(read_file(raw));
    ASSERT_EQ(expected.size(), 8u * 4032u) << read_file(ff_log);

    const std::string file = read_file(str);
    ASSERT_EQ(file.size(), 8u * XA_SECTOR_BYTES);
    xa_reset();
    std::vector<s16> ours;
    std::vector<s16> frames(2 * XA_MAX_FRAMES);
    for (int s = 0; s < 8; ++s) {
      int rate = 0;
      const int n = xa_decode_sector(reinterpret_cast<const u8*>(file.data()) + s * XA_SECTOR_BYTES,
                                     frames.data(), &rate);
      ASSERT_EQ(n, c.channels == 2 ? 2016 : 4032);
      ASSERT_EQ(rate, c.rate);
      for (int i = 0; i < n; ++i) {
        if (c.channels == 1) {
          ASSERT_EQ(frames[2 * i], frames[2 * i + 1]) << "mono goes to both channels";
          ours.push_back(frames[2 * i]);
        } else {
          ours.push_back(frames[2 * i]);
          ours.push_back(frames[2 * i + 1]);
        }
      }
    }
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], expected[i]) << "sample " << i;
  }
}

TEST(XaDecode, RangesThirteenToFifteenShiftByNine) {
  for (u8 range : {13, 14, 15}) {
    std::vector<u8> s = audio_sector(0x00);  // 4-bit mono 37800
    for (int g = 0; g < 18; ++g) {
      for (int u = 0; u < 8; ++u) group(s, g)[4 + u] = range;  // filter 0
      std::memset(group(s, g) + 16, 0x77, 112);                 // every nibble 7
    }
    std::vector<s16> frames(2 * XA_MAX_FRAMES);
    xa_reset();
    int rate = 0;
    ASSERT_EQ(xa_decode_sector(s.data(), frames.data(), &rate), 4032);
    for (int i = 0; i < 2 * 4032; ++i) ASSERT_EQ(frames[i], 0x7000 >> 9) << "range " << int(range) << " at " << i;
  }
}

TEST(XaDecode, EightBitUnitsByHand) {
  // Stereo 8-bit 18900 Hz: 4 units per group, 56 frames; unit 0 left, unit 1 right.
  std::vector<u8> s = audio_sector(0x01 | 0x04 | 0x10);
  u8* g0 = group(s, 0);
  g0[4 + 0] = 0x00 | 2;  // left: filter 0, shift 2
  g0[4 + 1] = 0x10 | 0;  // right: filter 1 (60/64 of the previous sample)
  g0[4 + 2] = 0x00 | 0;
  for (int j = 0; j < 28; ++j) {
    g0[16 + 4 * j + 0] = static_cast<u8>(0x80 + j);  // -128 + j
    g0[16 + 4 * j + 1] = j == 0 ? 0x10 : 0x00;      // one impulse, then the filter's decay
    g0[16 + 4 * j + 2] = 0x7F;
  }
  xa_reset();
  std::vector<s16> frames(2 * XA_MAX_FRAMES, 0x5555);
  int rate = 0;
  ASSERT_EQ(xa_decode_sector(s.data(), frames.data(), &rate), 18 * 56);
  EXPECT_EQ(rate, 18900);
  EXPECT_EQ(frames[0], -32768 >> 2);                  // (-128 << 8) >> 2
  EXPECT_EQ(frames[2 * 5], ((-128 + 5) * 256) >> 2);
  EXPECT_EQ(frames[1], 0x1000);                       // 0x10 << 8, nothing before it
  EXPECT_EQ(frames[3], (60 * 0x1000 + 32) >> 6);      // 3840
  EXPECT_EQ(frames[5], (60 * 3840 + 32) >> 6);        // 3600
  EXPECT_EQ(frames[2 * 28], 0x7F00);                  // unit 2: frames 28.. of the left channel
  EXPECT_EQ(frames[2 * 56], 0);                       // group 1 starts with silence
  // Mono 8-bit 37800 Hz: 112 frames a group, every sample on both channels.
  std::vector<u8> m = audio_sector(0x10);
  group(m, 17)[4 + 3] = 4;                            // the last unit of the last group, shift 4
  group(m, 17)[16 + 4 * 27 + 3] = 0xC0;               // its last sample: -64 << 8 >> 4
  ASSERT_EQ(xa_decode_sector(m.data(), frames.data(), &rate), 18 * 112);
  EXPECT_EQ(rate, 37800);
  EXPECT_EQ(frames[2 * 2015], -1024);
  EXPECT_EQ(frames[2 * 2015 + 1], -1024);
}

TEST(XaDecode, HistoryCarriesUntilResetAndDataSectorsAreSkipped) {
  std::vector<u8> s = audio_sector(0x00);
  for (int u = 0; u < 8; ++u) group(s, 0)[4 + u] = 0x10 | 8;  // filter 1, shift 8
  group(s, 0)[16] = 0x03;                                     // unit 0, sample 0: nibble 3
  std::vector<s16> frames(2 * XA_MAX_FRAMES);
  int rate = 0;

  xa_reset();
  ASSERT_EQ(xa_decode_sector(s.data(), frames.data(), &rate), 4032);
  EXPECT_EQ(frames[0], (3 << 12) >> 8) << "after a reset only the scaled raw value";
  const s16 last = frames[2 * 4031];

  // A data sector and a non-Mode-2 sector: nothing written, rate and history untouched.
  std::vector<u8> data = s;
  data[18] = 0x08;
  std::vector<u8> mode1 = s;
  mode1[15] = 1;
  frames[0] = 0x1234;
  rate = -1;
  EXPECT_EQ(xa_decode_sector(data.data(), frames.data(), &rate), 0);
  EXPECT_EQ(xa_decode_sector(mode1.data(), frames.data(), &rate), 0);
  EXPECT_EQ(frames[0], 0x1234);
  EXPECT_EQ(rate, -1);

  // The next audio sector predicts from the first one's last samples.
  ASSERT_EQ(xa_decode_sector(s.data(), frames.data(), &rate), 4032);
  EXPECT_EQ(frames[0], (3 << 12 >> 8) + ((60 * last + 32) >> 6));
  xa_reset();
  ASSERT_EQ(xa_decode_sector(s.data(), frames.data(), &rate), 4032);
  EXPECT_EQ(frames[0], (3 << 12) >> 8);
}
