// Saves as files: names, writing, listing, loading, the card header's title and the .mcs import,
// on real files in a saves folder of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/saves/saves.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"
#include "tools/make_mcs/mcs_writer.h"

namespace {

constexpr u32 kData = 0x80100000;  // the game's data the spans point at
// SetUp clears this whole range, so spans used by the tests must stay inside it; the furthest ends
// at kData + 0x10000 + 128.
constexpr u32 kDataSize = 0x20000;

// Byte i is the low 8 bits of i * 31 + seed, so seed 1 gives 1, 32, 63 and so on. As 31 is odd,
// the values repeat only after 256 bytes, and shifted or swapped data fails a comparison.
std::string pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + seed);
  return s;
}

void put_ps1(u32 address, const std::string& bytes) { std::memcpy(psx_ptr(address), bytes.data(), bytes.size()); }
std::string get_ps1(u32 address, std::size_t size) { return std::string(psx_ptr<const char>(address), size); }

// Builds the 16 bytes a save file must start with: the four letters, the bytes 1 and 0, the kind,
// a zero, the payload size with its low byte first, and four zeros. A payload of 2688 (0xA80) is
// stored as 80 0A 00 00.
std::string header(u16 kind, u32 payload) {
  std::string h = "ZEPT";
  // The length is given because the literal's own zero byte would otherwise end the string after
  // one character.
  h += std::string("\x01\x00", 2);
  h += static_cast<char>(kind);
  h += '\0';
  for (int i = 0; i < 4; ++i) h += static_cast<char>(payload >> (8 * i));
  h += std::string(4, '\0');
  return h;
}

// What one saves_list call returned. names holds just the count entries in use, while kinds holds
// all SAVES_LISTED values, so tests can also check the unused ones.
struct Listing {
  int count;
  std::vector<std::string> names;
  std::vector<u32> kinds;
};

// Gives each test a saves folder of its own through ZEPT_SAVE_DIR. saves_forget must come after
// the variable is changed, in SetUp and TearDown alike, so that the next saves call starts afresh
// with the new value and nothing carries over between tests.
class Saves : public testing::Test {
 protected:
  void SetUp() override {
    dir = test_temp_dir("saves");
    setenv("ZEPT_SAVE_DIR", dir.c_str(), 1);
    saves_forget();
    psx_test_clear(kData, kDataSize);
  }
  void TearDown() override {
    unsetenv("ZEPT_SAVE_DIR");
    saves_forget();
  }
  std::string folder(int kind) const { return dir + HOST_SEP + (kind ? "Replays" : "Careers"); }
  std::string file(int kind, const std::string& name) const { return folder(kind) + HOST_SEP + name; }
  Listing list(int kind) {
    char names[SAVES_LISTED * SAVE_LIST_ENTRY];
    u32 kinds[SAVES_LISTED];
    // Filled with a value other than zero, so the zeros checked below must have been written by
    // saves_list.
    std::memset(names, 0x55, sizeof names);
    Listing l;
    l.count = saves_list(kind, names, kinds);
    for (int i = 0; i < SAVES_LISTED; ++i) {
      const char* entry = names + SAVE_LIST_ENTRY * i;
      // Each entry has to be zero from the end of its name to its last byte, not merely
      // terminated; strnlen keeps the scan inside the entry.
      for (int b = static_cast<int>(strnlen(entry, SAVE_LIST_ENTRY)); b < SAVE_LIST_ENTRY; ++b) {
        EXPECT_EQ(entry[b], 0) << "entry " << i << " byte " << b;
      }
      if (i < l.count) {
        l.names.emplace_back(entry);
      } else {
        EXPECT_EQ(entry[0], 0);
      }
      l.kinds.push_back(kinds[i]);
    }
    return l;
  }
  // A raw file in a kind's folder with the given last-write time (seconds after an hour ago).
  void place(int kind, const std::string& name, const std::string& bytes, int seconds) {
    // Made here because a test may place files before the saves code has created its folders.
    make_directories(folder(kind).c_str());
    std::string path = file(kind, name);
    // A failed ASSERT leaves only this helper; the test that called it runs on and is marked as
    // failed.
    ASSERT_TRUE(write_file(path, bytes));
    // The listing is ordered by write time, and files written in quick succession could get equal
    // times, so the time is set outright.
    std::filesystem::last_write_time(path, base_time + std::chrono::seconds(seconds));
  }
  std::string dir;
  // Fixed once per test, so all files placed by one test are timed from the same moment, and
  // offsets of a few seconds stay in the past.
  const std::filesystem::file_time_type base_time =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
};

// Each row gives a kind, a name and the file name expected. Forbidden characters and a final dot
// become underscores, final spaces are dropped, and a Windows device name in either case gets an
// underscore added. "NUL." gains just one, since the replaced dot already makes it differ from the
// device. COM0 and CONSOLE are no device names and stay as they are. Blank names and kinds other
// than 0 and 1 give no file name.
TEST(SaveNames, FileNamesFromSaveNames) {
  struct Case {
    int kind;
    const char* name;
    const char* file;  // null: no file name
  } cases[] = {
      {0, "my:save.", "my_save_.career"},
      {0, "con", "con_.career"},
      {1, "Aux", "Aux_.replay"},
      {0, "COM1", "COM1_.career"},
      {1, "lpt9", "lpt9_.replay"},
      {0, "COM0", "COM0.career"},
      {0, "CONSOLE", "CONSOLE.career"},
      {0, "NUL.", "NUL_.career"},
      {0, "ABCDEFGHIJKL", "ABCDEFGHIJ.career"},  // 12 characters stored under 10
      {1, "A B  ", "A B.replay"},
      {0, "a\x01|*?\"<>/\\", "a_________.career"},
      {0, "   ", nullptr},
      {0, "", nullptr},
      {2, "X", nullptr},
      {-1, "X", nullptr},
  };
  for (const Case& c : cases) {
    char out[64];
    bool ok = save_file_name(c.kind, c.name, out, sizeof out);
    EXPECT_EQ(ok, c.file != nullptr) << c.name;
    // EXPECT_EQ doesn't stop the test, so a row whose result is wrong reaches this line, and a
    // null or unwritten name must not be compared.
    if (ok && c.file) {
      EXPECT_STREQ(out, c.file) << c.name;
    }
  }
}

// Follows one career through write, listing and load. The two spans lie apart in memory but stand
// back to back in the file, 2560 + 128 = 2688 bytes after the header, and loading with the same
// spans puts each part back in its place.
TEST_F(Saves, CareerWrittenListedAndReadBackByteForByte) {
  const std::string first = pattern(2560, 1), second = pattern(128, 7);
  put_ps1(kData, first);
  put_ps1(kData + 0x10000, second);
  const SaveSpan spans[] = {{kData, 2560}, {kData + 0x10000, 128}};
  testing::internal::CaptureStderr();
  ASSERT_EQ(saves_write(SAVE_CAREER, "MY CAREER", 2, spans), 1);
  std::string log = testing::internal::GetCapturedStderr();
  const std::string path = file(0, "MY CAREER.career");
  EXPECT_NE(log.find("saves: " + dir + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("saves: saved " + path + "\n"), std::string::npos) << log;
  EXPECT_EQ(read_file(path), header(0, 2688) + first + second);
  // Spaces at the end of a name don't count, so this finds the same file.
  EXPECT_TRUE(saves_exists(SAVE_CAREER, "MY CAREER  "));
  EXPECT_FALSE(saves_exists(SAVE_REPLAY, "MY CAREER"));
  // The bytes go to a .tmp file first, and none may remain once the save has succeeded.
  EXPECT_FALSE(file_exists((path + ".tmp").c_str()));

  Listing l = list(SAVE_CAREER);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.names[0], "MY CAREER");
  EXPECT_EQ(l.kinds[0], 0u);
  for (int i = 1; i < SAVES_LISTED; ++i) EXPECT_EQ(l.kinds[i], SAVE_KIND_EMPTY);
  EXPECT_EQ(saves_selected_type(), SAVE_CAREER);
  EXPECT_EQ(list(SAVE_REPLAY).count, 0);
  EXPECT_EQ(saves_selected_type(), SAVE_REPLAY);
  EXPECT_EQ(list(3).count, 0);
  EXPECT_EQ(saves_selected_type(), SAVE_REPLAY) << "a kind above 1 is not remembered";

  // Memory is wiped so that the comparison below can only succeed with bytes read from the file.
  psx_test_clear(kData, kDataSize);
  ASSERT_EQ(saves_load(SAVE_CAREER, l.names[0].c_str(), 2, spans), 1);
  EXPECT_EQ(get_ps1(kData, 2560), first);
  EXPECT_EQ(get_ps1(kData + 0x10000, 128), second);
  EXPECT_EQ(saves_load(SAVE_CAREER, "MY CAREER", 0, nullptr), 1) << "no spans: the header is checked";
  // The kind picks the folder and the extension, so a career isn't found under the same name as a
  // replay.
  EXPECT_EQ(saves_load(SAVE_REPLAY, "MY CAREER", 0, nullptr), 0);
}

// The underscore added for a device name belongs to the file name alone: "con" is stored as
// con_.career, listed as "con", and that listed name must load the same file.
TEST_F(Saves, DeviceNamesAreListedBackAsGiven) {
  put_ps1(kData, "x");
  const SaveSpan span{kData, 1};
  ASSERT_EQ(saves_write(SAVE_CAREER, "con", 1, &span), 1);
  ASSERT_EQ(saves_write(SAVE_CAREER, "COM1", 1, &span), 1);
  EXPECT_TRUE(file_is_regular(file(0, "con_.career").c_str()));
  EXPECT_TRUE(file_is_regular(file(0, "COM1_.career").c_str()));
  // With equal times only the names decide the order, and 'C' (0x43) comes before 'c' (0x63).
  std::filesystem::last_write_time(file(0, "con_.career"), std::filesystem::last_write_time(file(0, "COM1_.career")));
  Listing l = list(SAVE_CAREER);
  EXPECT_EQ(l.names, (std::vector<std::string>{"COM1", "con"}));  // equal times: byte order
  EXPECT_EQ(saves_load(SAVE_CAREER, l.names[1].c_str(), 1, &span), 1);
}

// One file is good, and its extension in capitals shows that case doesn't matter there. The others
// each have one thing wrong: the kind in the header, the first letters, a length of 5 bytes where
// the header needs 16, a name of 11 characters, no name, the wrong extension, or being a folder.
TEST_F(Saves, ListingLeavesOutWhatIsNotASave) {
  const std::string body = pattern(16, 3);
  place(0, "GOOD.CAREER", header(0, 16) + body, 5);
  place(0, "REPLAY.career", header(1, 16) + body, 6);  // a career file whose header says replay
  place(0, "NOTZEPT.career", "ZEPU" + header(0, 16).substr(4) + body, 7);
  place(0, "SHORT.career", "ZEPT\x01", 8);
  place(0, "ELEVENCHARS.career", header(0, 16) + body, 9);
  place(0, ".career", header(0, 16) + body, 10);
  place(0, "OTHER.replay", header(0, 16) + body, 11);
  place(0, "GOOD.career.bak", header(0, 16) + body, 12);
  ASSERT_TRUE(make_directories(file(0, "FOLDER.career").c_str()));
  testing::internal::CaptureStderr();
  Listing l = list(SAVE_CAREER);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(l.names, (std::vector<std::string>{"GOOD"}));
  // Files with the right name but a bad header are reported, so the player can learn why they
  // don't appear.
  for (const char* name : {"REPLAY.career", "NOTZEPT.career", "SHORT.career"})
    EXPECT_NE(log.find("saves: " + file(0, name) + " isn't a save\n"), std::string::npos) << name << "\n" << log;
  EXPECT_EQ(log.find("ELEVENCHARS.career isn't"), std::string::npos) << "too long a name is left out quietly";
}

// The newest come first and equal times are ordered by name, so the list is R15, R16, then R14
// down to R02: 2 + 13 = 15 entries. R00 and R01, the oldest, drop out.
TEST_F(Saves, SeventeenReplaysListTheNewestFifteen) {
  for (int i = 0; i < 17; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "R%02d.replay", i);
    // A header with an empty payload is enough here, since listing a save doesn't need its data.
    place(1, name, header(1, 0), i == 16 ? 15 : i);  // R15 and R16 have the same time
  }
  testing::internal::CaptureStderr();
  Listing l = list(SAVE_REPLAY);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saves: 17 Replays, the game lists the newest 15\n"), std::string::npos) << log;
  ASSERT_EQ(l.count, 15);
  std::vector<std::string> expected = {"R15", "R16"};
  for (int i = 14; i >= 2; --i) expected.push_back("R" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  EXPECT_EQ(l.names, expected);
  // The list is full, so no entry is left with SAVE_KIND_EMPTY.
  for (u32 k : l.kinds) EXPECT_EQ(k, 1u);
}

// A load that returns 0 may still have changed memory. The save holds 100 bytes and the spans ask
// for 120, so the first span gets its 60, the second gets the remaining 40, and its last 20 bytes
// keep the 0xEE put there beforehand.
TEST_F(Saves, LoadingAShortSaveFillsWhatItHolds) {
  put_ps1(kData, pattern(100, 9));
  const SaveSpan saved{kData, 100};
  ASSERT_EQ(saves_write(SAVE_REPLAY, "SHORT", 1, &saved), 1);
  psx_test_clear(kData, kDataSize);
  std::memset(psx_ptr(kData + 0x1000), 0xEE, 60);
  const SaveSpan spans[] = {{kData, 60}, {kData + 0x1000, 60}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(saves_load(SAVE_REPLAY, "SHORT", 2, spans), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saves: " + file(1, "SHORT.replay") + " is too short\n"), std::string::npos) << log;
  EXPECT_EQ(get_ps1(kData, 60), pattern(100, 9).substr(0, 60));
  EXPECT_EQ(get_ps1(kData + 0x1000, 60), pattern(100, 9).substr(60) + std::string(20, '\xEE'));

  // A file cut short of the payload its header gives.
  place(1, "CUT.replay", header(1, 100) + pattern(50, 2), 0);
  testing::internal::CaptureStderr();
  // The header and the span both say 100 bytes, but only 50 follow the header.
  EXPECT_EQ(saves_load(SAVE_REPLAY, "CUT", 1, &saved), 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("CUT.replay is too short"), std::string::npos) << log;

  testing::internal::CaptureStderr();
  EXPECT_EQ(saves_load(SAVE_REPLAY, "NONE", 1, &saved), 0);
  const SaveSpan outside{0x30000000, 16};
  EXPECT_EQ(saves_load(SAVE_REPLAY, "SHORT", 1, &outside), 0);
  // A span outside PS1 memory has to be refused before a file is created, which the last check of
  // this test confirms.
  EXPECT_EQ(saves_write(SAVE_REPLAY, "OUTSIDE", 1, &outside), 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saves: cannot read " + file(1, "NONE.replay") + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("span 0 (30000000, 16 bytes) is not PS1 memory"), std::string::npos) << log;
  EXPECT_FALSE(file_exists(file(1, "OUTSIDE.replay").c_str()));
}

// Every file holds 64 bytes of data and only the header varies. A wrong size or a last word other
// than zero is reported, but doesn't by itself make the load fail.
TEST_F(Saves, AHeaderThatDoesNotSayWhatTheFileHoldsIsReported) {
  struct Case {
    const char* name;
    u32 payload, reserved;
    const char* said;  // null: nothing
  };
  const Case cases[] = {
      {"GOOD", 64, 0, nullptr},
      {"HUGE", 0xFFFFFFFFu, 0, "is damaged: its header gives 4294967295 bytes of data, the file holds 64\n"},
      {"SMALL", 10, 0, "is damaged: its header gives 10 bytes of data, the file holds 64\n"},
      {"RESERVED", 64, 0x01020304u, "is damaged: its header's last word is 01020304, not 0\n"},
  };
  const SaveSpan span{kData, 64};
  for (const Case& c : cases) {
    std::string h = header(0, c.payload);
    // The header's last word starts at byte 12, low byte first, so 0x01020304 is stored as 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i) h[12 + i] = static_cast<char>(c.reserved >> (8 * i));
    place(0, std::string(c.name) + ".career", h + pattern(64, 4), 0);
    // Cleared for each row, or the bytes loaded by the row before would pass for this one's.
    psx_test_clear(kData, 64);
    testing::internal::CaptureStderr();
    const int loaded = saves_load(SAVE_CAREER, c.name, 1, &span);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "saves: " + file(0, std::string(c.name) + ".career") + " ";
    if (c.said) {
      EXPECT_NE(log.find(line + c.said), std::string::npos) << c.name << "\n" << log;
    } else {
      EXPECT_EQ(log.find("damaged"), std::string::npos) << c.name << "\n" << log;
    }
    // What the file holds is still read (the game's checksum judges it), as far as it goes.
    const bool whole = c.payload >= 64;
    // The result depends on whether the 64-byte span could be filled. HUGE promises more than the
    // file has, but 64 bytes are there, so it gives 1; SMALL limits the read to 10 bytes and gives
    // 0.
    EXPECT_EQ(loaded, whole ? 1 : 0) << c.name;
    EXPECT_EQ(get_ps1(kData, whole ? 64 : 10), pattern(64, 4).substr(0, whole ? 64 : 10)) << c.name;
  }
}

TEST_F(Saves, TheNextStartRemovesWhatAKilledSaveLeftBehind) {
  place(0, "HALF.career.tmp", "a save killed half-way", 0);
  place(1, "REPLAY.REPLAY.TMP", "another", 0);
  place(0, "KEPT.career", header(0, 4) + "data", 0);
  place(0, "notes.tmp", "not the game's", 0);
  // Stands in for a new start of the game: the first listing after it clears leftovers from both
  // folders, though only careers are asked for.
  saves_forget();
  testing::internal::CaptureStderr();
  EXPECT_EQ(list(SAVE_CAREER).names, (std::vector<std::string>{"KEPT"}));
  const std::string log = testing::internal::GetCapturedStderr();
  for (const std::string& stale : {file(0, "HALF.career.tmp"), file(1, "REPLAY.REPLAY.TMP")}) {
    EXPECT_NE(log.find("saves: removed " + stale + ", left by a save that did not finish\n"), std::string::npos) << log;
    EXPECT_FALSE(file_exists(stale.c_str())) << stale;
  }
  // A .tmp file is removed only if a save's extension stands before it, so a player's own file
  // stays.
  EXPECT_TRUE(file_exists(file(0, "notes.tmp").c_str()));
  EXPECT_TRUE(file_exists(file(0, "KEPT.career").c_str()));
}

// New bytes go to a temporary file and reach the real name only when written in full, so a failure
// at any earlier point must leave the old save untouched.
TEST_F(Saves, FailedWriteKeepsTheOldFile) {
  put_ps1(kData, pattern(64, 1));
  const SaveSpan span{kData, 64};
  ASSERT_EQ(saves_write(SAVE_CAREER, "KEEP", 1, &span), 1);
  const std::string path = file(0, "KEEP.career"), temp = path + ".tmp";
  const std::string old_bytes = read_file(path);
  // The temporary file lands on a full disk.
  ASSERT_EQ(run_unix_command("ln -sf /dev/full " + shell_quoted(unix_path(temp))), 0);
  // The new data differs from the first save's, so a file that was overwritten after all would
  // show. Opening the link to /dev/full works, and the writing then fails for lack of space.
  put_ps1(kData, pattern(64, 2));
  testing::internal::CaptureStderr();
  EXPECT_EQ(saves_write(SAVE_CAREER, "KEEP", 1, &span), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saves: writing " + path + " failed\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("saves: saved"), std::string::npos) << log;
  EXPECT_EQ(read_file(path), old_bytes);
  EXPECT_FALSE(file_exists(temp.c_str()));
  // Clears away the link itself should it still be there; -f keeps rm quiet when it isn't.
  run_unix_command("rm -f " + shell_quoted(unix_path(temp)));

  // A folder that cannot take the temporary file.
  ASSERT_TRUE(make_directories((file(0, "BLOCKED.career.tmp") + HOST_SEP + "inside").c_str()));
  testing::internal::CaptureStderr();
  // A folder with something in it has the temporary file's name, so that file can't even be
  // opened. The message therefore names the .tmp path, where a failed write names the save.
  EXPECT_EQ(saves_write(SAVE_CAREER, "BLOCKED", 1, &span), 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saves: cannot write " + file(0, "BLOCKED.career.tmp") + "\n"), std::string::npos) << log;
  // A blank name and an unknown kind have no file name, so both fail before there is a path to
  // write to.
  EXPECT_EQ(saves_write(SAVE_CAREER, "  ", 1, &span), 0);
  EXPECT_EQ(saves_write(2, "KIND", 1, &span), 0);
}

TEST_F(Saves, AFolderDeletedWhileTheGameRunsIsMadeAgainByTheNextSave) {
  put_ps1(kData, pattern(64, 3));
  const SaveSpan span{kData, 64};
  // Saving both kinds first makes both folders, so the saves code has seen them exist before they
  // vanish. saves_forget isn't called afterwards, because the next save must cope within the same
  // run.
  for (int kind : {SAVE_CAREER, SAVE_REPLAY}) ASSERT_EQ(saves_write(kind, "FIRST", 1, &span), 1);
  // The player clears the replays, then the whole saves folder, and saves again.
  std::filesystem::remove_all(folder(SAVE_REPLAY));
  EXPECT_EQ(saves_write(SAVE_REPLAY, "SECOND", 1, &span), 1);
  EXPECT_EQ(list(SAVE_REPLAY).names, (std::vector<std::string>{"SECOND"}));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(saves_write(SAVE_CAREER, "THIRD", 1, &span), 1);
  EXPECT_EQ(read_file(file(SAVE_CAREER, "THIRD.career")), header(0, 64) + pattern(64, 3));
  EXPECT_EQ(list(SAVE_CAREER).names, (std::vector<std::string>{"THIRD"}));
}

// With one-character separators, deep is HOST_PATH_MAX - 11 long. Adding the Careers folder makes
// it HOST_PATH_MAX - 3, which still fits, but the separator and the 17 characters of
// ABCDEFGHIJ.career go past the limit.
TEST_F(Saves, ASavesFolderThatLeavesNoRoomForASavesPathSaysSo) {
  // The folder's path fits a host path; the path of a save in it does not.
  const std::string deep = dir + HOST_SEP + std::string(HOST_PATH_MAX - 12 - dir.size(), 'x');
  setenv("ZEPT_SAVE_DIR", deep.c_str(), 1);
  saves_forget();
  put_ps1(kData, "x");
  const SaveSpan span{kData, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(saves_write(SAVE_CAREER, "ABCDEFGHIJ", 1, &span), 0);
  EXPECT_EQ(saves_load(SAVE_CAREER, "ABCDEFGHIJ", 1, &span), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("saves: saved"), std::string::npos) << log;
  const std::string said = "saves: the path of ABCDEFGHIJ.career in the saves folder " + deep + " is too long";
  EXPECT_NE(log.find(said), std::string::npos) << log;
  // The write and the load both run into the limit, but the message may appear once only, so a
  // second search starts just after the first hit.
  EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "said once: " << log;
}

// Each character becomes one two-byte pair. Capitals get 0x82 and their code plus 31, so 'A'
// (0x41) gives 82 60; the space and the lower-case z both give 81 40, the wide space. At most ten
// characters are written, and the result is the number of pairs.
TEST(SaveCardHeader, TitleInShiftJisPairs) {
  struct Case {
    int replay;
    const char* name;
    int written;
    std::vector<u8> title;
  } cases[] = {
      {0, "A", 1, {0x82, 0x60}},
      {1, "A", 1, {0x82, 0x60}},
      {0, "AB z", 4, {0x82, 0x60, 0x82, 0x61, 0x81, 0x40, 0x81, 0x40}},
      {1, "ZZZZZZZZZZZZ", 10, std::vector<u8>(20, 0)},
      {0, "", 0, {}},
  };
  for (Case& c : cases) {
    // The ten-character row has only zeros in its table entry, so its title is filled in here with
    // ten times the pair for 'Z', 82 79.
    if (c.written == 10)
      for (int i = 0; i < 10; ++i) c.title[2 * i] = 0x82, c.title[2 * i + 1] = 'Z' + 31;
    // One byte more than the header, kept at 0xFF to show that nothing is written past the end.
    // The same fill proves that the header's zeros are really written.
    u8 head[CARD_HEADER_SIZE + 1];
    std::memset(head, 0xFF, sizeof head);
    EXPECT_EQ(saves_fill_card_header(head, c.replay, c.name), c.written) << c.name;
    std::vector<u8> expected(CARD_HEADER_SIZE, 0);
    // The title starts at byte 30 in a replay's header and at byte 32 in a career's.
    std::copy(c.title.begin(), c.title.end(), expected.begin() + (c.replay ? 30 : 32));
    EXPECT_EQ(std::vector<u8>(head, head + CARD_HEADER_SIZE), expected) << c.name;
    EXPECT_EQ(head[CARD_HEADER_SIZE], 0xFF);
  }
}

// The selected name follows the rules for save names: cut to ten characters, with spaces at the
// end dropped.
TEST(SaveSelection, NameIsCutLikeASaveName) {
  saves_set_selected_name("ABCDEFGHIJKL");
  EXPECT_STREQ(saves_selected_name(), "ABCDEFGHIJ");
  saves_set_selected_name("AB   ");
  EXPECT_STREQ(saves_selected_name(), "AB");
}

// ---- the .mcs import ---------------------------------------------------------------------------

std::vector<u8> card_data(std::size_t size) {
  std::vector<u8> d(size);
  // The i / 251 term keeps the pattern from repeating every 256 bytes. A replay's two spans start
  // 25216 - 640 = 24576 bytes apart, which is 96 * 256, so with i * 7 alone they would hold the
  // same bytes and a mix-up would go unseen.
  for (std::size_t i = 0; i < size; ++i) d[i] = static_cast<u8>(i * 7 + i / 251);
  return d;
}

// Offsets count from the start of the .mcs file, whose first 128 bytes are the card frame. A
// player's replay takes 24576 bytes, 512 of header and 24064 of data, so the spans start at 128 +
// 512 = 640 and 640 + 24576 = 25216, and two players need 49152. A career needs 512 + 2688 = 3200
// bytes. The rows try sizes at these limits and one byte below.
TEST(McsRead, KindsTitlesAndSpans) {
  struct Case {
    char letter;
    const char* title;
    u32 payload;
    McsRead result;
    const char* name;
    u32 spans;
  } cases[] = {
      {'V', "TWO UP", 49152, McsRead::Ok, "TWO UP", 2},
      {'V', "ONE", 30000, McsRead::Ok, "ONE", 1},
      // A byte short of the two-player replay its frame gives: not one player's replay.
      {'V', "EDGE", 49151, McsRead::CutShort, "", 0},
      {'V', "", 24576, McsRead::Ok, "VIDEO", 1},
      {'V', "SMALL", 24575, McsRead::NotOurs, "", 0},
      {'G', "SK8 GOD", 3200, McsRead::Ok, "SK8 GOD", 1},
      {'G', "  ", 8192, McsRead::Ok, "CAREER", 1},
      {'G', "ABCDEFGHIJKLM", 8192, McsRead::Ok, "ABCDEFGHIJ", 1},
      {'G', "TINY", 3199, McsRead::NotOurs, "", 0},
      {'X', "OTHER", 8192, McsRead::NotOurs, "", 0},
  };
  // A title that is empty or blank gets a stand-by name, VIDEO or CAREER, and a longer one is cut
  // to ten characters.
  for (const Case& c : cases) {
    McsSpec spec;
    spec.kind_letter = c.letter;
    spec.name = c.title;
    spec.payload_size = c.payload;
    std::vector<u8> file = mcs_build(spec);
    McsSave save{};
    ASSERT_EQ(mcs_read(file.data(), static_cast<u32>(file.size()), &save), c.result) << c.title;
    // A refused file has no name, kind or spans to compare.
    if (c.result != McsRead::Ok) continue;
    EXPECT_STREQ(save.name, c.name);
    EXPECT_EQ(save.kind, c.letter == 'V' ? SAVE_REPLAY : SAVE_CAREER);
    ASSERT_EQ(save.span_count, c.spans) << c.title;
    EXPECT_EQ(save.span_offset[0], 640u);
    EXPECT_EQ(save.span_length[0], c.letter == 'V' ? 24064u : 2688u);
    if (c.spans == 2) {
      EXPECT_EQ(save.span_offset[1], 25216u);
      EXPECT_EQ(save.span_length[1], 24064u);
    }
  }
  // Frames that are not the game's card files.
  McsSpec spec;
  std::vector<u8> file = mcs_build(spec);
  std::vector<u8> other = file;
  other[0] = 0xA1;
  EXPECT_EQ(mcs_read(other.data(), static_cast<u32>(other.size()), nullptr), McsRead::NotACardSave);
  other = file;
  other[25] = 'X';
  EXPECT_EQ(mcs_read(other.data(), static_cast<u32>(other.size()), nullptr), McsRead::NotACardSave);
  // Just the frame, with no data behind it. Like the two calls above it passes no McsSave, so a
  // refusal must not write a result.
  EXPECT_EQ(mcs_read(file.data(), 128, nullptr), McsRead::NotACardSave);
}

// Puts .mcs files of every outcome in the saves folder and lets one listing import them. An
// imported file is renamed with .imported at its end, which keeps the next run from taking it
// again; a refused one stays under its own name.
TEST_F(Saves, McsFilesAreImportedOnce) {
  auto put_mcs = [&](const std::string& name, char letter, const std::string& title, u32 payload) {
    McsSpec spec;
    spec.kind_letter = letter;
    spec.name = title;
    spec.payload_size = payload;
    spec.data = card_data(payload);
    std::vector<u8> bytes = mcs_build(spec);
    // The file goes in the saves folder itself, not in Careers or Replays. The bytes are returned
    // with the frame included, so they can be cut by file offset below.
    EXPECT_TRUE(write_file(dir + HOST_SEP + name, std::string(bytes.begin(), bytes.end())));
    return bytes;
  };
  std::vector<u8> two = put_mcs("two.MCS", 'V', "TWO UP", 49152);
  std::vector<u8> one = put_mcs("one.mcs", 'V', "ONE", 30000);
  std::vector<u8> career = put_mcs("career.mcs", 'G', "SK8", 8192);
  put_mcs("kept.mcs", 'G', "KEPT", 8192);
  put_mcs("other.mcs", 'X', "OTHER", 8192);
  put_mcs("cut.mcs", 'V', "CUT", 49151);
  // With the 128-byte frame this makes 131072 + 1 + 128 = 131201 bytes, the size the message
  // gives.
  put_mcs("card.mcs", 'V', "CARD", 128 * 1024 + 1);
  std::vector<u8> foreign = put_mcs("foreign.mcs", 'G', "FOREIGN", 8192);
  // The change is made in the finished frame and the file written again. Unlike other.mcs, which
  // gets a message, this one must be skipped without a word.
  foreign[12] = 'Q';
  write_file(dir + HOST_SEP + "foreign.mcs", std::string(foreign.begin(), foreign.end()));
  // A save of the same kind and name is already there: it stays, and so does the .mcs.
  psx_test_clear(kData, 16);
  const SaveSpan span{kData, 16};
  ASSERT_EQ(saves_write(SAVE_CAREER, "KEPT", 1, &span), 1);

  testing::internal::CaptureStderr();
  // The import takes place in this listing, not in the write above, since its messages are
  // expected in the log captured from here on. Listing replays brings in the careers too.
  Listing replays = list(SAVE_REPLAY);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(replays.names.size(), 2u);
  auto imported = [&](const std::string& mcs, const std::string& target) {
    return log.find("saves: imported " + dir + HOST_SEP + mcs + " as " + target + "\n") != std::string::npos;
  };
  EXPECT_TRUE(imported("two.MCS", file(1, "TWO UP.replay"))) << log;
  EXPECT_TRUE(imported("one.mcs", file(1, "ONE.replay"))) << log;
  EXPECT_TRUE(imported("career.mcs", file(0, "SK8.career"))) << log;
  EXPECT_NE(log.find("saves: " + dir + HOST_SEP + "kept.mcs not imported: " + file(0, "KEPT.career") +
                     " already exists\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("saves: " + dir + HOST_SEP + "other.mcs isn't a ZEPT save\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("foreign.mcs"), std::string::npos) << "another game's card file is passed over quietly";
  EXPECT_NE(log.find("saves: " + dir + HOST_SEP + "cut.mcs is cut short: its card frame gives a two-player replay of "
                     "49152 bytes, the file holds 49151; not imported\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("saves: " + dir + HOST_SEP + "card.mcs is larger than a whole memory card (131201 bytes); not "
                     "imported\n"),
            std::string::npos)
      << log;

  auto bytes = [](const std::vector<u8>& v, std::size_t at, std::size_t n) {
    return std::string(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
  };
  // Only the two data parts are kept, 2 * 24064 = 48128 bytes; the 512 bytes between them, from
  // 24704 to 25216, are left out.
  EXPECT_EQ(read_file(file(1, "TWO UP.replay")), header(1, 48128) + bytes(two, 640, 24064) + bytes(two, 25216, 24064));
  EXPECT_EQ(read_file(file(1, "ONE.replay")), header(1, 24064) + bytes(one, 640, 24064));
  EXPECT_EQ(read_file(file(0, "SK8.career")), header(0, 2688) + bytes(career, 640, 2688));
  // Still the 16 zero bytes saved before the import, not the 2688 bytes from kept.mcs.
  EXPECT_EQ(read_file(file(0, "KEPT.career")), header(0, 16) + std::string(16, '\0'));
  for (const char* name : {"two.MCS", "one.mcs", "career.mcs"}) {
    EXPECT_FALSE(file_exists((dir + HOST_SEP + name).c_str())) << name;
    EXPECT_TRUE(file_is_regular((dir + HOST_SEP + name + ".imported").c_str())) << name;
  }
  for (const char* name : {"kept.mcs", "other.mcs", "foreign.mcs", "cut.mcs", "card.mcs"})
    EXPECT_TRUE(file_is_regular((dir + HOST_SEP + name).c_str())) << name;

  // The next run finds the renamed files and imports nothing again.
  std::filesystem::remove(file(1, "ONE.replay"));
  saves_forget();
  testing::internal::CaptureStderr();
  // ONE.replay was deleted just before, so a second import of one.mcs would show by bringing it
  // back.
  EXPECT_EQ(list(SAVE_REPLAY).names, (std::vector<std::string>{"TWO UP"}));
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("saves: imported"), std::string::npos) << log;
}

}  // namespace
