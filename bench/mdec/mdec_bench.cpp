// STR movie decoding on one core: a 320 x 240 movie's frames through the bit-stream decoder and
// the MDEC replacement to 24-bit and 15-bit pixels, read out in slices as the game does, beside
// ffmpeg decoding the same movie on one thread, the two taken in turn for several rounds of at
// least a second of processor time each; the figures are the rounds' medians. The goal's figure
// sets our 24-bit RGB beside ffmpeg's decode to rgb24 (its decoder gives planar YUV, which it
// then converts); ffmpeg's YUV alone, without the colour conversion, is printed beside it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "bench/support/measure.h"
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

// The frames placed once in PS1 memory: the figures are for decoding, not for copying.
std::vector<u32> place_frames(const std::vector<std::vector<u8>>& frames) {
  std::vector<u32> at;
  u32 next = kFrames;
  for (const std::vector<u8>& f : frames) {
    if (next + f.size() > kFramesEnd) break;
    std::memcpy(psx_ptr<u8>(next), f.data(), f.size());
    at.push_back(next);
    next += (static_cast<u32>(f.size()) + 3) & ~3u;
  }
  return at;
}

// Processor seconds a frame: the bit stream to MDEC codes alone, or on to pixels.
double our_seconds(const std::vector<u32>& at, bool rgb24, bool pixels) {
  StrVlcOutputLimit = 0x00FFFFFF;
  const u32 slice_words = 16 * kHeight * (rgb24 ? 3 : 2) / 4;
  return bench_seconds_per_unit([&] {
    for (u32 frame : at) {
      if (!pixels) {
        str_vlc_decode(frame, 0x10000, kVlc);
        continue;
      }
      DecDCTvlc3(frame, kVlc);
      DecDCTin(kVlc, rgb24 ? 3 : 2);
      for (int x = 0; x < kWidth; x += 16) DecDCTReadOut(kSlice, static_cast<s32>(slice_words));
    }
    return static_cast<double>(at.size());
  });
}

// ffmpeg's own account of its processor time a frame (-benchmark, start-up left out): to packed
// rgb24 (the conversion on one thread too: -filter_threads 1), or to the planar YUV its decoder
// gives; negative when it cannot be run.
double ffmpeg_seconds(const std::string& movie, int frames, bool rgb24) {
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
  std::string output;
  const double seconds = host_run_program(args, {}, "", &output) == 0 ? ffmpeg_processor_seconds(output) : -1.0;
  return seconds > 0 ? seconds / frames : -1.0;
}

}  // namespace

int main() {
  PsxMapResult map = psx_memory_map();
  if (!map.kseg0) {
    std::fprintf(stderr, "mdec bench: PS1 memory could not be mapped\n");
    return 1;
  }
  BenchFolder folder("zept_mdec_bench");
  StrMovieOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.q = 2;
  o.version = 3;
  o.frames = 120;
  const std::vector<uint8_t> movie = str_write_movie(o);
  const std::vector<std::vector<u8>> frames = gather_frames(movie);
  const std::vector<u32> at = place_frames(frames);
  size_t bytes = 0;
  for (const auto& f : frames) bytes += f.size();

  // ffmpeg reads the movie as often over in one file (as one film) as makes a second.
  const std::string once_path = folder.file("once.str"), long_path = folder.file("long.str");
  if (!str_write_file(once_path, movie)) {
    std::fprintf(stderr, "mdec bench: cannot write the movie\n");
    return 1;
  }
  const int repeats = bench_repeats_for(ffmpeg_seconds(once_path, o.frames, true) * o.frames);
  std::vector<uint8_t> long_movie;
  for (int i = 0; i < repeats; ++i) long_movie.insert(long_movie.end(), movie.begin(), movie.end());
  if (!str_write_file(long_path, long_movie)) {
    std::fprintf(stderr, "mdec bench: cannot write the movie\n");
    return 1;
  }
  const int long_frames = o.frames * repeats;

  constexpr int kRounds = 5;
  std::vector<double> ours24, ours15, vlc, theirs_rgb, theirs_yuv;
  auto rate = [](double seconds) { return seconds > 0 ? 1 / seconds : 0.0; };
  const BenchSpread rgb_ratio = bench_interleaved_ratio(
      kRounds,
      [&] {
        const double s = our_seconds(at, true, true);
        ours24.push_back(rate(s));
        ours15.push_back(rate(our_seconds(at, false, true)));
        vlc.push_back(rate(our_seconds(at, true, false)));
        return s;
      },
      [&] {
        const double s = ffmpeg_seconds(long_path, long_frames, true);
        if (s > 0) theirs_rgb.push_back(rate(s));
        return s;
      });
  const BenchSpread yuv_ratio = bench_interleaved_ratio(
      kRounds, [&] { return our_seconds(at, true, true); },
      [&] {
        const double s = ffmpeg_seconds(long_path, long_frames, false);
        if (s > 0) theirs_yuv.push_back(rate(s));
        return s;
      });
  std::printf("mdec: %dx%d STR (version 3, q 2, %zu bytes a frame): frames/s to 24-bit %s, to 15-bit %s (the bit "
              "stream alone %s)\n",
              kWidth, kHeight, bytes / (frames.empty() ? 1 : frames.size()),
              bench_spread_text(bench_spread(ours24), "%.0f").c_str(), bench_spread_text(bench_spread(ours15), "%.0f").c_str(),
              bench_spread_text(bench_spread(vlc), "%.0f").c_str());
  if (rgb_ratio.runs > 0 && yuv_ratio.runs > 0) {
    std::printf("mdec: ffmpeg -threads 1 to rgb24 on the same movie: %s frames/s (ours at 24-bit: %sx; goal: at "
                "least 1.0x: %s)\n",
                bench_spread_text(bench_spread(theirs_rgb), "%.0f").c_str(), bench_spread_text(rgb_ratio).c_str(),
                rgb_ratio.median >= 1.0 ? "met" : "NOT met");
    std::printf("mdec: ffmpeg -threads 1 to its planar YUV, no colour conversion (not the goal's measure): %s "
                "frames/s (ours at 24-bit: %sx)\n",
                bench_spread_text(bench_spread(theirs_yuv), "%.0f").c_str(), bench_spread_text(yuv_ratio).c_str());
  } else
#if defined(_WIN32)
    std::printf("mdec: the ffmpeg reference figure is measured by the Linux build\n");
#else
    std::printf("mdec: ffmpeg could not be run for the reference figure\n");
#endif
  return 0;
}
