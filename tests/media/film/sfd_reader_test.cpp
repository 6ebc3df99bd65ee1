// The film reader over films packed by tools/sfd_mux from streams that ffmpeg encoded: the
// video payload comes through whole, the ADX audio matches a decoder written from the format's
// rules exactly and ffmpeg's decoder closely, and damaged films end cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "media/film/sfd_reader.h"
#include "runtime/host/host.h"
#include "tests/media/mpeg/ffmpeg_tool.h"
#include "tests/support/run_program.h"

namespace {

const std::string mux_tool = std::string(ZEPT_TOOLS_DIR) + "/sfd_mux";

// Takes the options by value so the caller's list stays as it was, then wraps them into one
// command line: the tool first, the options, then video, audio and output. A failed run is
// reported with the tool's output but does not end the test, so callers check the result with
// ASSERT_TRUE.
bool mux(const std::string& video, const std::string& audio, const std::string& out,
         std::vector<std::string> options = {}) {
  options.insert(options.begin(), mux_tool);
  options.insert(options.end(), {video, audio, out});
  const ProgramRun run = run_program(options);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.exit_code == 0;
}

// ---- an ADX decoder written from the format's rules, independent of the reader ------------
std::vector<s16> model_adx(const std::vector<u8>& adx, u32* channels_out) {
  auto be16 = [&](size_t at) { return u32(adx[at] << 8 | adx[at + 1]); };
  auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
  // The samples start four bytes after the offset stored at byte 2: synthetic_adx stores 0x1C, so
  // its first block is at 32.
  const u32 start = be16(2) + 4, block = adx[5], channels = adx[7], rate = be32(8);
  const u32 total = be32(12), highpass = be16(16);
  // The prediction coefficients follow from the high-pass frequency and the sample rate, in fixed
  // point with 12 fraction bits. For 500 Hz at 22050 Hz, c is about 0.8019, which gives c1 = 6569
  // and c2 = -2634 after truncation.
  const double a = std::sqrt(2.0) - std::cos(2.0 * M_PI * highpass / (rate ? rate : 1));
  const double b = std::sqrt(2.0) - 1.0;
  const double c = (a - std::sqrt((a + b) * (a - b))) / b;
  const int c1 = int(c * 8192.0), c2 = int(c * c * -4096.0);
  int hist[2][2] = {};
  std::vector<s16> out;
  *channels_out = channels;
  // A group is one block per channel, and one cut short by the end of the data is dropped whole.
  for (size_t group = start; group + channels * block <= adx.size(); group += channels * block) {
    std::vector<s16> frames(64);
    for (u32 ch = 0; ch < channels; ++ch) {
      const size_t at = group + ch * block;
      const u32 scale = be16(at);
      // A scale with its top bit set marks the end of the stream, so nothing of this group is
      // output.
      if (scale & 0x8000) return out;
      for (int j = 0; j < 32; ++j) {
        // Each byte holds two samples, the high four bits first. They are signed: 7 stays 7, 8
        // becomes -8 and 15 becomes -1.
        int n = (j & 1) ? adx[at + 2 + j / 2] & 15 : adx[at + 2 + j / 2] >> 4;
        if (n >= 8) n -= 16;
        // Each history term is shifted on its own, so each rounds down separately. Adding them
        // before one shift could differ by one, and the tests compare samples exactly.
        int s = n * int(scale + 1) + ((c1 * hist[ch][0]) >> 12) + ((c2 * hist[ch][1]) >> 12);
        s = std::max(-32768, std::min(32767, s));
        // The history takes the clamped value, since later samples are predicted from what was
        // really output.
        hist[ch][1] = hist[ch][0];
        hist[ch][0] = s;
        frames[j * 2 + ch] = s16(s);
        // Mono is written to both sides, so the output has two values per frame whatever the
        // channel count.
        if (channels == 1) frames[j * 2 + 1] = s16(s);
      }
    }
    out.insert(out.end(), frames.begin(), frames.end());
    // The total may fall inside a group. With a total of 100, the fourth group brings the output
    // to 128 frames and the resize cuts it back to 100.
    if (total && out.size() / 2 >= total) {
      out.resize(total * 2);
      return out;
    }
  }
  return out;
}

// Reads until a call gives no frames. The chunk must be at least 32 frames, because the reader
// decodes nothing into less than a block's worth of room. The guard bounds the loop if the reader
// never reports the end.
std::vector<s16> read_all_audio(SfdReader* r, u32 chunk, u32* rate) {
  std::vector<s16> all;
  std::vector<s16> buf(chunk * 2);
  for (int guard = 0; guard < 1000000; ++guard) {
    const u32 n = sfd_decode_audio(r, buf.data(), chunk, rate);
    if (n == 0) break;
    all.insert(all.end(), buf.begin(), buf.begin() + n * 2);
  }
  return all;
}

// The user pointer must be the byte vector given to sfd_set_video_sink; payloads are appended in
// the order they arrive.
void collect_video(void* user, const u8* payload, u32 length) {
  auto* v = static_cast<std::vector<u8>*>(user);
  v->insert(v->end(), payload, payload + length);
}

struct Fixture {
  std::string dir, video, audio;
};

Fixture make_streams(const char* name, int channels, double seconds) {
  Fixture f{test_temp_dir(name), "", ""};
  f.video = f.dir + "/v.m1v";
  f.audio = f.dir + "/a.adx";
  EXPECT_TRUE(encode_test_film({160, 112, 25, 12, 2, 6, "testsrc2", "", ""}, f.video));
  EXPECT_TRUE(run_ffmpeg({"-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=32000:duration=" + std::to_string(seconds), "-f",
                          "lavfi", "-i", "sine=frequency=1250:sample_rate=32000:duration=" + std::to_string(seconds),
                          "-filter_complex",
                          channels == 2 ? "[0][1]amerge=inputs=2,volume=6" : "[0][1]amix=inputs=2,volume=10",
                          "-ac", std::to_string(channels), "-c:a", "adpcm_adx", "-f", "adx", f.audio}));
  return f;
}

// Compares only the length both have in common, so callers must check lengths separately where
// they matter. Identical input gives 99 instead of a division by zero. The 30 dB asked for below
// means noise power of at most a thousandth of the signal's.
double snr_db(const std::vector<s16>& ref, const std::vector<s16>& got) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < ref.size() && i < got.size(); ++i) {
    signal += double(ref[i]) * ref[i];
    const double e = double(ref[i]) - got[i];
    noise += e * e;
  }
  return noise == 0 ? 99.0 : 10.0 * std::log10(signal / noise);
}

std::vector<s16> ffmpeg_pcm(const std::string& input, const std::string& out) {
  EXPECT_TRUE(run_ffmpeg({"-i", input, "-map", "0:a", "-f", "s16le", out}));
  const std::vector<u8> bytes = read_bytes(out);
  std::vector<s16> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  return pcm;
}

TEST(SfdReader, PacketsDeliverTheWholeVideoAndAudioMatchingTheModelAndFfmpeg) {
  for (int channels : {2, 1}) {
    const Fixture f = make_streams(channels == 2 ? "stereo" : "mono", channels, 1.5);
    const std::vector<u8> video = read_bytes(f.video), adx = read_bytes(f.audio);
    u32 model_channels = 0;
    const std::vector<s16> model = model_adx(adx, &model_channels);
    ASSERT_EQ(model_channels, u32(channels));
    const std::vector<s16> ffmpeg = ffmpeg_pcm(f.audio, f.dir + "/ref.raw");

    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--mpeg2-packs", "--decoy-streams", "--payload", "700"}}) {
      const std::string film = f.dir + "/film.sfd";
      ASSERT_TRUE(mux(f.video, f.audio, film, options));
      SfdReader* r = sfd_open(film.c_str());
      ASSERT_NE(r, nullptr);
      std::vector<u8> got_video;
      sfd_set_video_sink(r, collect_video, &got_video);
      u32 rate = 0;
      // Draining the audio also walks through packets, whose video goes to the sink set above. The
      // loop after it fetches the packets that are left, so the video is complete only then.
      const std::vector<s16> audio = read_all_audio(r, 1000, &rate);
      while (sfd_next_packet(r)) {
      }
      EXPECT_EQ(sfd_next_packet(r), 0) << "the end is sticky";
      EXPECT_EQ(got_video, video);
      EXPECT_EQ(rate, 32000u);
      ASSERT_EQ(audio.size(), model.size());
      EXPECT_TRUE(audio == model) << "decoded exactly as the model";
      if (channels == 1) {
        for (size_t i = 0; i < audio.size(); i += 2) ASSERT_EQ(audio[i], audio[i + 1]);
      }
      // The reader gives mono as two equal values per frame while ffmpeg writes one, so every
      // second value is dropped before the two are compared.
      std::vector<s16> ours = audio;
      if (channels == 1) {
        ours.clear();
        for (size_t i = 0; i < audio.size(); i += 2) ours.push_back(audio[i]);
      }
      EXPECT_GE(snr_db(ffmpeg, ours), 30.0) << channels << " channels";
      EXPECT_EQ(sfd_duration(film.c_str()), 1u);
      sfd_close(r);
    }
    // ffmpeg demuxes the packed film too: the same audio as the .adx and every picture.
    const std::string film = f.dir + "/film.sfd";
    // Packed again without options, because the last round of the loop above left the film with
    // decoy streams at this path.
    ASSERT_TRUE(mux(f.video, f.audio, film));
    EXPECT_EQ(ffmpeg_pcm(film, f.dir + "/demuxed.raw"), ffmpeg);
    EXPECT_EQ(ffprobe_picture_types(film), ffprobe_picture_types(f.video));
  }
}

// A hand-made ADX stream: header, then blocks whose samples follow a simple pattern.
std::vector<u8> synthetic_adx(u32 total, u32 groups, u8 block_size, u8 channels) {
  std::vector<u8> a = {0x80, 0x00, 0x00, 0x1C, 3, block_size, 4, channels, 0x00, 0x00, 0x56, 0x22};
  a.insert(a.end(), {u8(total >> 24), u8(total >> 16), u8(total >> 8), u8(total), 0x01, 0xF4, 3, 0});
  a.resize(0x20, 0);
  for (u32 g = 0; g < groups * channels; ++g) {
    a.push_back(0);
    a.push_back(u8(20 + g % 50));
    for (int i = 2; i < block_size; ++i) a.push_back(u8(g * 37 + i * 11));
  }
  a.insert(a.end(), {0x80, 0x01});
  a.resize(a.size() + block_size - 2, 0);
  return a;
}

Fixture synthetic_film(const char* name, const std::vector<u8>& adx) {
  Fixture f{test_temp_dir(name), "", ""};
  f.video = f.dir + "/v.m1v";
  f.audio = f.dir + "/a.adx";
  EXPECT_TRUE(encode_test_film({96, 64, 4, 12, 0, 8, "testsrc2", "", ""}, f.video));
  EXPECT_TRUE(write_file(f.audio, std::string(adx.begin(), adx.end())));
  return f;
}

TEST(SfdReader, TotalSampleCountEndsTheAudioMidBlock) {
  const Fixture f = synthetic_film("total", synthetic_adx(100, 10, 18, 1));
  ASSERT_TRUE(mux(f.video, f.audio, f.dir + "/film.sfd", {"--payload", "50"}));
  SfdReader* r = sfd_open((f.dir + "/film.sfd").c_str());
  ASSERT_NE(r, nullptr);
  s16 frames[64 * 2];
  u32 rate = 0;
  std::vector<u32> counts;
  for (int i = 0; i < 6; ++i) counts.push_back(sfd_decode_audio(r, frames, 40, &rate));
  // Room for 40 frames holds one whole block of 32, so that is what a call gives. Three blocks
  // make 96 frames, and the total of 100 leaves 4 for the fourth call although the stream has more
  // blocks.
  EXPECT_EQ(counts, (std::vector<u32>{32, 32, 32, 4, 0, 0}));
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(sfd_decode_audio(r, frames, 31, &rate), 0u) << "below one block nothing is decoded";
  sfd_close(r);

  // Blocks beyond the total: a seek past it resumes with nothing left to give.
  const Fixture g = synthetic_film("beyond", synthetic_adx(100, 400, 18, 1));
  ASSERT_TRUE(mux(g.video, g.audio, g.dir + "/film.sfd", {"--payload", "200"}));
  r = sfd_open((g.dir + "/film.sfd").c_str());
  ASSERT_NE(r, nullptr);
  sfd_seek(r, s64(file_size((g.dir + "/film.sfd").c_str()) / 2));
  // The seek lands past block 4, so the position in samples is already above the total of 100 and
  // the next decode must give nothing.
  EXPECT_GT(r->decoded, 100u);
  EXPECT_EQ(sfd_decode_audio(r, frames, 64, &rate), 0u);
  sfd_close(r);
}

TEST(SfdReader, SeekResumesAudioAtABlockGroupWithTheTotalKept) {
  // The total, 12795, ends five frames short of the last group, so a seek that loses count of it
  // would return too many frames.
  const u32 groups = 400, total = groups * 32 - 5;
  const std::vector<u8> adx = synthetic_adx(total, groups, 18, 2);
  const Fixture f = synthetic_film("seek", adx);
  const std::string film = f.dir + "/film.sfd";
  ASSERT_TRUE(mux(f.video, f.audio, film, {"--payload", "333"}));
  SfdReader* r = sfd_open(film.c_str());
  ASSERT_NE(r, nullptr);
  u32 rate = 0;
  const u32 whole = u32(read_all_audio(r, 256, &rate).size() / 2);
  EXPECT_EQ(whole, total);
  const u64 middle = file_size(film.c_str()) / 2;
  sfd_seek(r, s64(middle));
  EXPECT_GE(sfd_tell(r), middle);
  // Audio must resume on the first block of a group, or the channels would swap. The position in
  // frames follows from the whole groups skipped, 32 frames each.
  EXPECT_EQ((r->audio_start - r->data_start) % r->group_size, 0u);
  EXPECT_EQ(r->decoded, u32((r->audio_start - r->data_start) / r->group_size * 32));
  const u32 skipped = r->decoded;
  EXPECT_GT(skipped, 0u);
  // From the first whole group on, with a fresh history: the model decoding from there.
  std::vector<u8> tail(adx.begin(), adx.begin() + 0x20);
  // audio_start counts bytes of the ADX stream, header included, so it indexes the original data
  // directly. Header and remaining blocks together form a valid shorter stream for the model.
  tail.insert(tail.end(), adx.begin() + r->audio_start, adx.end());
  // The total in bytes 12 to 15, high byte first, is lowered by the frames skipped, so the model
  // stops at the same frame as the reader.
  tail[12] = u8((total - skipped) >> 24), tail[13] = u8((total - skipped) >> 16);
  tail[14] = u8((total - skipped) >> 8), tail[15] = u8(total - skipped);
  u32 channels = 0;
  const std::vector<s16> expected = model_adx(tail, &channels);
  const std::vector<s16> after = read_all_audio(r, 100, &rate);
  EXPECT_EQ(after.size() / 2, total - skipped);
  EXPECT_TRUE(after == expected);
  sfd_seek(r, 0);
  EXPECT_EQ(read_all_audio(r, 256, &rate).size() / 2, total) << "a seek to 0 starts over";
  sfd_close(r);
}

TEST(SfdReader, BadInputIsRefusedOrEndsCleanly) {
  // Not a program stream; an ADX block size below 18 (no audio, the video still comes).
  const Fixture f = synthetic_film("bad", synthetic_adx(64, 4, 5, 2));
  EXPECT_EQ(sfd_open(f.video.c_str()), nullptr);
  EXPECT_EQ(sfd_open((f.dir + "/missing.sfd").c_str()), nullptr);
  EXPECT_EQ(sfd_duration(f.video.c_str()), 0u);
  const std::string film = f.dir + "/film.sfd";
  // Without an end code the reader has to recognise the end from the file running out.
  ASSERT_TRUE(mux(f.video, f.audio, film, {"--no-end-code"}));
  const std::vector<u8> video = read_bytes(f.video);
  SfdReader* r = sfd_open(film.c_str());
  std::vector<u8> got;
  sfd_set_video_sink(r, collect_video, &got);
  s16 frames[64];
  u32 rate = 0;
  EXPECT_EQ(sfd_decode_audio(r, frames, 32, &rate), 0u);
  // With no usable audio header the rate is still set, to 44100, so a caller does not read an
  // unset value.
  EXPECT_EQ(rate, 44100u);
  while (sfd_next_packet(r)) {
  }
  EXPECT_EQ(got, video);
  sfd_close(r);
  EXPECT_EQ(sfd_duration(film.c_str()), 0u);

  // A film cut anywhere gives a prefix of its video and of its audio, and ends.
  const Fixture g = synthetic_film("cut", synthetic_adx(3000, 100, 18, 1));
  ASSERT_TRUE(mux(g.video, g.audio, g.dir + "/film.sfd", {"--payload", "400", "--mpeg2-packs", "--decoy-streams"}));
  const std::vector<u8> whole = read_bytes(g.dir + "/film.sfd");
  // Steps of 97 bytes put the cuts at varied places in packs, packet headers and payloads. Only
  // the first cut, of one byte, is too short for a four-byte start code and must be refused.
  for (size_t cut = 1; cut < whole.size(); cut += 97) {
    const std::string path = g.dir + "/cut.sfd";
    ASSERT_TRUE(write_file(path, std::string(whole.begin(), whole.begin() + cut)));
    SfdReader* c = sfd_open(path.c_str());
    if (cut < 4) {
      EXPECT_EQ(c, nullptr);
      continue;
    }
    ASSERT_NE(c, nullptr);
    std::vector<u8> v;
    sfd_set_video_sink(c, collect_video, &v);
    const std::vector<s16> audio = read_all_audio(c, 64, &rate);
    while (sfd_next_packet(c)) {
    }
    // Compares just as many bytes as arrived, which makes this a prefix check. For the audio only
    // the length is checked, against the total of 3000.
    EXPECT_TRUE(std::equal(v.begin(), v.end(), read_bytes(g.video).begin()));
    EXPECT_LE(audio.size() / 2, 3000u);
    sfd_close(c);
  }
}

}  // namespace
