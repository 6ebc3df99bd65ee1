// The GD-ROM reader against images that xorriso builds, and hand-made damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "media/gdrom/gdi_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"

namespace fs = std::filesystem;

namespace {

std::string tool(const char* name) { return tool_program(name); }

// Steps a linear congruential generator on unsigned arithmetic, which wraps, and keeps bits 16 to
// 23 of each state. The bytes depend on size and seed alone, so giving each file its own seed
// makes data read from the wrong place show up as a mismatch.
std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

// The user pointer must be the address of a map of exactly this type. A path reported twice
// overwrites its first entry, so the map's size counts distinct paths, not calls.
void collect(const char* path, u32 lba, u32 size, void* user) {
  (*static_cast<std::map<std::string, std::pair<u32, u32>>*>(user))[path] = {lba, size};
}

TEST(GdiTrackList, LinesParse) {
  GdiTrackLine t;
  ASSERT_TRUE(gdi_parse_track_line("3 45000 4 2352 \"track 03.bin\" 0", &t));
  EXPECT_EQ(t.number, 3u);
  EXPECT_EQ(t.start_lba, 45000u);
  EXPECT_EQ(t.type, 4u);
  EXPECT_EQ(t.sector_size, 2352u);
  EXPECT_STREQ(t.name, "track 03.bin");
  // Leading blanks, a tab between fields, an unquoted name, a missing last field and a CRLF ending
  // are all accepted, and the line ending must not end up in the name.
  ASSERT_TRUE(gdi_parse_track_line("  1\t0 4 2048 track01.bin\r\n", &t));
  EXPECT_STREQ(t.name, "track01.bin");
  // In turn: a quote never closed, too few fields, a track number that is no number, an absent
  // name, an empty line, and a sector size too large for 32 bits.
  for (const char* bad : {"3 45000 4 2352 \"unterminated", "3 45000 4", "x 1 2 3 name", "3 45000 4 2352 ", "",
                          "3 45000 4 99999999999 name"})
    EXPECT_FALSE(gdi_parse_track_line(bad, &t)) << bad;
}

TEST(GdiImage, WalkAndReadsMatchTheFolderXorrisoWasGiven) {
  std::string dir = test_temp_dir("gdi");
  std::string src = dir + "/src";
  fs::create_directories(src + "/SUB/DEEP");
  // The sizes cover the sector edges: 5000 is two sectors of 2048 and 904 bytes over, 4096 is
  // exactly two, 70000 is 34 and 368 over, and one file is empty.
  std::map<std::string, std::string> files = {{"A.TXT", pattern(5000, 1)},
                                              {"EMPTY.BIN", ""},
                                              {"SUB/B.PSX", pattern(4096, 2)},
                                              {"SUB/DEEP/C.DAT", pattern(70000, 3)}};
  for (auto& [name, bytes] : files) write_file(src + "/" + name, bytes);
  // What xorriso itself lists of the same folder: path and size of every file. (xorriso is a
  // program of the Linux host: under Wine it runs as a Unix program on Unix paths.)
  std::map<std::string, u32> listed;
  const std::string iso = dir + "/plain.iso", report_path = dir + "/report.txt";
  ASSERT_EQ(run_unix_command("/usr/bin/xorriso -as mkisofs -quiet -o " + shell_quoted(unix_path(iso)) + " " +
                             shell_quoted(unix_path(src)) + " >" + shell_quoted(unix_path(report_path)) + " 2>&1"),
            0)
      << read_file(report_path);
  ASSERT_EQ(run_unix_command("/usr/bin/xorriso -indev " + shell_quoted(unix_path(iso)) +
                             " -find / -type f -exec report_lba -- >" + shell_quoted(unix_path(report_path)) + " 2>&1"),
            0);
  const std::string report = read_file(report_path);
  // A report line has the form "File data lba: 0 , 40 , 3 , 5000 , '/A.TXT'". The size is found
  // backwards from the quote, between the last two commas before it, so commas in a name do no
  // harm. Skipping the quote and the slash gives the key "A.TXT", spelled as in files.
  for (std::size_t at = report.find("File data lba:"); at != std::string::npos;
       at = report.find("File data lba:", at + 1)) {
    std::string line = report.substr(at, report.find('\n', at) - at);
    std::size_t quote = line.find("'/");
    std::size_t size_comma = line.rfind(',', quote);
    std::size_t size_start = line.rfind(',', size_comma - 1) + 1;
    listed[line.substr(quote + 2, line.find('\'', quote + 2) - quote - 2)] =
        static_cast<u32>(std::stoul(line.substr(size_start, size_comma - size_start)));
  }
  ASSERT_EQ(listed.size(), files.size()) << report;
  for (const char* sectors : {"2352", "2048"}) {
    std::string out = dir + "/img" + sectors;
    ASSERT_EQ(run_program({tool("make_gdi"), src, out, "--data-sectors", sectors}).exit_code, 0);
    ASSERT_TRUE(gdi_open((out + "/disc.gdi").c_str())) << sectors;
    EXPECT_EQ(gdi_image.track_count, 3u);
    std::map<std::string, std::pair<u32, u32>> found;
    gdi_list_files(collect, &found);
    ASSERT_EQ(found.size(), listed.size()) << sectors;
    for (auto& [name, size] : listed) EXPECT_EQ(found[name].second, size) << name;
    for (auto& [name, bytes] : files) {
      ASSERT_TRUE(found.count(name)) << name;
      auto [lba, size] = found[name];
      EXPECT_GE(lba, GDI_HIGH_DENSITY_LBA);
      ASSERT_EQ(size, bytes.size()) << name;
      // Sixteen guard bytes follow the room for the file, so a read that copies whole sectors
      // changes read[size]. For the empty file that is the very first byte.
      std::string read(size + 16, '\x77');
      ASSERT_TRUE(gdi_read(lba, size, read.data())) << name;
      EXPECT_EQ(read.substr(0, size), bytes) << name;
      EXPECT_EQ(read[size], '\x77');  // a partial last sector copies only what was asked
    }
    u8 sector[2048];
    EXPECT_FALSE(gdi_read_sector(450, sector));  // the audio track holds no data
    // The open image is global state, so it is closed before the next sector size is opened.
    gdi_close();
    EXPECT_EQ(gdi_image.track_count, 0u);
  }
}

TEST(GdiImage, FileSystemOnlyInTheFirstHighDensityDataTrack) {
  std::string dir = test_temp_dir("nofs");
  std::string src = dir + "/src";
  fs::create_directories(src);
  write_file(src + "/A.TXT", "a");
  // 44999 is one sector short of the first accepted start and 45000 is exactly on it, which pins
  // the boundary from both sides.
  ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/low", "--data-lba", "44999"}).exit_code, 0);
  EXPECT_FALSE(gdi_open((dir + "/low/disc.gdi").c_str()));
  ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/at", "--data-lba", "45000"}).exit_code, 0);
  EXPECT_TRUE(gdi_open((dir + "/at/disc.gdi").c_str()));
  gdi_close();
  ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/spoilt", "--no-cd001"}).exit_code, 0);
  EXPECT_FALSE(gdi_open((dir + "/spoilt/disc.gdi").c_str()));
  EXPECT_EQ(gdi_image.track_count, 0u);

  // Nine lines: the ninth (a missing file) is never opened. A line with another sector size is
  // passed over.
  std::string gdi = dir + "/at/nine.gdi";
  std::string head = "9\n1 0 4 2352 track01.bin 0\n2 450 0 2352 track02.raw 0\n3 45000 4 2352 \"track 03.bin\" 0\n";
  std::string text = head;
  for (int i = 4; i <= 9; ++i) text += std::to_string(i) + " 0 0 2352 " + (i == 9 ? "missing9.bin" : "track02.raw") + " 0\n";
  write_file(gdi, text);
  ASSERT_TRUE(gdi_open(gdi.c_str()));
  EXPECT_EQ(gdi_image.track_count, 8u);
  gdi_close();
  // The unsupported size 2336 drops the line before its missing file can matter, leaving three
  // tracks. Below, a missing file on a line of a supported size makes the open fail.
  write_file(gdi, head + "4 60000 4 2336 missing4.bin 0\n");
  ASSERT_TRUE(gdi_open(gdi.c_str()));
  EXPECT_EQ(gdi_image.track_count, 3u);
  gdi_close();
  write_file(gdi, "1\n1 45000 4 2048 gone.bin 0\n");
  EXPECT_FALSE(gdi_open(gdi.c_str()));
}

// A hand-made file system of 2048-byte sectors whose root lists itself as a sub-folder and holds
// one file, and whose second folder has a record whose name runs past it.
void put_record(std::string& sector, std::size_t& at, const std::string& name, u32 extent, u32 length, u8 flags) {
  // A record is 33 fixed bytes plus the name, padded to an even size: "BAD" gives 36, "LOOP" gives
  // 37 and one pad byte, 38. The size is stored in one byte, so a name may have at most 221
  // characters.
  std::size_t size = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
  sector[at] = static_cast<char>(size);
  // Extent and length are stored low byte first at offsets 2 and 10. Their big-endian copies, at 6
  // and 14, stay zero.
  for (int i = 0; i < 4; ++i) {
    sector[at + 2 + i] = static_cast<char>(extent >> (8 * i));
    sector[at + 10 + i] = static_cast<char>(length >> (8 * i));
  }
  sector[at + 25] = static_cast<char>(flags);
  sector[at + 32] = static_cast<char>(name.size());
  sector.replace(at + 33, name.size(), name);
  // Moves the caller's offset on, so successive calls lay records end to end; the caller keeps
  // them inside the sector.
  at += size;
}

TEST(GdiImage, LoopsAndOverlongNamesAreNotFollowed) {
  std::string dir = test_temp_dir("loop");
  const u32 base = 45000;
  // Sector n of the track is disc sector 45000 + n: the volume descriptor is at 16, the root at
  // 18, the folder BAD at 19 and the file data at 20.
  std::string track(24 * 2048, '\0');
  std::string pvd(2048, '\0');
  pvd.replace(1, 5, "CD001");
  for (int i = 0; i < 4; ++i) {
    // The root's directory record starts at byte 156 of the descriptor, which puts its extent at
    // 158 and its length at 166.
    pvd[158 + i] = static_cast<char>((base + 18) >> (8 * i));
    pvd[166 + i] = static_cast<char>(2048 >> (8 * i));
  }
  track.replace(16 * 2048, 2048, pvd);
  std::string root(2048, '\0');
  std::size_t at = 0;
  // The one-byte names 0 and 1 are a directory's entries for itself and its parent; for the root
  // both point back to it.
  put_record(root, at, std::string(1, '\0'), base + 18, 2048, 2);
  put_record(root, at, std::string(1, '\1'), base + 18, 2048, 2);
  // An ordinary folder name on the root's own extent: only remembering visited directories stops
  // this loop, as the name gives nothing away.
  put_record(root, at, "LOOP", base + 18, 2048, 2);
  put_record(root, at, "A.TXT;1", base + 20, 5, 0);
  put_record(root, at, "BAD", base + 19, 2048, 2);
  track.replace(18 * 2048, 2048, root);
  std::string bad(2048, '\0');
  at = 0;
  put_record(bad, at, "GOOD.TXT;1", base + 20, 5, 0);
  // Kept before put_record moves at. The record starts at 44 and is 46 bytes long, while a 40-byte
  // name would need 73.
  std::size_t overlong = at;
  put_record(bad, at, "LONGNAME.TXT", base + 20, 5, 0);
  bad[overlong + 32] = 40;  // the name now runs past its record
  put_record(bad, at, "AFTER.TXT", base + 20, 5, 0);
  track.replace(19 * 2048, 2048, bad);
  track.replace(20 * 2048, 5, "hello");
  write_file(dir + "/t.bin", track);
  write_file(dir + "/d.gdi", "1\n1 45000 4 2048 t.bin 0\n");
  ASSERT_TRUE(gdi_open((dir + "/d.gdi").c_str()));
  std::map<std::string, std::pair<u32, u32>> found;
  gdi_list_files(collect, &found);
  // Two files means that LOOP added nothing and that BAD's listing stopped at the damaged record,
  // so AFTER.TXT is absent as well. The ";1" version suffixes are gone from the paths.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found.count("A.TXT"));
  EXPECT_TRUE(found.count("BAD/GOOD.TXT"));
  gdi_close();
}

// Forty folder records in each of nine directories, all naming the same child: each directory
// is walked once, so the walk ends at once with the root's file and the one leaf.
TEST(GdiImage, FannedOutFoldersAreWalkedOnce) {
  std::string dir = test_temp_dir("fanned");
  // Without a memory of visited directories, forty choices at each of eight levels would make
  // 40^8, about 6.5 trillion, routes to the leaf.
  ASSERT_EQ(run_program({tool("make_gdi"), dir, dir + "/img", "--fanned-out", "40"}).exit_code, 0);
  ASSERT_TRUE(gdi_open((dir + "/img/disc.gdi").c_str()));
  std::map<std::string, std::pair<u32, u32>> found;
  int calls = 0;
  // Calls are counted apart from the map, which would hide a path reported twice. The lambda
  // captures nothing, as it must to convert to a plain function pointer, so both targets travel
  // through user.
  auto count = [](const char* path, u32 lba, u32 size, void* user) {
    auto* c = static_cast<std::pair<int*, std::map<std::string, std::pair<u32, u32>>*>*>(user);
    ++*c->first;
    (*c->second)[path] = {lba, size};
  };
  std::pair<int*, std::map<std::string, std::pair<u32, u32>>*> both{&calls, &found};
  gdi_list_files(count, &both);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(found.count("ROOT.TXT"));
  EXPECT_TRUE(found.count("D0/D0/D0/D0/D0/D0/D0/D0/LEAF.TXT"));
  // Where only the root's files are wanted, no folder is entered at all.
  calls = 0;
  // Emptied so that ROOT.TXT can only come from the second walk.
  found.clear();
  gdi_list_files(count, &both, true);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(found.count("ROOT.TXT"));
  gdi_close();
}

}  // namespace
