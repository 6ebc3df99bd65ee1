// Synthetic PS1 disc images for tests: a folder of files made into an ISO 9660 image by xorriso
// and wrapped into raw 2352-byte sectors (tools/make_ps1_disc), with a synthetic executable.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DiscFile {
  std::string name;   // path inside the disc ("SYSTEM.CNF", "DATA/CD.HED")
  std::string bytes;
};

// The SYSTEM.CNF of the synthetic game disc and the name of its executable.
extern const char* const kTestBootName;
std::string test_system_cnf();
// A synthetic game executable (tools/make_psx_exe); `fault` makes one check fail.
std::string test_game_exe(const std::string& fault = "");

// Builds `dir`/zept1.bin from the files; returns its path (empty on failure, with the tool's
// output in *log).
std::string make_test_disc(const std::string& dir, const std::vector<DiscFile>& files, std::string* log = nullptr);
// The usual game disc: SYSTEM.CNF, the executable and a CD.HED/CD.WAD of the files start-up and
// a level's players read (SHELL.VAB, TIME.FNT, SCORE.FNT, INGAME1.FNT), plus `extra` files.
std::string make_game_disc(const std::string& dir, const std::vector<DiscFile>& extra = {},
                           const std::string& exe_fault = "");

// The synthetic game disc (tools/make_game_disc: the executable with every table of
// tools/game_image, and every file of the synthetic game), as `dir`/zept1.bin; with `damage`,
// that damaged variant of it.
std::string make_synthetic_game_disc(const std::string& dir, std::string* log = nullptr,
                                     const std::string& damage = "");
