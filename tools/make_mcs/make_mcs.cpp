// make_mcs OUTPUT.mcs career|replay NAME [PAYLOAD_BYTES]
// A PS1 memory-card single save of the game: a career (one block) or a replay (three blocks, or
// PAYLOAD_BYTES after the frame); the game's data are a counting pattern.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/make_mcs/mcs_writer.h"

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[2], "career") != 0 && std::strcmp(argv[2], "replay") != 0)) {
    std::fprintf(stderr, "usage: make_mcs OUTPUT.mcs career|replay NAME [PAYLOAD_BYTES]\n");
    return 2;
  }
  McsSpec spec;
  spec.kind_letter = argv[2][0] == 'r' ? 'V' : 'G';
  spec.name = argv[3];
  spec.payload_size = argc > 4 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 0;
  std::size_t data = spec.kind_letter == 'V' ? 2 * 0x5E00 + 512 : 2688;
  for (std::size_t i = 0; i < data; ++i) spec.data.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  std::vector<std::uint8_t> file = mcs_build(spec);
  std::FILE* f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "make_mcs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
