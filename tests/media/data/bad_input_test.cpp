// Starts on what a user can put in the program's way: FIFOs, a damaged image before the good
// one, CD.HED names that look like part files, link loops and a read-only Data folder. Each
// start ends in the sound behaviour, never a hang or a wrong file kept as complete.
#include <gtest/gtest.h>

#include "tests/media/data/data_fixtures.h"

namespace {

#if defined(_WIN32)
#define LINUX_ONLY() GTEST_SKIP() << "FIFOs, links and read-only mounts are made by the Linux fixture tool"
#else
#define LINUX_ONLY() (void)0
#endif

void bad_input(const std::vector<std::string>& args) {
  std::vector<std::string> all = {tool("make_bad_input")};
  all.insert(all.end(), args.begin(), args.end());
  run_tool(all);
}

TEST(BadInput, AFifoIsNoFileAndNeverMakesTheStartWait) {
  LINUX_ONLY();
  std::string dir = test_temp_dir("fifo");
  Ps1Disc disc = make_ps1_disc(dir, 5);
  std::string data = dir + "/Data";
  // The disc image itself: no image, said at once.
  bad_input({"fifo", dir + "/fifo.bin"});
  ProgramRun no_image = run_data_step(data, dir + "/fifo.bin", {});
  EXPECT_EQ(no_image.exit_code, 1);
  EXPECT_NE(no_image.output.find("FATAL: The game data has to be extracted from your disc first"), std::string::npos)
      << no_image.output;
  EXPECT_EQ(no_image.output.find("zept.exe"), std::string::npos) << "the Linux program names itself";
  // The Data folder's executable and one of its game files: copied again from the disc.
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  bad_input({"fifo", data + "/Boot/GAME.EXE"});
  bad_input({"fifo", data + "/Levels/SKWARE.PSX"});
  std::vector<std::string> args = disc.movie_args;
  args.push_back("--image");
  ProgramRun again = run_data_step(data, disc.image, args);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(again.output.find("image from data: no"), std::string::npos) << again.output;
  EXPECT_EQ(read_file(data + "/Boot/GAME.EXE"), read_file(disc.exe));
  EXPECT_EQ(read_file(data + "/Levels/SKWARE.PSX"), read_file(disc.files + "/SKWARE.PSX"));
}

TEST(BadInput, AShortFileFromADamagedImageIsMendedByTheGoodOne) {
  std::string dir = test_temp_dir("damaged");
  Ps1Disc damaged = make_ps1_disc(dir + "/damaged", 12, {"--short", "F0003.TRG"});
  Ps1Disc good = make_ps1_disc(dir + "/good", 12);
  std::string data = dir + "/Data", target = data + "/Scripts/F0003.TRG";
  const std::string whole = read_file(good.files + "/F0003.TRG");
  ASSERT_GT(whole.size(), 1u);
  ASSERT_EQ(run_data_step(data, damaged.image, damaged.movie_args).exit_code, 0);
  ASSERT_EQ(read_file(target).size(), whole.size() / 2);

  ProgramRun mended = run_data_step(data, good.image, good.movie_args);
  ASSERT_EQ(mended.exit_code, 0) << mended.output;
  EXPECT_NE(mended.output.find("note: " + native(target) + " has " + std::to_string(whole.size() / 2) +
                               " bytes where the disc gives " + std::to_string(whole.size())),
            std::string::npos)
      << mended.output;
  EXPECT_NE(mended.output.find("extracting 1 game files"), std::string::npos) << mended.output;
  EXPECT_EQ(read_file(target), whole);
  // A start with nothing to mend says nothing of extraction.
  ProgramRun quiet = run_data_step(data, good.image, good.movie_args);
  ASSERT_EQ(quiet.exit_code, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("extracting"), std::string::npos) << quiet.output;
}

// Flips a byte of the image's copy of `file` (found by its first user bytes: files start on a
// sector) at `offset` into the file; the LBA of the sector it lies in.
unsigned damage_on_image(const std::string& image, const std::string& file, std::size_t offset) {
  std::string disc = read_file(image);
  const std::string head = file.substr(0, 64);
  for (std::size_t at = 24; at + 2048 <= disc.size(); at += 2352)
    if (disc.compare(at, head.size(), head) == 0) {
      const std::size_t lba = at / 2352 + offset / 2048;
      disc[lba * 2352 + 24 + offset % 2048] ^= 0x5A;
      write_file(image, disc);
      return static_cast<unsigned>(lba);
    }
  ADD_FAILURE() << "no copy of the file on " << image;
  return 0;
}

TEST(BadInput, ADamagedSectorIsRefusedAndTheGoodImageExtractsItsFile) {
  std::string dir = test_temp_dir("damaged_sector");
  Ps1Disc good = make_ps1_disc(dir + "/good", 12);
  struct Case {
    const char* name;     // as the message names it
    std::string bytes;    // the file as it lies on the image
    const char* target;   // where it is extracted to, relative to the Data folder
  };
  const Case cases[] = {
      {"F0003.TRG", read_file(good.files + "/F0003.TRG"), "Scripts/F0003.TRG"},
      {"INTRO.STR", read_file(good.dir + "/src/MOVIES/INTRO.STR"), "Movies/INTRO.STR"},
      // Its names and places would be wrong: no game file is taken from it.
      {"\\CD.HED;1", read_file(good.dir + "/src/CD.HED"), "Scripts/F0003.TRG"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.bytes.size(), 64u);
    const std::string sub = dir + "/case" + std::to_string(n++), data = sub + "/Data", image = sub + "/damaged.bin";
    fs::create_directories(sub);
    fs::copy_file(good.image, image);
    const unsigned lba = damage_on_image(image, c.bytes, c.bytes.size() / 2);
    ProgramRun damaged = run_data_step(data, image, good.movie_args);
    EXPECT_EQ(damaged.exit_code, 1) << damaged.output;
    EXPECT_NE(damaged.output.find(std::string("FATAL: cannot extract ") + c.name + ": sector " + std::to_string(lba) +
                                  " of the disc image is damaged (its data do not match its error-detection code)"),
              std::string::npos)
        << damaged.output;
    EXPECT_FALSE(fs::exists(data + "/" + c.target));
    EXPECT_FALSE(fs::exists(data + "/Manifest.txt"));
    if (fs::exists(data)) {
      for (const fs::path& p : files_under(data)) EXPECT_NE(p.extension(), ".part") << p;
    }

    ProgramRun mended = run_data_step(data, good.image, good.movie_args);
    ASSERT_EQ(mended.exit_code, 0) << mended.output;
    EXPECT_EQ(read_file(data + "/Scripts/F0003.TRG"), read_file(good.files + "/F0003.TRG"));
    EXPECT_EQ(read_file(data + "/Movies/INTRO.STR").size(), 20u * 2352);
    EXPECT_TRUE(fs::exists(data + "/Manifest.txt"));
  }
}

TEST(BadInput, AShortFileFromADamagedDreamcastImageIsMendedByTheGoodOne) {
  std::string dir = test_temp_dir("dcdamaged");
  std::string whole(7000, 'd');
  for (const char* which : {"damaged", "good"}) {
    std::string src = dir + "/" + which;
    fs::create_directories(src);
    write_file(src + "/SKMEDALS.PSX", "medals");
    write_file(src + "/DASK.PSX", std::string(which) == "good" ? whole : whole.substr(0, 3000));
    ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/" + which + "_gdi"}).exit_code, 0);
  }
  std::string data = dir + "/Data", target = data + "/Models/dask.psx";
  ASSERT_EQ(run_data_step(data, dir + "/damaged_gdi/disc.gdi", {}).exit_code, 0);
  ASSERT_EQ(read_file(target).size(), 3000u);
  ProgramRun mended = run_data_step(data, dir + "/good_gdi/disc.gdi", {});
  ASSERT_EQ(mended.exit_code, 0) << mended.output;
  EXPECT_NE(mended.output.find("has 3000 bytes where the disc gives 7000"), std::string::npos) << mended.output;
  EXPECT_EQ(read_file(target), whole);
  ProgramRun quiet = run_data_step(data, dir + "/good_gdi/disc.gdi", {});
  ASSERT_EQ(quiet.exit_code, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("extracting"), std::string::npos) << quiet.output;
  // Without the image a complete Data folder still starts.
  ProgramRun gone = run_data_step(data, dir + "/nothing.gdi", {});
  ASSERT_EQ(gone.exit_code, 0) << gone.output;
  EXPECT_NE(gone.output.find("dreamcast 1"), std::string::npos) << gone.output;
}

TEST(BadInput, ANameEndingInPartNeverMeetsAnotherFilesPartFile) {
  std::string dir = test_temp_dir("part");
  Ps1Disc disc = make_ps1_disc(dir, 3, {"--file", "X.TXT", "70000", "--file", "X.TXT.part", "50000"});
  std::string data = dir + "/Data";
  ProgramRun r = run_data_step(data, disc.image, disc.movie_args);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(read_file(data + "/Text/X.TXT"), read_file(disc.files + "/X.TXT"));
  EXPECT_EQ(read_file(data + "/Misc/X.TXT.part"), read_file(disc.files + "/X.TXT.part"));
  for (const fs::path& p : files_under(data)) EXPECT_NE(p.filename().string()[0], '.') << p;
}

TEST(BadInput, LinkLoopsInTheDataFolderAreListedOnce) {
  LINUX_ONLY();
  std::string dir = test_temp_dir("links");
  Ps1Disc disc = make_ps1_disc(dir, 5);
  std::string data = dir + "/Data";
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  bad_input({"link-loops", data});
  ProgramRun r = run_data_step(data, disc.image, {"--lookup", "LOOPED.TXT", "--lookup", "SKWARE.PSX"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("lookup LOOPED.TXT -> " + native(data + "/Loops/LOOPED.TXT")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("is a folder already listed (through a link)"), std::string::npos) << r.output;
  EXPECT_EQ(count_of(r.output, "have the same name"), 0) << r.output;
}

TEST(BadInput, LinksOutOfTheDataFolderAreNotFollowed) {
  LINUX_ONLY();
  std::string dir = test_temp_dir("links_out");
  Ps1Disc disc = make_ps1_disc(dir, 12);
  std::string data = dir + "/Data";
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  // Another program's files, one of them with a game file's name, reached through links.
  const std::string elsewhere = dir + "/elsewhere";
  fs::create_directories(elsewhere);
  write_file(elsewhere + "/FOREIGN.TXT", "not the game's");
  write_file(elsewhere + "/F0004.VAB", "not the game's bank");
  fs::create_directory_symlink(elsewhere, data + "/Outside");
  fs::create_symlink(elsewhere + "/FOREIGN.TXT", data + "/Misc/FOREIGN.TXT");
  // A link inside the folder is followed.
  fs::create_directories(data + "/Mine");
  write_file(data + "/Mine/MINE.TXT", "the user's");
  fs::create_directory_symlink("../Mine", data + "/Misc/mine");
  ProgramRun r = run_data_step(data, disc.image,
                               {"--lookup", "FOREIGN.TXT", "--lookup", "F0004.VAB", "--lookup", "MINE.TXT"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("lookup FOREIGN.TXT -> none"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lookup F0004.VAB -> " + data + "/Sounds/F0004.VAB"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lookup MINE.TXT -> " + data + "/M"), std::string::npos) << r.output;
  for (const std::string link : {"/Outside", "/Misc/FOREIGN.TXT"})
    EXPECT_NE(r.output.find("note: " + data + link + " leads out of the Data folder"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("have the same name"), std::string::npos) << r.output;
}

TEST(BadInput, AUsersFileWithAGameFilesNameIsTheUsers) {
  std::string dir = test_temp_dir("shadow");
  Ps1Disc disc = make_ps1_disc(dir, 12);
  std::string data = dir + "/Data";
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  // A bank and a movie of the game's names in other folders, where a user put them.
  write_file(data + "/Music/F0004.VAB", "the user's");
  fs::create_directories(data + "/Mine");
  write_file(data + "/Mine/intro.str", "the user's movie");
  std::vector<std::string> args = disc.movie_args;
  args.insert(args.end(), {"--lookup", "\\SOUNDS\\F0004.VAB;1", "--lookup", "INTRO.STR"});
  ProgramRun r = run_data_step(data, disc.image, args);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("lookup \\SOUNDS\\F0004.VAB;1 -> " + native(data + "/Sounds/F0004.VAB")), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("lookup INTRO.STR -> " + native(data + "/Movies/INTRO.STR")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("note: " + native(data + "/Music/F0004.VAB") + " has the name of the game's " +
                          native(data + "/Sounds/F0004.VAB") + "; the game ignores it"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("note: " + native(data + "/Mine/intro.str") + " has the name of the game's " +
                          native(data + "/Movies/INTRO.STR") + "; the game ignores it"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("have the same name"), std::string::npos) << r.output;
}

TEST(BadInput, AFolderThatCannotBeMadeSaysWhy) {
  std::string dir = test_temp_dir("no_folder");
  Ps1Disc disc = make_ps1_disc(dir, 3);
  const std::string data = dir + "/Data";
  write_file(data, "a file where the Data folder should be");
  ProgramRun file = run_data_step(data, disc.image, disc.movie_args);
  EXPECT_EQ(file.exit_code, 1);
  EXPECT_NE(file.output.find("FATAL: cannot create " + native(data + "/Music") + ": " + native(data) +
                             " is a file, not a folder"),
            std::string::npos)
      << file.output;
#if !defined(_WIN32)
  // The Data folder on a read-only mount (or, where the system allows no mount, in a folder
  // without write permission).
  const std::string mount = dir + "/mount";
  fs::create_directories(mount);
  std::vector<std::string> args = {tool("make_bad_input"), "read-only", mount, DATA_DRIVER_PATH};
  args.insert(args.end(), disc.movie_args.begin(), disc.movie_args.end());
  ProgramRun r = run_program(args, {"ZEPT_DATA_DIR=" + mount + "/Data", "ZEPT_DISC=" + disc.image, "ZEPT_HEADLESS=1"});
  if (r.exit_code == 4) GTEST_SKIP() << r.output;  // the system lets root write anywhere
  EXPECT_EQ(r.exit_code, 1) << r.output;
  const std::string failed = "FATAL: cannot create " + mount + "/Data/Music: ";
  EXPECT_TRUE(r.output.find(failed + "the disk is read-only") != std::string::npos ||
              r.output.find(failed + "permission denied") != std::string::npos)
      << r.output;
#endif
}

TEST(BadInput, AReadOnlyCompleteDataFolderStartsWithoutItsPlaylist) {
  LINUX_ONLY();
  std::string dir = test_temp_dir("readonly");
  Ps1Disc disc = make_ps1_disc(dir, 5);
  std::string data = dir + "/Data";
  ASSERT_EQ(run_data_step(data, disc.image, disc.movie_args).exit_code, 0);
  fs::remove(data + "/Music/Playlist.m3u");
  fs::rename(disc.image, dir + "/away.bin");  // complete: no disc needed
  std::vector<std::string> args = {tool("make_bad_input"), "read-only", data, DATA_DRIVER_PATH};
  args.insert(args.end(), disc.movie_args.begin(), disc.movie_args.end());
  ProgramRun r = run_program(args, {"ZEPT_DATA_DIR=" + data, "ZEPT_DISC=" + disc.image, "ZEPT_HEADLESS=1"});
  if (r.exit_code == 4) GTEST_SKIP() << r.output;  // the system lets root write anywhere
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("the default playlist is not written; songs play in the original order"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("dreamcast 0"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(data + "/Music/Playlist.m3u"));
}

}  // namespace
