// make_cdwad OUTPUT_FOLDER COUNT [--seed N] [--scale N] [--entry NAME OFFSET SIZE]...
// Builds a synthetic CD.HED and CD.WAD in OUTPUT_FOLDER/disc and writes every packed file as
// it should come out again into OUTPUT_FOLDER/files. COUNT files cycle through every extension
// the game uses (and one it does not, and none); level scripts and level files whose names make
// level codes come first. Sizes are pseudo-random up to 9000 bytes (times --scale), including
// empty files and exact multiples of 2048. Each --entry appends a raw CD.HED entry with the
// given name, offset and size and no data of its own (hostile names, wrapping offsets). Each
// --file NAME SIZE adds a packed file of that name and size after the others (names that
// collide with others' temporary names). --short NAME makes CD.HED give that file half its
// size, as a damaged image would (the file in OUTPUT_FOLDER/files stays whole). Each --put NAME
// PATH packs the file at PATH under NAME, after the others (a real game file the game reads).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Entry {
  std::string name;
  uint32_t offset, size;
  std::vector<unsigned char> data;
  bool raw;
};

uint32_t rng_state = 1;
uint32_t rng() {
  rng_state = rng_state * 1103515245u + 12345u;
  return rng_state >> 8;
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool read_all(const std::string& path, std::vector<unsigned char>* data) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data->insert(data->end(), buffer, buffer + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool write_all(const std::string& path, const std::vector<unsigned char>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_cdwad OUTPUT_FOLDER COUNT [--seed N] [--scale N] [--entry NAME OFFSET SIZE]... "
                 "[--file NAME SIZE]... [--put NAME PATH]... [--short NAME]\n");
    return 2;
  }
  std::string out = argv[1];
  int count = std::atoi(argv[2]);
  uint32_t scale = 1;
  std::vector<Entry> entries;
  std::vector<Entry> raw_entries;
  std::vector<std::pair<std::string, uint32_t>> extra_files;
  std::vector<std::pair<std::string, std::string>> put_files;
  std::string shortened;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) rng_state = static_cast<uint32_t>(std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) scale = static_cast<uint32_t>(std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--entry") && i + 3 < argc) {
      Entry e{argv[i + 1], static_cast<uint32_t>(std::strtoul(argv[i + 2], nullptr, 0)),
              static_cast<uint32_t>(std::strtoul(argv[i + 3], nullptr, 0)), {}, true};
      raw_entries.push_back(e);
      i += 3;
    } else if (!std::strcmp(argv[i], "--file") && i + 2 < argc) {
      extra_files.emplace_back(argv[i + 1], static_cast<uint32_t>(std::strtoul(argv[i + 2], nullptr, 0)));
      i += 2;
    } else if (!std::strcmp(argv[i], "--put") && i + 2 < argc) {
      put_files.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (!std::strcmp(argv[i], "--short") && i + 1 < argc) {
      shortened = argv[++i];
    }
  }

  static const char* const extensions[] = {"PSX", "BMP", "PVR", "TRG", "VAB", "KAT", "FNT",
                                           "PRE", "REC", "TXT", "SFD", "DAT", ""};
  static const char* const levels[] = {"SKWARE_T.TRG", "SKWARE.PSX", "SKWAREL2.PSX", "SKPARK_T.TRG", "SKPARK.PSX",
                                       "SKATER.PSX"};
  std::vector<std::string> names(levels, levels + sizeof levels / sizeof *levels);
  for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
    const char* ext = extensions[i % (sizeof extensions / sizeof *extensions)];
    char name[32];
    std::snprintf(name, sizeof name, ext[0] ? "F%04d.%s" : "F%04d%s", i, ext);
    names.push_back(name);
  }
  names.resize(static_cast<std::size_t>(count));

  uint32_t offset = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Entry e{names[i], offset, 0, {}, false};
    uint32_t kind = i % 7;
    e.size = kind == 0 ? 0 : kind == 1 ? 2048 * (1 + rng() % 3) : rng() % 9000;
    e.size *= scale;
    e.data.resize(e.size);
    for (auto& b : e.data) b = static_cast<unsigned char>(rng());
    offset += (e.size + 2047) / 2048 * 2048;
    entries.push_back(std::move(e));
  }
  for (const auto& [name, size] : extra_files) {
    Entry e{name, offset, size, std::vector<unsigned char>(size), false};
    for (auto& b : e.data) b = static_cast<unsigned char>(rng());
    offset += (e.size + 2047) / 2048 * 2048;
    entries.push_back(std::move(e));
  }
  for (const auto& [name, path] : put_files) {
    Entry e{name, offset, 0, {}, false};
    if (!read_all(path, &e.data)) {
      std::fprintf(stderr, "make_cdwad: cannot read %s\n", path.c_str());
      return 1;
    }
    e.size = static_cast<uint32_t>(e.data.size());
    offset += (e.size + 2047) / 2048 * 2048;
    entries.push_back(std::move(e));
  }

  std::vector<unsigned char> hed, wad;
  auto add_header = [&](const Entry& e) {
    for (char c : e.name) hed.push_back(static_cast<unsigned char>(c));
    hed.push_back(0);
    while (hed.size() % 4) hed.push_back(0);
    put32(hed, e.offset);
    put32(hed, e.name == shortened ? e.size / 2 : e.size);
  };
  for (const Entry& e : entries) {
    add_header(e);
    wad.insert(wad.end(), e.data.begin(), e.data.end());
    wad.resize((wad.size() + 2047) / 2048 * 2048, 0);
  }
  for (const Entry& e : raw_entries) add_header(e);
  hed.push_back(0xFF);
  while (hed.size() % 4) hed.push_back(0);

  std::string disc = out + "/disc", files = out + "/files";
  std::error_code ec;
  std::filesystem::create_directories(disc, ec);
  std::filesystem::create_directories(files, ec);
  if (!write_all(disc + "/CD.HED", hed) || !write_all(disc + "/CD.WAD", wad)) {
    std::fprintf(stderr, "make_cdwad: cannot write into %s\n", disc.c_str());
    return 1;
  }
  for (const Entry& e : entries)
    if (!write_all(files + "/" + e.name, e.data)) {
      std::fprintf(stderr, "make_cdwad: cannot write %s\n", e.name.c_str());
      return 1;
    }
  return 0;
}
