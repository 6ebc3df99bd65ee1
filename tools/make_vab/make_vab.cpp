// make_vab OUTPUT.vab PERIOD[:loop]...
// A VAB bank of one program whose tones are square waves, one per argument: PERIOD samples per
// cycle, "loop" to loop the tone. Each tone lasts a tenth of a second at 44100 Hz.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/make_vab/vab_writer.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 18) {
    std::fprintf(stderr, "usage: make_vab OUTPUT.vab PERIOD[:loop]... (1 to 16 tones)\n");
    return 2;
  }
  VabBankSpec bank;
  bank.programs.resize(1);
  for (int i = 2; i < argc; ++i) {
    char* p = argv[i];
    const std::uint32_t period = static_cast<std::uint32_t>(std::strtoul(p, &p, 10));
    const bool loop = *p == ':' && std::strcmp(p + 1, "loop") == 0;
    VabToneSpec tone;
    tone.sample = static_cast<std::uint16_t>(i - 1);
    bank.programs[0].tones.push_back(tone);
    bank.bodies.push_back(adpcm_encode(vab_square(period, 4410, 8192), loop));
  }
  const std::string file = vab_build(bank);
  std::FILE* f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "make_vab: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
