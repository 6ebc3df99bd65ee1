// Movies from the test encoder go through ffmpeg's psxstr demuxer and mdec decoder and through
// ours: the frames gathered from the sectors must be ffmpeg's packets byte for byte, and our
// pictures (bit stream to MDEC codes to pixels) must be ffmpeg's within 38 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/str/str_vlc.h"
#include "media/mdec/mdec.h"
#include "media/stream/stream_ring.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"
#include "tools/str_encode/str_movie.h"

namespace {

constexpr u32 kRing = 0x80100000, kRingSectors = 256;
constexpr u32 kVlc = 0x80180000, kSlice = 0x801c0000;
const char* const kFfmpeg = "/usr/bin/ffmpeg";

struct Case {
  const char* name;
  int version, width, height, q, frames;
};

// ffmpeg is a program of the Linux host: under Wine it runs as a Unix program, so its paths are
// the Unix side's and what it prints goes to a log beside its output.
void run_ffmpeg(const std::string& movie, const std::vector<std::string>& output_args, const std::string& output) {
  const std::string log = output + ".log";
  std::string script = std::string(kFfmpeg) + " -nostdin -v error -y -f psxstr -i " + shell_quoted(unix_path(movie)) +
                       " -map 0:v:0";
  for (const std::string& arg : output_args) script += " " + shell_quoted(arg);
  script += " " + shell_quoted(unix_path(output)) + " >" + shell_quoted(unix_path(log)) + " 2>&1";
  EXPECT_EQ(run_unix_command(script), 0) << read_file(log);
}

// Packet sizes from ffmpeg's frame checksum listing.
std::vector<size_t> packet_sizes(const std::string& listing) {
  std::vector<size_t> sizes;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int stream;
    long long dts, pts, duration;
    size_t size;
    if (std::sscanf(line.c_str(), "%d, %lld, %lld, %lld, %zu", &stream, &dts, &pts, &duration, &size) == 5)
      sizes.push_back(size);
  }
  return sizes;
}

// ffmpeg's 4:2:0 full-range pictures as RGB: each chroma sample covers 2 x 2 pixels, as the MDEC's do.
std::vector<u8> yuv_to_rgb(const u8* yuv, int w, int h) {
  std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
  const u8* cb = yuv + w * h;
  const u8* cr = cb + (w / 2) * (h / 2);
  auto clamp = [](double v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double Y = yuv[y * w + x], U = cb[(y / 2) * (w / 2) + x / 2] - 128.0, V = cr[(y / 2) * (w / 2) + x / 2] - 128.0;
      u8* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = clamp(Y + 1.402 * V);
      p[1] = clamp(Y - 0.344136 * U - 0.714136 * V);
      p[2] = clamp(Y + 1.772 * U);
    }
  return rgb;
}

double psnr(const std::vector<u8>& a, const std::vector<u8>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

// Our picture of one frame of the ring: bit stream to codes, codes to 24-bit or 15-bit pixels,
// read out in 16-pixel-wide slices as the game's movie player does.
std::vector<u8> decode_picture(u32 frame, int w, int h, bool rgb24) {
  StrVlcOutputLimit = 0x00FFFFFF;
  EXPECT_EQ(DecDCTvlc3(frame, kVlc), 0u);
  DecDCTin(kVlc, rgb24 ? 1 : 0);
  std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
  const int depth = rgb24 ? 3 : 2;
  for (int x = 0; x < w; x += 16) {
    DecDCTReadOut(kSlice, 16 * h * depth / 4);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < 16; ++c) {
        u8* p = &rgb[(static_cast<size_t>(r) * w + x + c) * 3];
        if (rgb24) {
          std::memcpy(p, psx_ptr<u8>(kSlice + (r * 16 + c) * 3), 3);
        } else {
          const u16 v = *psx_ptr<u16>(kSlice + (r * 16 + c) * 2);
          p[0] = static_cast<u8>((v & 31) << 3);
          p[1] = static_cast<u8>((v >> 5 & 31) << 3);
          p[2] = static_cast<u8>((v >> 10 & 31) << 3);
        }
      }
  }
  return rgb;
}

class StrAgainstFfmpeg : public testing::TestWithParam<Case> {};

TEST_P(StrAgainstFfmpeg, FramesAndPicturesMatch) {
  const Case c = GetParam();
  const std::string dir = test_temp_dir(c.name);
  const std::string movie = dir + "/movie.str";
  StrMovieOptions o;
  o.version = c.version;
  o.width = c.width;
  o.height = c.height;
  o.q = c.q;
  o.frames = c.frames;
  o.audio_every = 8;
  const std::vector<uint8_t> file = str_write_movie(o);
  ASSERT_TRUE(str_write_file(movie, file));

  run_ffmpeg(movie, {"-c", "copy", "-f", "framecrc"}, dir + "/packets.txt");
  run_ffmpeg(movie, {"-c", "copy", "-f", "data"}, dir + "/packets.bin");
  run_ffmpeg(movie, {"-f", "rawvideo", "-pix_fmt", "yuvj420p"}, dir + "/frames.yuv");
  const std::vector<size_t> sizes = packet_sizes(read_file(dir + "/packets.txt"));
  const std::string packets = read_file(dir + "/packets.bin");
  const std::string yuv = read_file(dir + "/frames.yuv");
  ASSERT_EQ(sizes.size(), static_cast<size_t>(c.frames));
  const size_t picture_bytes = static_cast<size_t>(c.width) * c.height * 3 / 2;
  ASSERT_EQ(yuv.size(), picture_bytes * c.frames);

  // Every video sector of the file into the ring, as the stream pump stores them.
  psx_test_clear(kRing, kRingSectors * 2048);
  StSetRing(kRing, kRingSectors);
  StSetStream(0, 0, 0, 0, 0);
  const u32 data_out = 0x801f0000, header_out = 0x801f0004;
  size_t packet_at = 0;
  int frames_seen = 0;
  for (size_t s = 0; s + 2352 <= file.size(); s += 2352) {
    const u8* sector = &file[s];
    if (sector[18] & 4) continue;  // XA audio
    stream_ring_store_sector(sector);
    while (StGetNext(data_out, header_out) == 0) {
      const u32 data = psx_ref<u32>(data_out);
      const u32 frame_size = psx_ref<u32>(psx_ref<u32>(header_out) + 12);
      ASSERT_LT(static_cast<size_t>(frames_seen), sizes.size());
      EXPECT_EQ(frame_size, sizes[frames_seen]);
      EXPECT_EQ(std::memcmp(psx_ptr<u8>(data), packets.data() + packet_at, sizes[frames_seen]), 0)
          << "frame " << frames_seen;
      packet_at += sizes[frames_seen];

      const std::vector<u8> reference =
          yuv_to_rgb(reinterpret_cast<const u8*>(yuv.data()) + picture_bytes * frames_seen, c.width, c.height);
      const double db24 = psnr(decode_picture(data, c.width, c.height, true), reference);
      EXPECT_GE(db24, 38.0) << "frame " << frames_seen << " (24-bit)";
      // 15-bit pixels keep 5 bits of each component: the same picture, coarser.
      const double db15 = psnr(decode_picture(data, c.width, c.height, false), reference);
      EXPECT_GE(db15, 28.0) << "frame " << frames_seen << " (15-bit)";
      EXPECT_EQ(StFreeRing(data), 0u);
      ++frames_seen;
    }
  }
  EXPECT_EQ(frames_seen, c.frames);
  EXPECT_EQ(packet_at, packets.size());
}

INSTANTIATE_TEST_SUITE_P(Movies, StrAgainstFfmpeg,
                         testing::Values(Case{"v3_small", 3, 96, 64, 3, 4}, Case{"v2_small", 2, 64, 48, 6, 3},
                                         Case{"v3_full", 3, 320, 240, 2, 2}, Case{"v2_fine", 2, 48, 32, 1, 2}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
