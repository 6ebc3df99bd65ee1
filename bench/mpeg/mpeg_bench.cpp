// mpeg_bench: encodes a 320 x 240 and a 640 x 480 test film with ffmpeg (in a folder of its own,
// removed at the end), then times our decoder (decode + RGB conversion) and ffmpeg -threads 1
// (decode + rgb24, the conversion on one thread too: -filter_threads 1) on them in turn, 17
// rounds of at least a second each, in processor time on both sides (ffmpeg's own figure), so
// that a busy machine slows both alike. The verdict is the median ratio's, printed with the
// bounds that hold the median (and their reach in percent) and the lowest and highest round:
// with 17 rounds those are the 5th and the 13th, which nine rounds (the 2nd and the 8th) left
// too wide to hold within +-5% on an idle machine. A whole run takes about 80 seconds.
// Run it pinned to one core on a busy machine: taskset -c 2 build/bench/mpeg_bench.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "bench/support/measure.h"
#include "bench/support/movie_work.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "runtime/core/simd_level.h"
#include "runtime/host/host.h"

int main() {
  BenchFolder folder("zept_mpeg_bench");
  const std::string ffmpeg = bench_find_program("ffmpeg");
  if (ffmpeg.empty()) {
    std::printf("mpeg_bench: ffmpeg not found\n");
    return 1;
  }
  const int pictures = 300, rounds = 17;
  constexpr double kGoal = 1.1;
  for (const char* size : {"320x240", "640x480"}) {
    const std::string film = folder.file(std::string("bench_") + size + ".m1v");
    std::string out;
    if (!bench_encode_film(ffmpeg, size, pictures, film, &out)) {
      std::printf("mpeg_bench: ffmpeg could not encode %s: %s\n", size, out.c_str());
      return 1;
    }
    const std::vector<u8> stream = bench_read_all(film);

    // Ours: the whole film, decode plus conversion, as many times as a second takes.
    int decoded = 0;
    std::vector<u8> rgb;
    auto ours = [&] {
      return bench_seconds_per_unit([&] { return static_cast<double>(decoded = bench_mpeg_decode(stream, rgb)); });
    };
    // ffmpeg: its own measure of its processor time (without process start-up), on the film
    // written as often over into one file as makes a second.
    auto ffmpeg_seconds = [&](const std::string& path) {
      out.clear();  // the runs' outputs add up in it
      host_run_program({ffmpeg, "-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-filter_threads", "1",
                        "-i", path, "-pix_fmt", "rgb24", "-f", "null", "-"},
                       {}, "", &out);
      return ffmpeg_processor_seconds(out);
    };
    const int loops = bench_repeats_for(ffmpeg_seconds(film));
    const std::string long_film = folder.file(std::string("bench_") + size + "_long.m1v");
    {
      std::FILE* f = std::fopen(long_film.c_str(), "wb");
      for (int i = 0; f && i < loops; ++i) std::fwrite(stream.data(), 1, stream.size(), f);
      if (f) std::fclose(f);
    }
    auto peer = [&] {
      const double seconds = ffmpeg_seconds(long_film);
      return seconds > 0 ? seconds / (double(pictures) * loops) : -1.0;
    };
    std::vector<double> ours_rates, ffmpeg_rates;
    const BenchSpread ratio = bench_interleaved_ratio(
        rounds,
        [&] {
          const double s = ours();
          ours_rates.push_back(1 / s);
          return s;
        },
        [&] {
          const double s = peer();
          if (s > 0) ffmpeg_rates.push_back(1 / s);
          return s;
        });
    if (ratio.runs == 0) {
      std::printf("mpeg %s: ffmpeg gave no figure\n", size);
      return 1;
    }
    std::printf("mpeg %s (%s): ours %s pictures/s (%d pictures a film); ffmpeg -threads 1 %s pictures/s\n", size,
                simd_level_name(simd_level_in_force), bench_spread_text(bench_spread(ours_rates), "%.0f").c_str(),
                decoded, bench_spread_text(bench_spread(ffmpeg_rates), "%.0f").c_str());
    std::printf("mpeg %s: against ffmpeg: %s\n", size, bench_ratio_verdict(ratio, kGoal).c_str());
  }
  return 0;
}
