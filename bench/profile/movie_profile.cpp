// movie_profile: the movie benchmarks' work a fixed number of times, for a profile that counts
// instructions (the same count on a busy machine as on an idle one):
//   movie_profile str24 N | str15 N    the 320 x 240 STR movie's 120 frames N times
//   movie_profile vlc N                 the same frames' bit streams alone, to MDEC codes
//   movie_profile mpeg 320x240 N       ffmpeg's 300-picture test film N times (ffmpeg encodes it)
//   movie_profile mpeg-sum FILM...     a checksum of each film's pictures (their planes and RGB),
//                                      for showing that a change to the decoder keeps them
// For example:
//   valgrind --tool=callgrind --toggle-collect='DecDCT*' build/bench/movie_profile str24 2
//   valgrind --tool=callgrind --toggle-collect='mpeg_video_decode*'
//     --toggle-collect='mpeg_frame_to_rgb*' build/bench/movie_profile mpeg 320x240 1
// ZEPT_SIMD=sse2 keeps to the SSE2 path (valgrind's own processor has no AVX2 in any case).
// It prints the work's processor time a frame (of one run, not a measure for comparisons).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "bench/support/movie_work.h"
#include "runtime/core/simd_level.h"

namespace {

// FNV-1a over bytes, carried on from `h`.
u64 checksum(u64 h, const u8* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// Every picture of each film: its planes in whole macroblocks and its RGB conversion.
int print_checksums(int count, char** films) {
  for (int i = 0; i < count; ++i) {
    const std::vector<u8> stream = bench_read_all(films[i]);
    MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(stream.data(), u32(stream.size())), true);
    u64 h = 0xcbf29ce484222325ull;
    int pictures = 0;
    std::vector<u8> rgb;
    while (MpegFrame* f = mpeg_video_decode(d)) {
      for (const MpegPlane* p : {&f->y, &f->cb, &f->cr}) h = checksum(h, p->bytes, size_t(p->width) * p->height);
      rgb.assign(size_t(f->width) * f->height * 3, 0);
      mpeg_frame_to_rgb(f, rgb.data(), f->width * 3);
      h = checksum(h, rgb.data(), rgb.size());
      ++pictures;
    }
    mpeg_video_destroy(d);
    std::printf("%016llx %d pictures %s (%s)\n", static_cast<unsigned long long>(h), pictures, films[i],
                simd_level_name(simd_level_in_force));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const char* simd = std::getenv("ZEPT_SIMD");
  if (simd && std::strcmp(simd, "sse2") == 0) simd_level_set(SimdLevel::sse2);
  if (what == "mpeg-sum") return print_checksums(argc - 2, argv + 2);
  const bool mpeg = what == "mpeg";
  if (argc != (mpeg ? 4 : 3) || (!mpeg && what != "str24" && what != "str15" && what != "vlc")) {
    std::fprintf(stderr,
                 "usage: movie_profile str24|str15|vlc TIMES, movie_profile mpeg WIDTHxHEIGHT TIMES, or movie_profile "
                 "mpeg-sum FILM...\n");
    return 2;
  }
  const int times = std::atoi(argv[argc - 1]);
  double frames = 0, seconds = 0;
  if (mpeg) {
    BenchFolder folder("zept_movie_profile");
    const std::string ffmpeg = bench_find_program("ffmpeg"), film = folder.file("film.m1v");
    std::string error;
    if (ffmpeg.empty() || !bench_encode_film(ffmpeg, argv[2], 300, film, &error)) {
      std::fprintf(stderr, "movie_profile: ffmpeg could not encode the %s film %s\n", argv[2], error.c_str());
      return 1;
    }
    const std::vector<u8> stream = bench_read_all(film);
    std::vector<u8> rgb;
    const double start = bench_thread_seconds();
    for (int i = 0; i < times; ++i) frames += bench_mpeg_decode(stream, rgb);
    seconds = bench_thread_seconds() - start;
  } else {
    if (!psx_memory_map().kseg0) {
      std::fprintf(stderr, "movie_profile: PS1 memory could not be mapped\n");
      return 1;
    }
    const std::vector<u32> at = bench_str_place_frames(bench_str_gather_frames(str_write_movie(bench_str_options())));
    const double start = bench_thread_seconds();
    for (int i = 0; i < times; ++i) frames += bench_str_decode(at, what == "str24", what != "vlc");
    seconds = bench_thread_seconds() - start;
  }
  std::printf("movie_profile %s (%s): %.0f frames, %.1f us a frame\n", what.c_str(), simd_level_name(simd_level_in_force),
              frames, frames > 0 ? seconds / frames * 1e6 : 0.0);
  return 0;
}
