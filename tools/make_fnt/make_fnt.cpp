// make_fnt OUTPUT.fnt GLYPHS
// A synthetic .fnt font of GLYPHS glyphs (tools/make_fnt/fnt_writer.h's test font).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/make_fnt/fnt_writer.h"

// Builds the whole font in memory before opening the output, so a bad glyph count leaves an
// existing file untouched.
int main(int argc, char** argv) {
  const long glyphs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc != 3 || glyphs < 1 || glyphs > 256) {
    std::fprintf(stderr, "usage: make_fnt OUTPUT.fnt GLYPHS (1 to 256)\n");
    return 2;
  }
  const std::string file = fnt_build(fnt_test_font(static_cast<std::uint32_t>(glyphs)));
  std::FILE* f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // Closing flushes buffered bytes and can itself fail, so it comes first in the test and runs
  // even after a short write.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "make_fnt: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
