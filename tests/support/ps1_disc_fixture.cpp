/*
 * Builds PS1 disc images for tests by running the project's tools as child programs and passing
 * folders and files between them. Two routes end in make_ps1_disc: one writes a list of in-memory
 * files into a folder, the other lets make_game_disc fill it. The usual game disc takes the first
 * route, after making an executable and a pack of its own. Both routes name the image zept1.bin,
 * so discs that must exist side by side need different folders.
 */
#include "tests/support/ps1_disc_fixture.h"

#include "runtime/host/host.h"
#include "tests/support/run_program.h"

const char* const kTestBootName = "SLUS_000.00";

std::string test_system_cnf() {
  return std::string("BOOT = cdrom:\\") + kTestBootName + ";1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";
}

// The executable comes back as bytes, so it does not matter that the next call empties the
// exe_fixture folder again.
std::string test_game_exe(const std::string& fault) {
  std::string path = test_temp_dir("exe_fixture") + "/game.exe";
  std::vector<std::string> args = {tool_program("make_psx_exe"), path};
  if (!fault.empty()) args.push_back(fault);
  if (run_program(args).exit_code != 0) return {};
  return read_file(path);
}

std::string make_test_disc(const std::string& dir, const std::vector<DiscFile>& files, std::string* log) {
  std::string root = dir + "/disc_root";
  // Files left by an earlier disc made in the same folder would otherwise end up in this image
  // too.
  host_remove_tree(root.c_str());
  make_directories(root.c_str());
  for (const DiscFile& f : files) {
    std::string path = root + "/" + f.name;
    // The path has a slash after the root at least, so "SYSTEM.CNF" gives the root itself and
    // "DATA/CD.HED" gives its DATA folder.
    std::string folder = path.substr(0, path.rfind('/'));
    make_directories(folder.c_str());
    if (!write_file(path, f.bytes)) return {};
  }
  std::string image = dir + "/zept1.bin";
  ProgramRun run = run_program({tool_program("make_ps1_disc"), root, image});
  if (log) *log = run.output;
  return run.exit_code == 0 ? image : std::string();
}

std::string make_game_disc(const std::string& dir, const std::vector<DiscFile>& extra, const std::string& exe_fault) {
  std::vector<DiscFile> files = {{"SYSTEM.CNF", test_system_cnf()}, {kTestBootName, test_game_exe(exe_fault)}};
  // The game's pack holds what start-up and a level's players read: the front end's sound bank
  // and the three in-game fonts.
  std::string pack = dir + "/start_pack";
  std::vector<std::string> make_pack = {tool_program("make_cdwad"), pack, "0"};
  // Each entry pairs a name in the pack with the tool that makes it and the arguments that follow
  // the output path: SCORE.FNT comes from make_fnt, the path, then 10.
  const std::pair<const char*, std::vector<std::string>> game_files[] = {
      {"SHELL.VAB", {"make_vab", "32", "64"}},
      {"TIME.FNT", {"make_fnt", "14"}},
      {"SCORE.FNT", {"make_fnt", "10"}},
      {"INGAME1.FNT", {"make_fnt", "49"}}};
  make_directories(pack.c_str());
  for (const auto& [name, made_by] : game_files) {
    const std::string path = pack + "/" + name;
    std::vector<std::string> args = {tool_program(made_by[0]), path};
    args.insert(args.end(), made_by.begin() + 1, made_by.end());
    if (run_program(args).exit_code != 0) return {};
    // One command collects a --put triple for each file, so make_cdwad runs once, after all of
    // them exist.
    make_pack.insert(make_pack.end(), {"--put", name, path});
  }
  if (run_program(make_pack).exit_code != 0) return {};
  files.push_back({"CD.HED", read_file(pack + "/disc/CD.HED")});
  files.push_back({"CD.WAD", read_file(pack + "/disc/CD.WAD")});
  files.insert(files.end(), extra.begin(), extra.end());
  return make_test_disc(dir, files);
}

std::string make_synthetic_game_disc(const std::string& dir, std::string* log, const std::string& damage) {
  std::string root = dir + "/game_root";
  host_remove_tree(root.c_str());
  std::vector<std::string> args = {tool_program("make_game_disc"), root};
  if (!damage.empty()) args.insert(args.end(), {"--damage", damage});
  ProgramRun made = run_program(args);
  if (log) *log = made.output;
  if (made.exit_code != 0) return {};
  std::string image = dir + "/zept1.bin";
  ProgramRun run = run_program({tool_program("make_ps1_disc"), root, image});
  // Appended, so the log holds the output of both tools in the order they ran.
  if (log) *log += run.output;
  return run.exit_code == 0 ? image : std::string();
}
