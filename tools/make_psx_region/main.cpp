// make_psx_region: writes the synthetic game's level files and damaged variants of them.
//
//   make_psx_region --level FOLDER           every region of the level, as FOLDER/NAME.PSX
//   make_psx_region --region NAME OUT.psx [--fault KIND]
//       one region of the level; KIND damages it (the usage line lists the kinds; psx_region.h
//       says what each does)
//   make_psx_region --bmp OUT.bmp [--fault colours]
//       a 30 x 20 8-bit picture; "colours" says it uses 300 colours
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/make_psx_region/psx_region.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: make_psx_region --level FOLDER\n"
               "       make_psx_region --region NAME OUT.psx [--fault %s]\n"
               "       make_psx_region --bmp OUT.bmp [--fault colours]\n",
               psx_region::fault_names());
  return 2;
}

psx_region::Bmp sample_bmp() {
  psx_region::Bmp b;
  b.width = 30;
  b.height = 20;
  for (u32 i = 0; i < 256; ++i) b.palette.push_back({u8(i), u8(255 - i), u8(i * 3)});
  b.palette[7] = {255, 0, 255};  // the transparent magenta
  for (u32 y = 0; y < b.height; ++y)
    for (u32 x = 0; x < b.width; ++x) b.pixels.push_back(u8((x + 7 * y) % 256));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string mode = argv[1];
  std::string fault = argc >= 5 && std::strcmp(argv[argc - 2], "--fault") == 0 ? argv[argc - 1] : "";
  if (mode == "--level" && argc == 3) {
    for (const auto& file : psx_region::demo_level()) {
      std::string path = std::string(argv[2]) + "/" + file.name + ".PSX";
      if (!write_file(path, psx_region::write_region(file.region))) {
        std::fprintf(stderr, "make_psx_region: cannot write %s\n", path.c_str());
        return 1;
      }
    }
    return 0;
  }
  if (mode == "--region" && (argc == 4 || (argc == 6 && !fault.empty()))) {
    psx_region::Fault kind = psx_region::fault_named(fault);
    if (!fault.empty() && kind == psx_region::Fault::none) return usage();
    for (const auto& file : psx_region::demo_level()) {
      if (file.name != argv[2]) continue;
      if (!write_file(argv[3], psx_region::write_region(file.region, kind))) {
        std::fprintf(stderr, "make_psx_region: cannot write %s\n", argv[3]);
        return 1;
      }
      return 0;
    }
    std::fprintf(stderr, "make_psx_region: the level has no region %s\n", argv[2]);
    return 1;
  }
  if (mode == "--bmp" && (argc == 3 || (argc == 5 && fault == "colours"))) {
    psx_region::Bmp b = sample_bmp();
    if (!fault.empty()) b.colours_used = 300;
    if (!write_file(argv[2], psx_region::write_bmp8(b))) {
      std::fprintf(stderr, "make_psx_region: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  return usage();
}
