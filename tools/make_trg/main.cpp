// make_trg: writes trigger files from their text description, the synthetic game's level file,
// and damaged variants of them.
//
//   make_trg DESCRIPTION OUT.trg [--fault KIND]   the file a description gives
//   make_trg --demo OUT.trg [--fault KIND]        the synthetic game's level file
// KIND damages the file: no-nodes, offset-past-end, offset-in-padding, odd-offset, link-past-count,
// list-without-end, long-name.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/make_trg/trg_writer.h"

namespace {

// Written beside the target and moved over it.
bool write_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    std::remove(path.c_str());
    ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

int usage() {
  std::fprintf(stderr, "usage: make_trg DESCRIPTION OUT.trg [--fault %s]\n       make_trg --demo OUT.trg [--fault %s]\n",
               trg::fault_names(), trg::fault_names());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--fault") == 0)) return usage();
  trg::Fault fault = argc == 5 ? trg::fault_named(argv[4]) : trg::Fault::none;
  if (argc == 5 && fault == trg::Fault::none) return usage();
  std::string bytes;
  if (std::strcmp(argv[1], "--demo") == 0) {
    bytes = trg::demo_file(fault);
  } else {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "make_trg: cannot read %s\n", argv[1]);
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<trg::File> file = trg::parse_description(text.str(), &error);
    if (!file) {
      std::fprintf(stderr, "make_trg: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    bytes = trg::write_file(*file, fault).bytes;
  }
  if (!write_file(argv[2], bytes)) {
    std::fprintf(stderr, "make_trg: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
