// Extraction from a synthetic Dreamcast GD-ROM image, in processes of their own.
#include <gtest/gtest.h>

#include <map>

#include "tests/media/data/data_fixtures.h"

namespace {

const char kDreamcastHeader[] =
    "# Game files extracted from the Dreamcast disc (source: dreamcast; deleting this re-checks them on the next "
    "start)\n";

std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

TEST(DreamcastExtraction, FilesByExtensionAndEightMegabytesOfRam) {
  std::string dir = test_temp_dir("dc");
  std::string src = dir + "/src";
  fs::create_directories(src + "/SUB");
  // disc name -> expected target ("" = not extracted)
  const std::map<std::string, std::string> files = {
      {"SKMEDALS.PSX", "Models/skmedals.psx"}, {"DASK.PSX", "Models/dask.psx"},
      {"SKWARE_T.TRG", "Scripts/skware_t.trg"}, {"SKWARE.PSX", "Levels/skware.psx"},
      {"SKWAREL2.PSX", "Levels/skwarel2.psx"}, {"SKWARE_X.PSX", "Levels/skware_x.psx"},
      {"SKWAREZ.PSX", "Models/skwarez.psx"},   {"TITLE_H.BMP", "Textures/title_h.bmp"},
      {"TEX.PVR", "Textures/tex.pvr"},         {"BANK.KAT", "Sounds/bank.kat"},
      {"SND.VAB", "Misc/snd.vab"},             {"LOGO.SFD", "Movies/logo.sfd"},
      {"SONG1.SFD", "Music/song1.sfd"},        {"BIG.DAT", "Misc/big.dat"},
      {"1ST_READ.BIN", ""},                    {"SKVANS_T.PSX", ""},
  };
  unsigned seed = 1;
  for (auto& [name, target] : files) {
    write_file(src + "/" + name, pattern(name == "BIG.DAT" ? (9u << 20) + 1234 : 3000 + seed * 7, seed));
    ++seed;
  }
  write_file(src + "/SUB/INNER.TXT", "not in the root");
  ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/gdi"}).exit_code, 0);
  std::string gdi = dir + "/gdi/disc.gdi", data = dir + "/Data";
  const std::vector<std::string> args = {"--movie", "\\MUSIC\\SONG1.STR;1", "96", "--movie", "\\MOVIES\\LOGO.STR;1",
                                         "320", "--roster", "SKATER1", "FE_A", "--roster", "SKATER2", "DASK",
                                         "--lookup", "\\MOVIES\\LOGO.STR;1"};

  ProgramRun r = run_data_step(data, gdi, args);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("extracting 14 game files from the Dreamcast disc " + gdi + " to " + native(data)), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("dreamcast 1 ram_end 80800000 files 16"), std::string::npos) << r.output;  // with the playlist
  EXPECT_NE(r.output.find("using the Dreamcast version's files"), std::string::npos);
  EXPECT_NE(r.output.find("lookup \\MOVIES\\LOGO.STR;1 -> none"), std::string::npos);  // only its film
  EXPECT_NE(r.output.find("roster 0: SKATER1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("roster 1: DASK"), std::string::npos);

  std::string manifest = read_file(data + "/Manifest.txt");
  ASSERT_EQ(manifest.compare(0, sizeof kDreamcastHeader - 1, kDreamcastHeader), 0) << manifest;
  int listed = 0;
  for (auto& [name, target] : files) {
    if (target.empty()) {
      EXPECT_EQ(manifest.find(name), std::string::npos);
      continue;
    }
    ++listed;
    EXPECT_EQ(read_file(data + "/" + target), read_file(src + "/" + name)) << target;
    std::string line = target;
    line[line.find('/')] = '\\';
    EXPECT_NE(manifest.find(line + "\n"), std::string::npos) << line;
  }
  EXPECT_EQ(listed, 14);
  EXPECT_EQ(count_of(manifest, "\n"), 15);
  EXPECT_EQ(files_under(data).size(), 16u);  // the 15 of the manifest and Music/Playlist.m3u

  // The manifest alone says Dreamcast data: the image is not needed again.
  fs::rename(gdi, dir + "/gdi/away.gdi");
  ProgramRun again = run_data_step(data, gdi, args);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(again.output.find("extracting"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("dreamcast 1 ram_end 80800000"), std::string::npos);
  // ... until a file is missing.
  fs::remove(data + "/Sounds/bank.kat");
  ProgramRun gone = run_data_step(data, gdi, args);
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.output.find("FATAL: The Dreamcast disc image is gone"), std::string::npos) << gone.output;
}

TEST(DreamcastExtraction, AnotherDiscIsRefused) {
  std::string dir = test_temp_dir("other");
  fs::create_directories(dir + "/src");
  write_file(dir + "/src/SKMEDALS.PSX", "m");
  ASSERT_EQ(run_program({tool("make_gdi"), dir + "/src", dir + "/gdi"}).exit_code, 0);
  ProgramRun r = run_data_step(dir + "/Data", dir + "/gdi/disc.gdi", {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("FATAL: " + dir + "/gdi/disc.gdi is not Zeptiva for the Dreamcast"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir + "/Data/Manifest.txt"));
  write_file(dir + "/gdi/disc.gdi", "1\n1 45000 4 2352 nothing.bin 0\n");
  r = run_data_step(dir + "/Data", dir + "/gdi/disc.gdi", {});
  EXPECT_NE(r.output.find("is not a Dreamcast disc image of Zeptiva"), std::string::npos) << r.output;
}

}  // namespace
