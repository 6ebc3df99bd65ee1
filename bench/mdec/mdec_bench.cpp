// STR movie decoding on one core: a 320 x 240 movie's frames through the bit-stream decoder and
// the MDEC replacement to 24-bit and 15-bit pixels, read out in slices as the game does, beside
// ffmpeg decoding the same movie on one thread, the two taken in turn for 25 rounds of at least
// 0.4 s of processor time each (a run of about a minute); the figures are the rounds' medians,
// and each ratio's verdict is its median's, printed with the bounds that hold the median at 95%
// (the rounds ranked 8th from either end: and their reach in percent) and the lowest and highest
// round. Many short rounds hold the median closer than a few long ones: a ratio comes from two
// runs less than a second apart, and the bounds close in on the median as the rounds add up. The goal's figures set our 24-bit and 15-bit
// pixels beside ffmpeg's decode to rgb24 (its decoder gives planar YUV, which it then
// converts); ffmpeg's YUV alone, without the colour conversion, is printed beside them. Run it
// pinned to one core on a busy machine: taskset -c 2 build/bench/mdec_bench.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "bench/support/measure.h"
#include "bench/support/movie_work.h"
#include "runtime/core/simd_level.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "tools/str_encode/str_movie.h"

namespace {

// Each side's run of a round: at least this much processor time.
constexpr double kRunSeconds = 0.4;

// Processor seconds a frame: the bit stream to MDEC codes alone, or on to pixels.
double our_seconds(const std::vector<u32>& at, bool rgb24, bool pixels) {
  return bench_seconds_per_unit([&] { return bench_str_decode(at, rgb24, pixels); }, kRunSeconds);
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
  const StrMovieOptions o = bench_str_options();
  const std::vector<uint8_t> movie = str_write_movie(o);
  const std::vector<std::vector<u8>> frames = bench_str_gather_frames(movie);
  const std::vector<u32> at = bench_str_place_frames(frames);
  size_t bytes = 0;
  for (const auto& f : frames) bytes += f.size();

  // ffmpeg reads the movie as often over in one file (as one film) as makes a run.
  const std::string once_path = folder.file("once.str"), long_path = folder.file("long.str");
  if (!str_write_file(once_path, movie)) {
    std::fprintf(stderr, "mdec bench: cannot write the movie\n");
    return 1;
  }
  const int repeats = bench_repeats_for(ffmpeg_seconds(once_path, o.frames, true) * o.frames, kRunSeconds);
  std::vector<uint8_t> long_movie;
  for (int i = 0; i < repeats; ++i) long_movie.insert(long_movie.end(), movie.begin(), movie.end());
  if (!str_write_file(long_path, long_movie)) {
    std::fprintf(stderr, "mdec bench: cannot write the movie\n");
    return 1;
  }
  const int long_frames = o.frames * repeats;

  // The rounds: ours to 24-bit, ffmpeg to rgb24, ours to 15-bit, ffmpeg to its YUV and the bit
  // stream alone; each ratio is of the two runs side by side in a round.
  constexpr int kRounds = 25;
  constexpr double kGoal = 1.1;
  std::vector<double> ours24, ours15, vlc, theirs_rgb, theirs_yuv, ratio24, ratio15, ratio_yuv;
  for (int round = 0; round < kRounds; ++round) {
    const double s24 = our_seconds(at, true, true);
    const double rgb = ffmpeg_seconds(long_path, long_frames, true);
    const double s15 = our_seconds(at, false, true);
    const double yuv = ffmpeg_seconds(long_path, long_frames, false);
    vlc.push_back(1 / our_seconds(at, true, false));
    ours24.push_back(1 / s24);
    ours15.push_back(1 / s15);
    if (rgb > 0) {
      theirs_rgb.push_back(1 / rgb);
      ratio24.push_back(rgb / s24);
      ratio15.push_back(rgb / s15);
    }
    if (yuv > 0) {
      theirs_yuv.push_back(1 / yuv);
      ratio_yuv.push_back(yuv / s24);
    }
  }
  std::printf(
      "mdec: %dx%d STR (version 3, q 2, %zu bytes a frame, %s): frames/s to 24-bit %s, to 15-bit %s (the bit "
      "stream alone %s)\n",
      kStrWidth, kStrHeight, bytes / (frames.empty() ? 1 : frames.size()), simd_level_name(simd_level_in_force),
      bench_spread_text(bench_spread(ours24), "%.0f").c_str(), bench_spread_text(bench_spread(ours15), "%.0f").c_str(),
      bench_spread_text(bench_spread(vlc), "%.0f").c_str());
  if (!ratio24.empty() && !ratio_yuv.empty()) {
    std::printf("mdec: ffmpeg -threads 1 to rgb24 on the same movie: %s frames/s\n",
                bench_spread_text(bench_spread(theirs_rgb), "%.0f").c_str());
    std::printf("mdec: 24-bit against ffmpeg rgb24: %s\n", bench_ratio_verdict(bench_spread(ratio24), kGoal).c_str());
    std::printf("mdec: 15-bit against ffmpeg rgb24: %s\n", bench_ratio_verdict(bench_spread(ratio15), kGoal).c_str());
    std::printf(
        "mdec: ffmpeg -threads 1 to its planar YUV, no colour conversion (not the goal's measure): %s "
        "frames/s (ours at 24-bit: %sx)\n",
        bench_spread_text(bench_spread(theirs_yuv), "%.0f").c_str(),
        bench_spread_text(bench_spread(ratio_yuv), "%.3f").c_str());
  } else
#if defined(_WIN32)
    std::printf("mdec: the ffmpeg reference figure is measured by the Linux build\n");
#else
    std::printf("mdec: ffmpeg could not be run for the reference figure\n");
#endif
  return 0;
}
