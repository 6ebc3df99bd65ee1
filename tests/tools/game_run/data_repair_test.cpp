// Starts of the whole program over a damaged disc or Data folder, each followed by what its
// message tells the user to do; then the game plays: the road's first ticks, with no disc or
// the good one, leave the kept trace's first ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_difference.h"
#include "tests/support/unix_command.h"
#include "tests/tools/game_run/road_support.h"

namespace {

namespace fs = std::filesystem;

// Past the level's load in free skate (the level and its scripts read, the sprites drawn).
constexpr int kTicks = 2000;

std::string native(std::string path) {
  for (char& c : path)
    if (c == '/' || c == '\\') c = HOST_SEP;
  return path;
}

// The kept road's trace up to kTicks.
std::string kept_start() {
  std::istringstream lines(read_file(kept_dir() + "trace.txt"));
  std::string start, line;
  while (std::getline(lines, line) && std::atoi(line.c_str()) <= kTicks) start += line + "\n";
  return start;
}

// The road's first ticks on `disc` with the Data folder of `dir`.
ProgramRun start(const std::string& dir, const std::string& disc, const std::string& trace = "") {
  std::vector<std::string> args = {"--no-window"};
  if (!trace.empty()) args.insert(args.end(), {"--trace", trace});
  return run_road(dir, disc, args, {"ZEPT_FRAMES=" + std::to_string(kTicks)});
}

// The game plays: the run ends at its last tick and leaves the kept trace's first ticks.
testing::AssertionResult plays(const std::string& dir, const std::string& disc) {
  const std::string trace = dir + "/start.txt";
  fs::remove(trace);
  const ProgramRun run = start(dir, disc, trace);
  if (run.exit_code != 0 || run.output.find("FATAL") != std::string::npos)
    return testing::AssertionFailure() << "the start ends with " << run.exit_code << ":\n" << run.output;
  const std::string kept = kept_start(), made = read_file(trace);
  if (made != kept) return testing::AssertionFailure() << "the trace differs at " << trace_difference(kept, made);
  return testing::AssertionSuccess();
}

// What a message says to delete: the path between "Delete " and " to extract".
std::string to_delete(const std::string& output) {
  const std::size_t at = output.find("Delete "), end = output.find(" to extract", at);
  return at == std::string::npos || end == std::string::npos ? "" : output.substr(at + 7, end - at - 7);
}

std::string advice(const std::string& dir) {
  return "Delete " + native(dir + "/Data/Manifest.txt") + " to extract the game files from the disc again.";
}

// Flips a byte of the image's sector that holds `text`, at the text; that sector, or -1.
long damage_at(const std::string& image, const std::string& text) {
  std::string disc = read_file(image);
  const std::size_t at = disc.find(text);
  if (at == std::string::npos) return -1;
  disc[at + 2] ^= 0x01;
  return write_file(image, disc) ? static_cast<long>(at / 2352) : -1;
}

class DataRepairs : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_temp_dir("repairs");
    std::string log;
    good_ = make_synthetic_game_disc(dir_ + "/good", &log);
    ASSERT_FALSE(good_.empty()) << log;
  }
  std::string dir_, good_;
};

// A file that the game finds damaged, or a name it asks for and the Data folder lacks: the
// message tells the user to delete the manifest, and the next start with the good disc compares
// every game file and the executable with the disc and extracts again what differs.
TEST_F(DataRepairs, TheAdviceOfADamagedFileMessageRepairsWhenFollowed) {
  struct Case {
    const char* damage;   // of the disc that filled the Data folder, or "" for the executable's
    const char* message;  // what the start stops with, before the advice
  };
  const Case cases[] = {
      {"overlapping-models", "FATAL: ZLEVEL.psx is damaged (model 1 overlaps model 0). "},
      {"trigger-offset-past-end",
       "FATAL: LEVEL1_T.trg is damaged (node 42 lies at 4294967280, outside the file's 1538 bytes). "},
      {"sprite-past-pack", "FATAL: The game asked for bar9.bmp, which is not in the Data folder. "},
      // A name of a table of the Data folder's copy of the executable, damaged.
      {"", "FATAL: The game asked for main_x.bmp, which is not in the Data folder. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.damage ? c.damage : "executable");
    const std::string dir = dir_ + "/" + (*c.damage ? c.damage : "executable");
    fs::create_directories(dir);
    if (*c.damage) {
      std::string log;
      const std::string damaged = make_synthetic_game_disc(dir + "/disc", &log, c.damage);
      ASSERT_FALSE(damaged.empty()) << log;
      const ProgramRun first = start(dir, damaged);
      ASSERT_EQ(first.exit_code, 1) << first.output;
    } else {
      ASSERT_TRUE(plays(dir, good_));
      std::string exe = read_file(dir + "/Data/Boot/GAME.EXE");
      for (std::size_t at = exe.find("main_h.bmp"); at != std::string::npos; at = exe.find("main_h.bmp", at))
        exe[at + 5] = 'x';
      ASSERT_TRUE(write_file(dir + "/Data/Boot/GAME.EXE", exe));
    }
    // With the good disc the damaged file stays (its size is the disc's): the same message.
    const ProgramRun again = start(dir, good_);
    EXPECT_EQ(again.exit_code, 1) << again.output;
    EXPECT_NE(again.output.find(c.message + advice(dir) + "\n"), std::string::npos) << again.output;

    const std::string named = to_delete(again.output);
    ASSERT_EQ(named, native(dir + "/Data/Manifest.txt"));
    ASSERT_TRUE(fs::remove(named));
    EXPECT_TRUE(plays(dir, good_));
    EXPECT_TRUE(plays(dir, dir + "/no-disc.bin")) << "the Data folder is whole again";
  }
}

// A damaged sector of SYSTEM.CNF: start-up does not take the executable from the disc, and the
// start stops naming the sector before anything is extracted. The next start with a good disc
// copies the executable too, and then no disc is needed.
TEST_F(DataRepairs, TheExecutableADamagedSystemCnfKeptOutIsCopiedByTheNextStart) {
  const std::string damaged = dir_ + "/damaged.bin";
  fs::copy_file(good_, damaged);
  const long sector = damage_at(damaged, "STACK = ");
  ASSERT_GE(sector, 0);
  const ProgramRun first = start(dir_, damaged);
  EXPECT_EQ(first.exit_code, 1) << first.output;
  // (The image's path stands as the program was given it.)
  const std::size_t fatal = first.output.find("FATAL: cannot take the game's executable from ");
  ASSERT_NE(fatal, std::string::npos) << first.output;
  EXPECT_NE(first.output.find("damaged.bin: sector " + std::to_string(sector) +
                              " of its SYSTEM.CNF is damaged (its data do not match its error-detection code). Make "
                              "a new image of your disc, and the next start takes it from there\n",
                              fatal),
            std::string::npos)
      << first.output;
  EXPECT_FALSE(fs::exists(dir_ + "/Data/Boot/GAME.EXE"));
  const ProgramRun no_disc = start(dir_, dir_ + "/no-disc.bin");
  EXPECT_EQ(no_disc.exit_code, 1) << no_disc.output;
  EXPECT_NE(no_disc.output.find("FATAL: The game data has to be extracted from your disc first, and no disc image was "
                                "found. Put a raw .bin image (MODE2/2352) of Zeptiva (USA) next to " +
                                std::string(HOST_PROGRAM_NAME) + " as zept1.bin, or set ZEPT_DISC."),
            std::string::npos)
      << no_disc.output;

  EXPECT_TRUE(plays(dir_, good_));
  EXPECT_EQ(read_file(dir_ + "/Data/Boot/GAME.EXE"), read_file(dir_ + "/good/game_root/SLUS_000.00"));
  EXPECT_TRUE(plays(dir_, dir_ + "/no-disc.bin"));
}

// A damaged directory sector of the disc is named as the damage it is, not as a file the disc
// lacks: the root (where SYSTEM.CNF is looked up, for the executable) and the movies' folder (for
// the first movie extracted). With a good image the next start plays.
TEST_F(DataRepairs, ADamagedDirectoryOfTheDiscIsNamedAndAGoodImagePlays) {
  const struct {
    const char* record;   // a name the directory sector holds
    const char* message;  // what the start stops with, before the sector
  } cases[] = {
      {"SYSTEM.CNF;1", "FATAL: cannot take the game's executable from "},
      {"LOGO.STR;1", "FATAL: cannot extract "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const std::string dir = dir_ + "/" + c.record, damaged = dir + "/damaged.bin";
    fs::create_directories(dir);
    fs::copy_file(good_, damaged);
    const long sector = damage_at(damaged, c.record);
    ASSERT_GE(sector, 0);
    const ProgramRun first = start(dir, damaged);
    EXPECT_EQ(first.exit_code, 1) << first.output;
    const std::size_t at = first.output.find(c.message);
    ASSERT_NE(at, std::string::npos) << first.output;
    const std::string fatal = first.output.substr(at, first.output.find('\n', at) - at);
    EXPECT_NE(fatal.find("sector " + std::to_string(sector) + " of "), std::string::npos) << fatal;
    EXPECT_NE(fatal.find(" is damaged (its data do not match its error-detection code). "), std::string::npos) << fatal;
    EXPECT_NE(fatal.find("ake a new image of your disc"), std::string::npos) << fatal;
    EXPECT_EQ(fatal.find("not on the disc"), std::string::npos) << fatal;
    EXPECT_TRUE(plays(dir, good_));
  }
}

// The Data folder's copy of the executable damaged and no disc at hand: the message names the
// copy and what is wrong with it, not a Data folder never extracted; with the disc back the
// next start copies it again, and then no disc is needed.
TEST_F(DataRepairs, ADamagedCopyOfTheExecutableWithoutTheDiscIsNamedAndTheDiscMendsIt) {
  ASSERT_TRUE(plays(dir_, good_));
  const std::string copy = dir_ + "/Data/Boot/GAME.EXE";
  std::string exe = read_file(copy);
  exe[7] = 'F';  // "PS-X EXF"
  ASSERT_TRUE(write_file(copy, exe));
  const ProgramRun no_disc = start(dir_, dir_ + "/no-disc.bin");
  EXPECT_EQ(no_disc.exit_code, 1) << no_disc.output;
  EXPECT_NE(no_disc.output.find("FATAL: " + native(copy) +
                                " has no PS-X EXE header, and there is no disc image to copy the game's executable "
                                "from again. Put a raw .bin image (MODE2/2352) of Zeptiva (USA) next to " +
                                std::string(HOST_PROGRAM_NAME) +
                                " as zept1.bin, or set ZEPT_DISC, and the next start copies it.\n"),
            std::string::npos)
      << no_disc.output;

  EXPECT_TRUE(plays(dir_, good_));
  EXPECT_EQ(read_file(copy), read_file(dir_ + "/good/game_root/SLUS_000.00"));
  EXPECT_TRUE(plays(dir_, dir_ + "/no-disc.bin"));
}

// A link at a game file's own path that leads out of the Data folder is never read: without the
// disc the folder is not complete, and the next start with it puts the game's file in its place.
TEST_F(DataRepairs, ALinkOutOfTheDataFolderAtAGameFilesPathIsNotReadAndTheDiscReplacesIt) {
  ASSERT_TRUE(plays(dir_, good_));
  const std::string bank = dir_ + "/Data/Sounds/SHELL.VAB", elsewhere = dir_ + "/elsewhere.vab";
  const std::string bytes = read_file(bank);
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(write_file(elsewhere, bytes));  // the same bytes: only where it lies tells
  // (Under Wine the link is made on the Unix side, as a user of the Windows program would have it.)
  const std::string link = shell_quoted(unix_path(bank));
  ASSERT_EQ(run_unix_command("ln -sf " + shell_quoted(unix_path(elsewhere)) + " " + link), 0);

  const ProgramRun no_disc = start(dir_, dir_ + "/no-disc.bin");
  EXPECT_EQ(no_disc.exit_code, 1) << no_disc.output;
  EXPECT_NE(no_disc.output.find("FATAL: The game data has to be extracted from your disc first"), std::string::npos)
      << no_disc.output;

  const ProgramRun mended = start(dir_, good_);
  EXPECT_EQ(mended.exit_code, 0) << mended.output;
  EXPECT_NE(mended.output.find("note: " + native(bank) + " leads out of the Data folder; the game's file is extracted "
                               "in its place"),
            std::string::npos)
      << mended.output;
  EXPECT_NE(run_unix_command("test -L " + link), 0) << "the link is replaced";
  EXPECT_EQ(read_file(bank), bytes);
  EXPECT_TRUE(plays(dir_, dir_ + "/no-disc.bin"));
}

// A folder of the Data folder that is a link leading out of it is neither read nor written
// through, whichever game files it holds: without the disc the folder is not complete, and the
// start with it stops naming the folder before anything is written where the link leads.
// Removing the link, as the message says, the next start extracts the game's files into a folder
// in its place.
TEST_F(DataRepairs, AFolderOfTheDataFolderThatLinksOutIsNeitherReadNorWrittenThrough) {
  const struct {
    const char* folder;
    const char* left_out;  // a file of the folder that is not where the link leads, or ""
    const char* no_disc;   // what the start without the disc stops with, after the folder's path
  } cases[] = {
      {"Sounds", "SHELL.VAB", ""},  // the Data folder is not complete
      // Without the movies or the songs it is not complete either, and their folder is named
      // where the start would extract them again.
      {"Movies", "", " leads out of the Data folder (to "},
      {"Music", "", " leads out of the Data folder (to "},
      {"Boot", "", "/GAME.EXE leads out of the Data folder, and there is no disc image to copy the game's executable "
                   "from again."},
  };
  // The names of a folder's files, with a hash of each one's bytes.
  const auto files_of = [](const std::string& folder) {
    std::map<std::string, std::size_t> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      files[e.path().filename().string()] = std::hash<std::string>{}(read_file(e.path().string()));
    return files;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string dir = dir_ + "/" + c.folder, folder = dir + "/Data/" + c.folder, elsewhere = dir + "/elsewhere";
    fs::create_directories(dir);
    ASSERT_TRUE(plays(dir, good_));
    const std::map<std::string, std::size_t> game_files = files_of(folder);
    fs::rename(folder, elsewhere);
    if (*c.left_out) {
      ASSERT_TRUE(fs::remove(elsewhere + "/" + c.left_out));
    }
    const std::map<std::string, std::size_t> there = files_of(elsewhere);
    // (Under Wine the link is made on the Unix side, as a user of the Windows program would have it.)
    const std::string link = shell_quoted(unix_path(folder));
    ASSERT_EQ(run_unix_command("ln -s " + shell_quoted(unix_path(elsewhere)) + " " + link), 0);

    const ProgramRun no_disc = start(dir, dir + "/no-disc.bin");
    EXPECT_EQ(no_disc.exit_code, 1) << no_disc.output;
    EXPECT_NE(no_disc.output.find(*c.no_disc ? "FATAL: " + native(folder + c.no_disc)
                                             : "FATAL: The game data has to be extracted from your disc first"),
              std::string::npos)
        << no_disc.output;
    EXPECT_EQ(files_of(elsewhere), there) << "nothing is written where the link leads";

    const ProgramRun refused = start(dir, good_);
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_EQ(files_of(elsewhere), there) << "nothing is written where the link leads";
    const std::size_t at = refused.output.find("FATAL: " + native(folder) + " leads out of the Data folder (to ");
    ASSERT_NE(at, std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("); the game writes nothing there. Remove the link (not what it leads to), and the "
                                  "next start extracts the game's files into a folder in its place.\n",
                                  at),
              std::string::npos)
        << refused.output;

    ASSERT_EQ(run_unix_command("rm " + link), 0);
    EXPECT_TRUE(plays(dir, good_));
    EXPECT_EQ(files_of(folder), game_files);
    EXPECT_EQ(files_of(elsewhere), there);
    EXPECT_TRUE(plays(dir, dir + "/no-disc.bin"));
  }
}

}  // namespace
