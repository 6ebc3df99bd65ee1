// str_encode OUTPUT [--width W] [--height H] [--frames N] [--version 2|3] [--q Q]
//                   [--audio-every K] [--mono] [--rate 37800|18900] [--first-frame F]
//                   [--broken-frame I] [--oversized-frame I]
// Writes a small PS1 movie of synthetic pictures and two tones (raw 2352-byte sectors).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/str_encode/str_movie.h"

// Options overwrite the defaults of StrMovieOptions, and argv[1] is taken as the output path. The
// exit code is 2 for a bad command line and 1 when the file cannot be written.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: str_encode OUTPUT [--width W] [--height H] [--frames N] [--version 2|3] [--q Q] "
                         "[--audio-every K] [--mono] [--rate R] [--first-frame F] [--broken-frame I] "
                         "[--oversized-frame I]\n");
    return 2;
  }
  StrMovieOptions o;
  for (int i = 2; i < argc; ++i) {
    const char* a = argv[i];
    // The one option without a value, so it is handled before the next argument is taken.
    if (!std::strcmp(a, "--mono")) {
      o.stereo = false;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "str_encode: %s needs a value\n", a);
      return 2;
    }
    // Text that is not a number becomes 0. The check below refuses that for sizes, frames, version
    // and q, but for --audio-every it means no audio.
    const int v = std::atoi(argv[++i]);
    if (!std::strcmp(a, "--width")) o.width = v;
    else if (!std::strcmp(a, "--height")) o.height = v;
    else if (!std::strcmp(a, "--frames")) o.frames = v;
    else if (!std::strcmp(a, "--version")) o.version = v;
    else if (!std::strcmp(a, "--q")) o.q = v;
    else if (!std::strcmp(a, "--audio-every")) o.audio_every = v;
    else if (!std::strcmp(a, "--rate")) o.audio_rate = v;
    else if (!std::strcmp(a, "--first-frame")) o.first_frame = static_cast<unsigned>(v);
    else if (!std::strcmp(a, "--broken-frame")) o.broken_frame = v;
    else if (!std::strcmp(a, "--oversized-frame")) o.oversized_frame = v;
    else {
      std::fprintf(stderr, "str_encode: unknown option %s\n", a);
      return 2;
    }
  }
  // str_encode_frame works in whole 16x16 macroblocks and would leave out a remainder at the right
  // or bottom edge.
  if (o.width <= 0 || o.height <= 0 || o.width % 16 || o.height % 16 || o.frames <= 0 ||
      (o.version != 2 && o.version != 3) || o.q < 1 || o.q > 63) {
    std::fprintf(stderr, "str_encode: width and height must be multiples of 16, version 2 or 3, q 1..63\n");
    return 2;
  }
  // The movie is complete in memory before the file is opened.
  if (!str_write_file(argv[1], str_write_movie(o))) {
    std::fprintf(stderr, "str_encode: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
