// mpeg_bench [work folder]: encodes a 320 x 240 and a 640 x 480 test film with ffmpeg, then
// times our decoder (decode + RGB conversion) and ffmpeg -threads 1 (decode + rgb24, the
// conversion on one thread too: -filter_threads 1) on them, in processor time on both sides
// (ffmpeg's own figure), so that a busy machine slows both alike.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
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

double seconds_since(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  make_directories(dir.c_str());
  const std::string ffmpeg = find_program("ffmpeg");
  if (ffmpeg.empty()) {
    std::printf("mpeg_bench: ffmpeg not found\n");
    return 1;
  }
  const int pictures = 300;
  for (const char* size : {"320x240", "640x480"}) {
    const std::string film = dir + "/bench_" + size + ".m1v";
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

    // Ours: best of five runs over the whole film, decode plus conversion.
    double best = 1e9;
    int decoded = 0;
    for (int run = 0; run < 5; ++run) {
      MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(stream.data(), u32(stream.size())), true);
      std::vector<u8> rgb;
      const std::clock_t start = std::clock();
      decoded = 0;
      while (MpegFrame* f = mpeg_video_decode(d)) {
        rgb.resize(size_t(f->width) * f->height * 3);
        mpeg_frame_to_rgb(f, rgb.data(), f->width * 3);
        ++decoded;
      }
      best = std::min(best, seconds_since(start));
      mpeg_video_destroy(d);
    }

    // ffmpeg: its own measure of its processor time (without process start-up), best of five.
    double ffmpeg_best = 1e9;
    for (int run = 0; run < 5; ++run) {
      host_run_program({ffmpeg, "-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-filter_threads", "1",
                        "-i", film, "-pix_fmt", "rgb24", "-f", "null", "-"},
                       {}, "", &out);
      const double seconds = ffmpeg_processor_seconds(out);
      if (seconds > 0) ffmpeg_best = std::min(ffmpeg_best, seconds);
    }
    const double ratio = (decoded / best) / (pictures / ffmpeg_best);
    std::printf("mpeg %s: ours %.0f pictures/s (%d pictures, %.3f s); ffmpeg -threads 1 %.0f pictures/s (%.3f s): "
                "%.2fx (goal: at least 1.0x: %s)\n",
                size, decoded / best, decoded, best, pictures / ffmpeg_best, ffmpeg_best, ratio,
                ratio >= 1.0 ? "met" : "NOT met");
  }
  return 0;
}
