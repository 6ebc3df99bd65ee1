// Synthetic discs for the extraction tests, built by the fixture tools, and runs of the data
// step in a process of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

inline std::string tool(const char* name) { return tool_program(name); }

// A path as the program prints it: every separator the host's own.
inline std::string native(std::string path) {
  for (char& c : path)
    if (c == '/' || c == '\\') c = HOST_SEP;
  return path;
}

inline void run_tool(const std::vector<std::string>& args) {
  ProgramRun r = run_program(args);
  if (r.exit_code != 0) throw std::runtime_error(args[0] + " failed: " + r.output);
}

// Every file under `root` by base name -> full path.
inline std::vector<fs::path> files_under(const std::string& root) {
  std::vector<fs::path> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(e.path());
  return out;
}

struct Ps1Disc {
  std::string dir, image, files, exe;
  std::vector<std::string> movie_args;  // --movie arguments for the driver
};

// A PS1 disc with SYSTEM.CNF, a synthetic executable, CD.HED and CD.WAD of `count` files (plus
// `extra` raw entries) and three movies and songs inside folders.
inline Ps1Disc make_ps1_disc(const std::string& dir, int count, const std::vector<std::string>& extra = {}) {
  Ps1Disc d;
  d.dir = dir;
  std::vector<std::string> args = {tool("make_cdwad"), dir + "/wad", std::to_string(count)};
  args.insert(args.end(), extra.begin(), extra.end());
  run_tool(args);
  std::string src = dir + "/src";
  fs::create_directories(src + "/MOVIES");
  fs::create_directories(src + "/MUSIC");
  fs::copy_file(dir + "/wad/disc/CD.HED", src + "/CD.HED");
  fs::copy_file(dir + "/wad/disc/CD.WAD", src + "/CD.WAD");
  write_file(src + "/SYSTEM.CNF", "BOOT = cdrom:\\SLUS_999.99;1\r\nTCB = 4\r\n");
  run_tool({tool("make_psx_exe"), src + "/SLUS_999.99"});
  struct Movie {
    const char* disc;
    const char* file;
    int sectors;
    const char* width;
  };
  const Movie movies[] = {{"\\MOVIES\\INTRO.STR;1", "MOVIES/INTRO.STR", 20, "320"},
                          {"\\MOVIES\\LOGO.STR;1", "MOVIES/LOGO.STR", 3, "320"},
                          {"\\MUSIC\\SONG1.STR;1", "MUSIC/SONG1.STR", 7, "96"}};
  unsigned seed = 7;
  for (const Movie& m : movies) {
    std::string bytes(static_cast<std::size_t>(m.sectors) * 2048 - 100, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    write_file(src + "/" + m.file, bytes);
    d.movie_args.insert(d.movie_args.end(), {"--movie", m.disc, m.width});
  }
  d.image = dir + "/zept1.bin";
  run_tool({tool("make_ps1_disc"), src, d.image});
  d.files = dir + "/wad/files";
  d.exe = src + "/SLUS_999.99";
  return d;
}

inline ProgramRun run_data_step(const std::string& data, const std::string& disc, const std::vector<std::string>& args) {
  std::vector<std::string> all = {DATA_DRIVER_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all, {"ZEPT_DATA_DIR=" + data, "ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_TRACE"});
}

// The LBA of the first sector of the image whose user data begin with the first bytes of `file`
// (files start on a sector), or, with `anywhere`, hold `file` at any place; -1 when none does.
inline long sector_of(const std::string& image, const std::string& file, bool anywhere = false) {
  const std::string disc = read_file(image), head = file.substr(0, 64);
  for (std::size_t at = 0; at + 2352 <= disc.size(); at += 2352) {
    const std::string_view data = std::string_view(disc).substr(at + 24, 2048);
    if (anywhere ? data.find(head) != std::string_view::npos : data.substr(0, head.size()) == head)
      return static_cast<long>(at / 2352);
  }
  return -1;
}

// The raw sectors of a file on the image, found by its first user bytes.
inline std::string raw_sectors_of(const std::string& image, const std::string& file) {
  const std::string data = read_file(file);
  const long lba = sector_of(image, data);
  return lba < 0 ? "" : read_file(image).substr(static_cast<std::size_t>(lba) * 2352, (data.size() + 2047) / 2048 * 2352);
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
