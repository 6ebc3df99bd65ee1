// Extraction from a synthetic PS1 disc, in processes of their own like real starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/media/data/data_fixtures.h"
#include "tests/support/unix_command.h"

namespace {

// The tests run the data step as a child process, usually on a disc image made for the test, and
// judge it by its exit code, its output and the files left in the Data folder. Where a test runs
// it again on the same folder, what one run leaves is the next one's input, so the deletions and
// writes between runs decide what is tested. The manifest marks a finished extraction: it is
// expected after a run that succeeds and must be absent after one that stops.
const char kManifestHeader[] = "# Game files extracted from CD.WAD (deleting this re-checks them on the next start)";

// Gives the folder only for names whose place is pinned here; F0012, with no extension, belongs in
// Misc. An empty result means no expectation, and the caller then checks just the file's bytes and
// that it exists once.
std::string expected_folder(const std::string& name) {
  static const std::pair<const char*, const char*> special[] = {
      {"SKWARE_T.TRG", "Scripts"}, {"SKWARE.PSX", "Levels"}, {"SKWAREL2.PSX", "Levels"},
      {"SKPARK.PSX", "Levels"},    {"SKATER.PSX", "Models"}, {"F0001.BMP", "Textures"},
      {"F0002.PVR", "Misc"},       {"F0004.VAB", "Sounds"},  {"F0005.KAT", "Misc"},
      {"F0010.SFD", "Misc"},       {"F0011.DAT", "Misc"},    {"F0012", "Misc"},
  };
  for (auto& s : special)
    if (name == s.first) return s.second;
  return "";
}

TEST(Ps1Extraction, ExtractsResumesAndThenNeedsNoDisc) {
  std::string dir = test_temp_dir("ps1");
  Ps1Disc disc = make_ps1_disc(dir, 300);
  std::string data = dir + "/Data";
  std::vector<std::string> args = disc.movie_args;
  args.insert(args.end(), {"--search", "\\SYSTEM.CNF;1", "--search", "\\MOVIES\\INTRO.STR;1"});

  ProgramRun first = run_data_step(data, disc.image, args);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_NE(first.output.find("extracting 3 movies and songs from the disc to " + native(data)), std::string::npos);
  EXPECT_NE(first.output.find("extracting 300 game files from the disc to " + native(data)), std::string::npos);
  EXPECT_NE(first.output.find("dreamcast 0 ram_end 80200000"), std::string::npos) << first.output;

  // Every CD.WAD file byte for byte, in the folder of its extension.
  std::vector<std::string> manifest_expected;
  // Walking the source files rather than the Data folder makes a file that was never extracted
  // fail, and asking for exactly one match also catches a file written to two folders.
  for (const fs::path& original : files_under(disc.files)) {
    std::string name = original.filename().string();
    std::vector<fs::path> found;
    for (const fs::path& p : files_under(data))
      if (p.filename() == name) found.push_back(p);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(read_file(found[0].string()), read_file(original.string())) << name;
    std::string folder = found[0].parent_path().filename().string();
    if (!expected_folder(name).empty()) {
      EXPECT_EQ(folder, expected_folder(name)) << name;
    }
    // Built from the folder where the file was really found, so names that expected_folder leaves
    // open are still checked against the manifest. The separator is a backslash on any host.
    manifest_expected.push_back(folder + "\\" + name);
  }
  // Movies and songs as the image's raw sectors; the boot executable beside them.
  EXPECT_EQ(read_file(data + "/Movies/INTRO.STR"), raw_sectors_of(disc.image, disc.dir + "/src/MOVIES/INTRO.STR"));
  EXPECT_EQ(read_file(data + "/Music/SONG1.STR"), raw_sectors_of(disc.image, disc.dir + "/src/MUSIC/SONG1.STR"));
  // Raw sectors are kept whole: 20 x 2352 = 47040 bytes, while the search below reports the same
  // movie as 20 x 2048 = 40960 bytes of user data.
  EXPECT_EQ(read_file(data + "/Movies/INTRO.STR").size(), 20u * 2352);
  EXPECT_EQ(read_file(data + "/Boot/GAME.EXE"), read_file(disc.exe));

  std::string manifest = read_file(data + "/Manifest.txt");
  // sizeof counts the array's closing zero, which makes the compared length exactly the header
  // plus its newline.
  ASSERT_EQ(manifest.compare(0, sizeof kManifestHeader, std::string(kManifestHeader) + "\n"), 0) << manifest;
  std::vector<std::string> lines;
  // Starts just past the header line; the walk relies on the last line ending in a newline too.
  for (std::size_t at = manifest.find('\n') + 1; at < manifest.size();) {
    std::size_t end = manifest.find('\n', at);
    lines.push_back(manifest.substr(at, end - at));
    at = end + 1;
  }
  // The executable is listed although it is no CD.WAD file; movies and songs are not listed.
  manifest_expected.push_back("Boot\\GAME.EXE");
  // Sorting both sides leaves the order of extraction free, while a missing, extra or repeated
  // line still makes them differ.
  std::sort(lines.begin(), lines.end());
  std::sort(manifest_expected.begin(), manifest_expected.end());
  EXPECT_EQ(lines, manifest_expected);

  // CdSearchFile finds disc files on the image (the first user bytes of the reported sector are
  // the file's) and Data files at mounts above the disc.
  std::string image = read_file(disc.image);
  std::size_t at = first.output.find("search \\SYSTEM.CNF;1 -> lba ");
  ASSERT_NE(at, std::string::npos);
  // 28 is the length of the text searched for, so the number starts right there and stoul stops at
  // the first character after it.
  unsigned lba = static_cast<unsigned>(std::stoul(first.output.substr(at + 28)));
  // A raw sector is 2352 bytes, and its user data follows 24 bytes of sync, header and subheader:
  // sector 23, for example, would have its first user byte at 23 x 2352 + 24 = 54120.
  EXPECT_EQ(image.compare(lba * 2352 + 24, 6, "BOOT ="), 0);
  EXPECT_NE(first.output.find("search \\MOVIES\\INTRO.STR;1 -> lba 283500 size 40960"), std::string::npos);

  // A second start with the image gone: everything is there, nothing is read.
  fs::rename(disc.image, dir + "/away.bin");
  // The lookup gives a disc path with a version suffix and expects the file in Levels, so the
  // disc's own directory does not decide the place.
  ProgramRun second = run_data_step(data, disc.image, {"--image", "--lookup", "\\DATA\\SKWARE.PSX;1"});
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(second.output.find("extracting"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("image from data: yes"), std::string::npos);
  EXPECT_NE(second.output.find("lookup \\DATA\\SKWARE.PSX;1 -> " + native(data + "/Levels/SKWARE.PSX")), std::string::npos);
  fs::rename(dir + "/away.bin", disc.image);

  // A deleted file is extracted again, alone; a stale part file is overwritten and removed; a
  // damaged copy of the executable is not used and is copied again.
  fs::remove(data + "/Textures/F0001.BMP");
  write_file(data + "/Textures/.F0001.BMP.part", "garbage from a killed run");
  // The text begins with the executable's usual magic, so a check of those eight bytes alone would
  // accept this copy.
  write_file(data + "/Boot/GAME.EXE", "PS-X EXE but nothing more");
  std::vector<std::string> third_args = disc.movie_args;
  third_args.push_back("--image");
  ProgramRun third = run_data_step(data, disc.image, third_args);
  ASSERT_EQ(third.exit_code, 0) << third.output;
  EXPECT_NE(third.output.find("image from data: no"), std::string::npos);
  EXPECT_EQ(read_file(data + "/Boot/GAME.EXE"), read_file(disc.exe));
  // Only the deleted bitmap counts as a game file; the executable copied again is not in this
  // number.
  EXPECT_NE(third.output.find("extracting 1 game files"), std::string::npos) << third.output;
  EXPECT_EQ(third.output.find("movies and songs"), std::string::npos);
  EXPECT_EQ(read_file(data + "/Textures/F0001.BMP"), read_file(disc.files + "/F0001.BMP"));
  EXPECT_FALSE(fs::exists(data + "/Textures/.F0001.BMP.part"));
  // Extracting one file must not reduce the manifest to that file.
  EXPECT_EQ(read_file(data + "/Manifest.txt"), manifest);
}

TEST(Ps1Extraction, AStoppedRunLeavesNoHalfFileAndTheNextCompletesIt) {
  std::string dir = test_temp_dir("stopped");
  Ps1Disc disc = make_ps1_disc(dir, 20);
  std::string data = dir + "/Data";
  // A complete run first, so that exactly the two files removed below are missing afterwards.
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  // Without the manifest the next start checks the files again, which is how the two gaps are
  // noticed.
  fs::remove(data + "/Manifest.txt");
  fs::remove(data + "/Textures/F0001.BMP");
  fs::remove(data + "/Text/F0009.TXT");
  // The second file cannot be written: the run stops there, like a run killed half-way.
  fs::create_directories(data + "/Text/.F0009.TXT.part");
  // A directory holds the part file's name, so creating the file fails before a byte is written.
  ProgramRun stopped = run_data_step(data, disc.image, disc.movie_args);
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_NE(stopped.output.find("cannot create " + native(data + "/Text/.F0009.TXT.part")), std::string::npos) << stopped.output;
  // F0001.BMP was finished before the stop and is kept, which is why the next run extracts one
  // file and not two.
  EXPECT_EQ(read_file(data + "/Textures/F0001.BMP"), read_file(disc.files + "/F0001.BMP"));
  EXPECT_FALSE(fs::exists(data + "/Manifest.txt"));
  for (const fs::path& p : files_under(data)) EXPECT_NE(p.extension(), ".part") << p;

  fs::remove(data + "/Text/.F0009.TXT.part");
  ProgramRun next = run_data_step(data, disc.image, disc.movie_args);
  ASSERT_EQ(next.exit_code, 0) << next.output;
  EXPECT_NE(next.output.find("extracting 1 game files"), std::string::npos) << next.output;
  EXPECT_EQ(read_file(data + "/Text/F0009.TXT"), read_file(disc.files + "/F0009.TXT"));
  EXPECT_TRUE(fs::exists(data + "/Manifest.txt"));
}

TEST(Ps1Extraction, AFullDiskStopsWithItsReasonAndLeavesNoHalfFile) {
  std::string dir = test_temp_dir("full");
  Ps1Disc disc = make_ps1_disc(dir, 20);
  std::string data = dir + "/Data";
  // The part file of one game file lands on a full disk.
  fs::create_directories(data + "/Text");
  const std::string part = data + "/Text/.F0009.TXT.part";
  // /dev/full can be opened but refuses writes for lack of space, so here the failure comes at the
  // write, not at the creation as in the test before.
  ASSERT_EQ(run_unix_command("ln -sf /dev/full " + shell_quoted(unix_path(part))), 0);
  ProgramRun full = run_data_step(data, disc.image, disc.movie_args);
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.output.find("FATAL: cannot write " + native(part) + ": no space left on the disk"), std::string::npos)
      << full.output;
  EXPECT_FALSE(fs::exists(data + "/Text/F0009.TXT"));
  EXPECT_FALSE(fs::exists(data + "/Manifest.txt"));
  // (Under Wine a link to a device cannot be removed from the Windows side: the test does it.)
  run_unix_command("rm -f " + shell_quoted(unix_path(part)));
  ProgramRun next = run_data_step(data, disc.image, disc.movie_args);
  ASSERT_EQ(next.exit_code, 0) << next.output;
  EXPECT_EQ(read_file(data + "/Text/F0009.TXT"), read_file(disc.files + "/F0009.TXT"));
}

TEST(Ps1Extraction, HostileNamesAreSkippedAndDamageStopsWithAMessage) {
  std::string dir = test_temp_dir("hostile");
  // Ten entries are added to eight ordinary files. Eight are refused by name; the 31-letter name
  // is accepted, and f0001.bmp, equal to F0001.BMP but for case, adds no file and must not replace
  // its contents.
  Ps1Disc disc = make_ps1_disc(dir, 8,
                               {"--entry", "..\\EVIL.TXT", "0", "5", "--entry", "..", "0", "5", "--entry", "A/B.TXT", "0",
                                "5", "--entry", "C:X.TXT", "0", "5", "--entry", "\x01" "BAD.TXT", "0", "5", "--entry",
                                "f0001.bmp", "0", "5", "--entry", std::string(31, 'L'), "0", "3", "--entry", "NUL.TXT",
                                "0", "5", "--entry", "WHAT?.TXT", "0", "5", "--entry", "TRAIL.", "0", "5"});
  // The folder lies one level deeper than usual, so a name that climbs out of it would still land
  // inside the test's directory, where the checks below can see it.
  std::string data = dir + "/Data/inner";
  ProgramRun r = run_data_step(data, disc.image, disc.movie_args);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count_of(r.output, "is not a usable file name; skipped"), 8) << r.output;
  // The control byte is printed as a question mark.
  EXPECT_NE(r.output.find("CD.HED entry \"?BAD.TXT\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/Data/EVIL.TXT"));
  EXPECT_FALSE(fs::exists(dir + "/EVIL.TXT"));
  // files, 31-char name, movies, exe, manifest, playlist
  EXPECT_EQ(files_under(dir + "/Data").size(), 8u + 1 + 3 + 1 + 1 + 1);
  EXPECT_EQ(read_file(data + "/Textures/F0001.BMP"), read_file(disc.files + "/F0001.BMP"));
  // 31 characters is accepted here, while the 32 of the first damage case below are not.
  EXPECT_EQ(read_file(data + "/Misc/" + std::string(31, 'L')).size(), 3u);

  struct Damage {
    std::vector<std::string> entry;
    std::string message;
  };
  // WRAP.TXT's offset and size add up to 0x100000800, which is 0x800 in 32 bits and would look in
  // range if the sum were allowed to wrap. PAST.TXT is simply too large. ODD.TXT starts at byte
  // 100, off any 2048-byte sector boundary, and gets the same message.
  const Damage damages[] = {
      {{"--entry", std::string(32, 'N'), "0", "1"}, "CD.HED is damaged"},
      {{"--entry", "WRAP.TXT", "0xFFFFF800", "0x1000"}, "CD.HED entry WRAP.TXT is outside CD.WAD"},
      {{"--entry", "PAST.TXT", "0", "0x10000000"}, "CD.HED entry PAST.TXT is outside CD.WAD"},
      {{"--entry", "ODD.TXT", "100", "1"}, "CD.HED entry ODD.TXT is outside CD.WAD"},
  };
  int n = 0;
  for (const Damage& d : damages) {
    // A folder of its own for each case, so no manifest or file from an earlier case can affect
    // the result.
    std::string sub = dir + "/damage" + std::to_string(n++);
    Ps1Disc bad = make_ps1_disc(sub, 3, d.entry);
    ProgramRun run = run_data_step(sub + "/Data", bad.image, {});
    EXPECT_EQ(run.exit_code, 1) << d.message;
    EXPECT_NE(run.output.find("FATAL: " + d.message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(sub + "/Data/Manifest.txt"));
  }
}

TEST(Ps1Extraction, NoDiscAndNoDataSaysWhatToDo) {
  std::string dir = test_temp_dir("nodisc");
  // The image named here is never created, and the Data folder does not exist either.
  ProgramRun r = run_data_step(dir + "/Data", dir + "/zept1.bin", {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("FATAL: The game data has to be extracted from your disc first"), std::string::npos) << r.output;
  // A too long Data folder is refused, never cut.
  ProgramRun long_path = run_data_step(dir + "/" + std::string(300, 'x'), dir + "/zept1.bin", {});
  EXPECT_EQ(long_path.exit_code, 1);
  // The disc is missing in this run too, so the exit code alone would not tell the two failures
  // apart; the message does.
  EXPECT_NE(long_path.output.find("ZEPT_DATA_DIR is too long"), std::string::npos) << long_path.output;
}

}  // namespace
