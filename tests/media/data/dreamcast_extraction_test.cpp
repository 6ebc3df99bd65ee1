// Extraction from a synthetic Dreamcast GD-ROM image, in processes of their own.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "tests/media/data/data_fixtures.h"
#include "tests/media/mpeg/ffmpeg_tool.h"

namespace {

// Builds small GD-ROM images from generated files, runs the data step on them in a child process
// and checks its output and the folder it leaves. The first test follows one folder through three
// starts: extraction, a start that needs only the manifest, and one that fails because a file and
// the image are both gone. The second uses real films to check the default playlist and the order
// of songs. The third checks that a wrong or unreadable image is refused. The header text here
// must match the program's manifest to the byte.
const char kDreamcastHeader[] =
    "# Game files extracted from the Dreamcast disc (source: dreamcast; deleting this re-checks them on the next "
    "start)\n";

// Gives repeatable bytes that depend on the seed, so a file extracted under another's name shows
// up in the comparison.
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
    // Sizes differ from file to file and do not fill whole sectors: the first name in map order,
    // 1ST_READ.BIN, gets 3000 + 7 = 3007 bytes. BIG.DAT is over 9 MB and ends 1234 bytes into its
    // last 2048-byte sector.
    write_file(src + "/" + name, pattern(name == "BIG.DAT" ? (9u << 20) + 1234 : 3000 + seed * 7, seed));
    ++seed;
  }
  // Only the root of the disc is extracted, so this file must not raise the count of 14.
  write_file(src + "/SUB/INNER.TXT", "not in the root");
  ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/gdi"}).exit_code, 0);
  std::string gdi = dir + "/gdi/disc.gdi", data = dir + "/Data";
  // The movie paths decide where films go: SONG1 is under MUSIC and LOGO under MOVIES. Of the two
  // front-end models, DASK is on the disc and FE_A is not.
  const std::vector<std::string> args = {"--movie", "\\MUSIC\\SONG1.STR;1", "96", "--movie", "\\MOVIES\\LOGO.STR;1",
                                         "320", "--roster", "SKATER1", "FE_A", "--roster", "SKATER2", "DASK",
                                         "--lookup", "\\MOVIES\\LOGO.STR;1"};

  ProgramRun r = run_data_step(data, gdi, args);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("extracting 14 game files from the Dreamcast disc " + gdi + " to " + native(data)), std::string::npos)
      << r.output;
  // The 16 files are the 14 extracted, the manifest and the playlist. 80800000 is 8 MB above the
  // start of RAM at 80000000.
  EXPECT_NE(r.output.find("dreamcast 1 ram_end 80800000 files 16"), std::string::npos) << r.output;  // with the playlist
  EXPECT_NE(r.output.find("using the Dreamcast version's files"), std::string::npos);
  EXPECT_NE(r.output.find("lookup \\MOVIES\\LOGO.STR;1 -> none"), std::string::npos);  // only its film
  // The driver prints the front-end field of the record: FE_A has no file, so the skater's game
  // model took its place, while DASK stays.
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
    // The manifest writes its paths with a backslash, so Models/dask.psx is looked for as
    // Models\dask.psx.
    line[line.find('/')] = '\\';
    EXPECT_NE(manifest.find(line + "\n"), std::string::npos) << line;
  }
  EXPECT_EQ(listed, 14);
  // One header line and 14 files.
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
  // With bank.kat missing the manifest no longer holds, so the image is needed again, and it was
  // renamed above.
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.output.find("FATAL: The Dreamcast disc image is gone"), std::string::npos) << gone.output;
}

// The playlist written at the first start names the disc's songs by their film names, with the
// films' lengths, and the game's requests for music then play them.
TEST(DreamcastExtraction, DefaultPlaylistPlaysTheDiscsSongs) {
  std::string dir = test_temp_dir("dcsongs");
  std::string src = dir + "/src";
  fs::create_directories(src);
  // The disc is accepted only with both of these: the last test leaves out DASK.PSX and is
  // refused. Their contents do not matter here.
  write_file(src + "/SKMEDALS.PSX", "m");
  write_file(src + "/DASK.PSX", "d");
  const std::string video = dir + "/v.m1v", audio = dir + "/a.adx";
  ASSERT_TRUE(encode_test_film({96, 64, 20, 10, 0, 6, "testsrc2", "", ""}, video));
  // The tone lasts 3 seconds, the length the playlist lines below expect.
  ASSERT_TRUE(run_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=32000:duration=3", "-ac", "2", "-c:a",
                          "adpcm_adx", "-f", "adx", audio}));
  for (const char* song : {"SONG1.SFD", "SONG2.SFD"}) run_tool({tool("sfd_mux"), video, audio, src + "/" + song});
  run_tool({tool("make_gdi"), src, dir + "/gdi"});
  const std::string data = dir + "/Data";
  // The order of the movies sets their entry numbers: INTRO is 0 and the songs are 1 and 2. INTRO
  // has no film on this disc and stays out of the playlist.
  ProgramRun r = run_data_step(data, dir + "/gdi/disc.gdi",
                               {"--movie", "\\MOVIES\\INTRO.STR;1", "320", "--movie", "\\MUSIC\\SONG1.STR;1", "96",
                                "--movie", "\\MUSIC\\SONG2.STR;1", "96", "--play", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(read_file(data + "/Music/Playlist.m3u"),
            "#EXTM3U\n#EXTINF:3,SONG1.STR\nsong1.sfd\n#EXTINF:3,SONG2.STR\nsong2.sfd\n");
  EXPECT_EQ(r.output.find("cannot open"), std::string::npos) << r.output;
  // Each poses as its own song entry, in turn.
  const std::string music = native(data + "/Music/");
  // The third request wraps round to the first song.
  for (const auto& [k, entry, song] : {std::tuple{0, 1, "song1.sfd"}, {1, 2, "song2.sfd"}, {2, 1, "song1.sfd"}}) {
    const std::string line = "song " + std::to_string(k) + ": lba ";
    const std::size_t at = r.output.find(line);
    ASSERT_NE(at, std::string::npos) << r.output;
    // Cut to this one line, so that entry and file are checked for the same song. The space after
    // the number below keeps entry 1 from matching 10.
    const std::string rest = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(rest.find(" entry " + std::to_string(entry) + " "), std::string::npos) << rest;
    EXPECT_NE(rest.find(" -> " + music + song), std::string::npos) << rest;
  }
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
  // A refused disc leaves no manifest, which a later start would take as proof of a finished
  // extraction.
  EXPECT_FALSE(fs::exists(dir + "/Data/Manifest.txt"));
  // A track list whose only track file does not exist: the image cannot be read at all, which
  // gives a different message from a readable disc of another game.
  write_file(dir + "/gdi/disc.gdi", "1\n1 45000 4 2352 nothing.bin 0\n");
  r = run_data_step(dir + "/Data", dir + "/gdi/disc.gdi", {});
  EXPECT_NE(r.output.find("is not a Dreamcast disc image of Zeptiva"), std::string::npos) << r.output;
}

}  // namespace
