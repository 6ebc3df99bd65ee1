// STR movie decoding on one core: a 320 x 240 movie's frames through the bit-stream decoder and
// the MDEC replacement to 24-bit and 15-bit pixels, read out in slices as the game does, beside
// ffmpeg decoding the same movie on one thread in the same run. The goal's figure sets our 24-bit
// RGB beside ffmpeg's decode to rgb24 (its decoder gives planar YUV, which it then converts);
// ffmpeg's YUV alone, without the colour conversion, is printed beside it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "game/engine/str/str_vlc.h"
#include "media/mdec/mdec.h"
#include "media/stream/stream_ring.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "tools/str_encode/str_movie.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// The frames are placed in the mapped memory beyond the game's 2 MB.
constexpr u32 kRing = 0x80100000, kVlc = 0x80180000, kSlice = 0x801c0000;
constexpr u32 kFrames = 0x80200000, kFramesEnd = 0x80700000;

// Processor time of this process, as ffmpeg's own figure is its processor time: a busy machine
// slows both alike rather than one more than the other.
double seconds_since(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

// Frames of the movie as the St ring gathers them.
std::vector<std::vector<u8>> gather_frames(const std::vector<uint8_t>& file) {
  std::vector<std::vector<u8>> frames;
  StSetRing(kRing, 256);
  u32 data = 0, header = 0;
  for (size_t s = 0; s + 2352 <= file.size(); s += 2352) {
    if (file[s + 18] & 4) continue;
    stream_ring_store_sector(&file[s]);
    while (StGetNext(psx_addr(&data), psx_addr(&header)) == 0) {
      const u32 size = psx_ref<u32>(header + 12);
      frames.emplace_back(psx_ptr<u8>(data), psx_ptr<u8>(data) + size);
      StFreeRing(data);
    }
  }
  StUnSetRing();
  return frames;
}

struct Figures {
  double vlc_fps;    // bit stream to MDEC codes alone
  double total_fps;  // and on to pixels
};

Figures our_fps(const std::vector<std::vector<u8>>& frames, bool rgb24, int rounds) {
  StrVlcOutputLimit = 0x00FFFFFF;
  const u32 slice_words = 16 * kHeight * (rgb24 ? 3 : 2) / 4;
  // The frames are placed once: the figures are for decoding, not for copying.
  std::vector<u32> at;
  u32 next = kFrames;
  for (const std::vector<u8>& f : frames) {
    if (next + f.size() > kFramesEnd) break;
    std::memcpy(psx_ptr<u8>(next), f.data(), f.size());
    at.push_back(next);
    next += (static_cast<u32>(f.size()) + 3) & ~3u;
  }
  // The best of several passes: what the code can do when the machine lets it.
  double vlc = 1e9, total = 1e9;
  for (int r = 0; r < rounds; ++r) {
    std::clock_t start = std::clock();
    for (u32 frame : at) str_vlc_decode(frame, 0x10000, kVlc);
    vlc = std::min(vlc, seconds_since(start));
    start = std::clock();
    for (u32 frame : at) {
      DecDCTvlc3(frame, kVlc);
      DecDCTin(kVlc, rgb24 ? 3 : 2);
      for (int x = 0; x < kWidth; x += 16) DecDCTReadOut(kSlice, static_cast<s32>(slice_words));
    }
    total = std::min(total, seconds_since(start));
  }
  return {at.size() / vlc, at.size() / total};
}

// ffmpeg's own account of its decoding time (-benchmark: processor time, start-up left out), best
// of five runs: to packed rgb24 (the conversion on one thread too: -filter_threads 1), or to
// the planar YUV its decoder gives.
double ffmpeg_fps(const std::string& movie, int frames, bool rgb24) {
#if defined(_WIN32)
  // ffmpeg is a program of the Linux host: under Wine it is neither waited for nor given our
  // folder, so the reference figure comes from the Linux build.
  (void)movie;
  (void)frames;
  (void)rgb24;
  return -1.0;
#endif
  std::vector<std::string> args = {"/usr/bin/ffmpeg", "-nostdin", "-benchmark", "-threads", "1", "-filter_threads",
                                   "1", "-f", "psxstr", "-i", movie, "-map", "0:v:0"};
  if (rgb24) args.insert(args.end(), {"-pix_fmt", "rgb24"});
  args.insert(args.end(), {"-f", "null", "-"});
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    std::string output;
    const double seconds = host_run_program(args, {}, "", &output) == 0 ? ffmpeg_processor_seconds(output) : -1.0;
    if (seconds > 0) best = std::min(best, seconds);
  }
  return best < 1e9 ? frames / best : -1.0;
}

}  // namespace

int main() {
  PsxMapResult map = psx_memory_map();
  if (!map.kseg0) {
    std::fprintf(stderr, "mdec bench: PS1 memory could not be mapped\n");
    return 1;
  }
  StrMovieOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.q = 2;
  o.version = 3;
  o.frames = 120;
  const std::vector<uint8_t> long_movie = str_write_movie(o);
  // ffmpeg reads the movie five times over in one file (it decodes the 600 frames as one
  // film), so that its figure is not a matter of a few milliseconds.
  constexpr int kRepeats = 5;
  std::vector<uint8_t> ffmpeg_movie;
  for (int i = 0; i < kRepeats; ++i) ffmpeg_movie.insert(ffmpeg_movie.end(), long_movie.begin(), long_movie.end());
  const std::string long_path = "mdec_bench.str";
  if (!str_write_file(long_path, ffmpeg_movie)) {
    std::fprintf(stderr, "mdec bench: cannot write the movies\n");
    return 1;
  }
  const std::vector<std::vector<u8>> frames = gather_frames(long_movie);
  size_t bytes = 0;
  for (const auto& f : frames) bytes += f.size();

  const Figures f24 = our_fps(frames, true, 10);
  const Figures f15 = our_fps(frames, false, 10);
  const double rgb = ffmpeg_fps(long_path, o.frames * kRepeats, true);
  const double yuv = ffmpeg_fps(long_path, o.frames * kRepeats, false);
  std::printf("mdec: %dx%d STR (version 3, q 2, %zu bytes a frame): %.0f frames/s to 24-bit, %.0f to 15-bit "
              "(the bit stream alone %.0f)\n",
              kWidth, kHeight, bytes / (frames.empty() ? 1 : frames.size()), f24.total_fps, f15.total_fps, f24.vlc_fps);
  if (rgb > 0 && yuv > 0) {
    std::printf("mdec: ffmpeg -threads 1 to rgb24 on the same movie: %.0f frames/s (ours at 24-bit: %.2fx; goal: at "
                "least 1.0x: %s)\n",
                rgb, f24.total_fps / rgb, f24.total_fps >= rgb ? "met" : "NOT met");
    std::printf("mdec: ffmpeg -threads 1 to its planar YUV, no colour conversion (not the goal's measure): %.0f "
                "frames/s (ours at 24-bit: %.2fx)\n",
                yuv, f24.total_fps / yuv);
  } else
#if defined(_WIN32)
    std::printf("mdec: the ffmpeg reference figure is measured by the Linux build\n");
#else
    std::printf("mdec: ffmpeg could not be run for the reference figure\n");
#endif
  file_delete(long_path.c_str());
  return 0;
}
