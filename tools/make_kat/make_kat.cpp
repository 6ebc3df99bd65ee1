// make_kat OUTPUT.kat ID[:RATE[:BITS[:PERIOD[:loop]]]]...
// A .kat bank of square-wave tones, one per argument: sound ID (program x 1000 + tone), RATE Hz
// (22050), BITS 8 or 16 (16), PERIOD samples per cycle (50), "loop" to loop the whole tone. Each
// tone lasts a quarter of a second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/make_kat/kat_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_kat OUTPUT.kat ID[:RATE[:BITS[:PERIOD[:loop]]]]...\n");
    return 2;
  }
  std::vector<KatSampleSpec> samples;
  for (int i = 2; i < argc; ++i) {
    KatSampleSpec s;
    std::uint32_t period = 50;
    char* p = argv[i];
    s.id = static_cast<std::uint32_t>(std::strtoul(p, &p, 10));
    if (*p == ':') s.rate = static_cast<std::uint32_t>(std::strtoul(p + 1, &p, 10));
    if (*p == ':') s.bits = static_cast<std::uint32_t>(std::strtoul(p + 1, &p, 10));
    if (*p == ':') period = static_cast<std::uint32_t>(std::strtoul(p + 1, &p, 10));
    if (*p == ':') s.loop = std::strcmp(p + 1, "loop") == 0;
    s.samples = kat_square(period, s.rate / 4, 12000);
    s.loop_end = s.loop ? static_cast<std::uint32_t>(s.samples.size()) : 0;
    samples.push_back(s);
  }
  std::vector<std::uint8_t> file = kat_build(samples);
  std::FILE* f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "make_kat: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
