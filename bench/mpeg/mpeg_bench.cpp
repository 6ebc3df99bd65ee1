// mpeg_bench: encodes a 320 x 240 and a 640 x 480 test film with ffmpeg (in a folder of its own,
// removed at the end), then times our decoder (decode + RGB conversion) and ffmpeg -threads 1
// (decode + rgb24, the conversion on one thread too: -filter_threads 1) on them in turn, several
// rounds of at least a second each, in processor time on both sides (ffmpeg's own figure), so
// that a busy machine slows both alike. The ratio printed is the median of the rounds.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "bench/support/measure.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "runtime/host/host.h"

namespace {

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (file_is_regular((dir + "/" + name).c_str())) return dir + "/" + name;
  return "";
}

std::vector<u8> read_all(const std::string& path) {
  std::vector<u8> bytes;
  std::FILE* f = file_open_read(path.c_str());
  if (!f) return bytes;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

}  // namespace

int main() {
  BenchFolder folder("zept_mpeg_bench");
  const std::string ffmpeg = find_program("ffmpeg");
  if (ffmpeg.empty()) {
    std::printf("mpeg_bench: ffmpeg not found\n");
    return 1;
  }
  const int pictures = 300, rounds = 5;
  for (const char* size : {"320x240", "640x480"}) {
    const std::string film = folder.file(std::string("bench_") + size + ".m1v");
    std::string out;
    if (host_run_program({ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          std::string("testsrc2=size=") + size + ":rate=25", "-frames:v",
                          std::to_string(pictures), "-c:v", "mpeg1video", "-g", "12", "-bf", "2", "-q:v",
                          "4", "-f", "mpeg1video", film},
                         {}, "", &out) != 0) {
      std::printf("mpeg_bench: ffmpeg could not encode %s: %s\n", size, out.c_str());
      return 1;
    }
    const std::vector<u8> stream = read_all(film);

    // Ours: the whole film, decode plus conversion, as many times as a second takes.
    int decoded = 0;
    auto ours = [&] {
      return bench_seconds_per_unit([&] {
        MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(stream.data(), u32(stream.size())), true);
        std::vector<u8> rgb;
        decoded = 0;
        while (MpegFrame* f = mpeg_video_decode(d)) {
          rgb.resize(size_t(f->width) * f->height * 3);
          mpeg_frame_to_rgb(f, rgb.data(), f->width * 3);
          ++decoded;
        }
        mpeg_video_destroy(d);
        return static_cast<double>(decoded);
      });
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
    std::printf("mpeg %s: ours %s pictures/s (%d pictures a film); ffmpeg -threads 1 %s pictures/s: %sx "
                "(goal: at least 1.0x: %s)\n",
                size, bench_spread_text(bench_spread(ours_rates), "%.0f").c_str(), decoded,
                bench_spread_text(bench_spread(ffmpeg_rates), "%.0f").c_str(), bench_spread_text(ratio).c_str(),
                ratio.median >= 1.0 ? "met" : "NOT met");
  }
  return 0;
}
