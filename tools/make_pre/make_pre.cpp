// make_pre OUT.pre FILE...: packs the files (by their base names) into a front-end resource
// pack; make_pre --frontend DIR writes the synthetic game's front-end files into DIR.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/make_pre/pre_writer.h"

namespace {

bool read_file(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  // An empty input sets the fail bit of s, not of f, so it still gives an empty string and true.
  s << f.rdbuf();
  *out = s.str();
  return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  return bool(f);
}

int usage() {
  std::fprintf(stderr, "usage: make_pre OUT.pre FILE...\n       make_pre --frontend DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string first = argv[1];
  if (first == "--frontend") {
    for (const auto& [name, bytes] : pre::frontend_files()) {
      // The stream creates no folders, so DIR has to exist; the first failure ends the run, and
      // files already written stay.
      if (!write_file(std::string(argv[2]) + "/" + name, bytes)) {
        std::fprintf(stderr, "make_pre: cannot write %s\n", name.c_str());
        return 1;
      }
    }
    return 0;
  }
  std::vector<pre::File> files;
  for (int i = 2; i < argc; ++i) {
    std::string path = argv[i], bytes;
    if (!read_file(path, &bytes)) {
      std::fprintf(stderr, "make_pre: cannot read %s\n", path.c_str());
      return 1;
    }
    // Either separator counts, so art/bar1.bmp goes in as bar1.bmp; two inputs with the same base
    // name both stay in the pack.
    const std::size_t slash = path.find_last_of("/\\");
    files.emplace_back(slash == std::string::npos ? path : path.substr(slash + 1), bytes);
  }
  // The output is opened only after every input has been read, so an unreadable input leaves an
  // earlier pack untouched.
  if (!write_file(first, pre::write_pack(files))) {
    std::fprintf(stderr, "make_pre: cannot write %s\n", first.c_str());
    return 1;
  }
  return 0;
}
