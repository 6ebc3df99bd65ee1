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

// The damages a sector of an image can have: a byte of its data flipped, or the whole sector
// replaced by another of the image (intact, its error-detection code good, but from elsewhere).
enum class Damage { Flip, Move };

// Damages sector `lba` of the image as `how` says.
void damage_sector(const std::string& image, long lba, Damage how) {
  std::string disc = read_file(image);
  const std::size_t at = static_cast<std::size_t>(lba) * 2352;
  if (how == Damage::Flip) disc[at + 24 + 1000] ^= 0x5A;
  else disc.replace(at, 2352, disc, 16 * 2352, 2352);  // the volume descriptor's sector
  write_file(image, disc);
}

TEST(BadInput, ADamagedSectorIsRefusedAndTheGoodImageExtractsItsFile) {
  std::string dir = test_temp_dir("damaged_sector");
  Ps1Disc good = make_ps1_disc(dir + "/good", 12, {"--file", "TITLE.BMP", "7000"});
  const std::string intro = good.dir + "/src/MOVIES/INTRO.STR";
  struct Case {
    const char* name;    // as the message names it
    std::string where;   // bytes that find the sector on the image
    bool anywhere;       // ... anywhere in its data, else at its start (and then half-way into the file)
    Damage how;
    const char* target;  // where the file is extracted to, relative to the Data folder
    std::string whole;   // what it holds extracted from the good image
  };
  const std::string trg = read_file(good.files + "/F0003.TRG"), bmp = read_file(good.files + "/TITLE.BMP");
  const Case cases[] = {
      {"F0003.TRG", trg, false, Damage::Flip, "Scripts/F0003.TRG", trg},
      {"INTRO.STR", read_file(intro), false, Damage::Flip, "Movies/INTRO.STR", raw_sectors_of(good.image, intro)},
      // Its names and places would be wrong: no game file is taken from it.
      {"\\CD.HED;1", read_file(good.dir + "/src/CD.HED"), false, Damage::Flip, "Scripts/F0003.TRG", trg},
      // The directory that holds the movie: the movie is named, not taken for missing.
      {"INTRO.STR", "INTRO.STR;1", true, Damage::Flip, "Movies/INTRO.STR", raw_sectors_of(good.image, intro)},
      // A sector of elsewhere in a movie and in a texture.
      {"INTRO.STR", read_file(intro), false, Damage::Move, "Movies/INTRO.STR", raw_sectors_of(good.image, intro)},
      {"TITLE.BMP", bmp, false, Damage::Move, "Textures/TITLE.BMP", bmp},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(n));
    ASSERT_GE(c.where.size(), 11u);
    const std::string sub = dir + "/case" + std::to_string(n++), data = sub + "/Data", image = sub + "/damaged.bin";
    fs::create_directories(sub);
    fs::copy_file(good.image, image);
    long lba = sector_of(image, c.where, c.anywhere);
    ASSERT_GE(lba, 0);
    if (!c.anywhere) lba += static_cast<long>(c.where.size() / 2 / 2048);
    damage_sector(image, lba, c.how);
    ProgramRun damaged = run_data_step(data, image, good.movie_args);
    EXPECT_EQ(damaged.exit_code, 1) << damaged.output;
    const char* why = c.how == Damage::Flip ? "its data do not match its error-detection code"
                                            : "it is a sector of another place on the disc";
    EXPECT_NE(damaged.output.find(std::string("FATAL: cannot extract ") + c.name + ": sector " + std::to_string(lba) +
                                  " of the disc image is damaged (" + why + ")"),
              std::string::npos)
        << damaged.output;
    EXPECT_FALSE(fs::exists(data + "/" + c.target));
    EXPECT_FALSE(fs::exists(data + "/Manifest.txt"));
    if (fs::exists(data)) {
      for (const fs::path& p : files_under(data)) EXPECT_NE(p.extension(), ".part") << p;
    }

    ProgramRun mended = run_data_step(data, good.image, good.movie_args);
    ASSERT_EQ(mended.exit_code, 0) << mended.output;
    EXPECT_TRUE(read_file(data + "/" + c.target) == c.whole);
    EXPECT_EQ(read_file(data + "/Scripts/F0003.TRG"), trg);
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

// A file of the Dreamcast disc's size but not its bytes stays while the manifest is valid; once
// the manifest is deleted (as the messages about a damaged file advise) the next start compares
// the files with the disc's and extracts it again.
TEST(BadInput, ADamagedDreamcastFileOfItsOwnSizeIsMendedWhenTheManifestIsDeleted) {
  std::string dir = test_temp_dir("dcsame");
  for (const char* which : {"damaged", "good"}) {
    std::string src = dir + "/" + which;
    fs::create_directories(src);
    write_file(src + "/SKMEDALS.PSX", "medals");
    write_file(src + "/DASK.PSX", std::string(7000, std::string(which) == "good" ? 'd' : 'e'));
    ASSERT_EQ(run_program({tool("make_gdi"), src, dir + "/" + which + "_gdi"}).exit_code, 0);
  }
  std::string data = dir + "/Data", target = data + "/Models/dask.psx";
  ASSERT_EQ(run_data_step(data, dir + "/damaged_gdi/disc.gdi", {}).exit_code, 0);
  ProgramRun kept = run_data_step(data, dir + "/good_gdi/disc.gdi", {});
  ASSERT_EQ(kept.exit_code, 0) << kept.output;
  ASSERT_EQ(read_file(target), std::string(7000, 'e')) << "only the sizes are checked with a valid manifest";
  fs::remove(data + "/Manifest.txt");
  ProgramRun mended = run_data_step(data, dir + "/good_gdi/disc.gdi", {});
  ASSERT_EQ(mended.exit_code, 0) << mended.output;
  EXPECT_NE(mended.output.find("note: " + native(target) + " differs from the disc's; it is extracted again"),
            std::string::npos)
      << mended.output;
  EXPECT_NE(mended.output.find("extracting 1 game files from the Dreamcast disc"), std::string::npos) << mended.output;
  EXPECT_EQ(read_file(target), std::string(7000, 'd'));
  EXPECT_TRUE(fs::exists(data + "/Manifest.txt"));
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
