#include <gtest/gtest.h>

#include <set>
#if !defined(_WIN32)
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

TEST(HostFiles, MakeDirectoriesCreatesEveryLevelWhateverTheSeparators) {
  std::string root = test_temp_dir("dirs");
  std::string path = root + "/a/b\\c";
  EXPECT_TRUE(make_directories(path.c_str()));
  for (const char* level : {"/a", "/a/b", "/a/b/c"}) EXPECT_TRUE(file_exists((root + level).c_str())) << level;
  EXPECT_TRUE(make_directories(path.c_str())) << "an existing folder is no error";
  EXPECT_FALSE(file_is_regular((root + "/a").c_str()));
  EXPECT_FALSE(file_is_regular((root + "/missing").c_str()));
  ASSERT_TRUE(write_file(root + "/a/file", "1234"));
  EXPECT_TRUE(file_is_regular((root + "/a/file").c_str()));
  EXPECT_EQ(file_size((root + "/a/file").c_str()), 4u);
  EXPECT_EQ(file_size((root + "/missing").c_str()), 0u);
}

// Only regular files are files to read: a FIFO (made by the fixture tool) is refused at once,
// by the check and by the open, where opening it would wait for a writer for ever.
TEST(HostFiles, OnlyRegularFilesOpen) {
  std::string root = test_temp_dir("regular");
  ASSERT_TRUE(write_file(root + "/file", "1234"));
  std::FILE* f = file_open_read((root + "/file").c_str());
  ASSERT_NE(f, nullptr);
  char text[5] = {};
  EXPECT_EQ(std::fread(text, 1, 4, f), 4u);
  EXPECT_STREQ(text, "1234");
  std::fclose(f);
  EXPECT_EQ(file_open_read(root.c_str()), nullptr);
  HostFileId a, b;
  ASSERT_TRUE(host_file_id(root.c_str(), &a));
  ASSERT_TRUE(host_file_id((root + "/.").c_str(), &b));
  EXPECT_TRUE(a == b);
  ASSERT_TRUE(host_file_id((root + "/file").c_str(), &b));
  EXPECT_FALSE(a == b);
#if !defined(_WIN32)
  std::string fifo = root + "/fifo";
  ASSERT_EQ(run_program({tool_program("make_bad_input"), "fifo", fifo}).exit_code, 0);
  EXPECT_TRUE(file_exists(fifo.c_str()));
  EXPECT_FALSE(file_is_regular(fifo.c_str()));
  EXPECT_EQ(file_open_read(fifo.c_str()), nullptr);
  EXPECT_FALSE(file_is_regular("/dev/null"));
  EXPECT_EQ(file_open_read("/dev/zero"), nullptr);
#else
  EXPECT_FALSE(file_is_regular("NUL"));
  EXPECT_EQ(file_open_read("NUL"), nullptr);
  EXPECT_EQ(file_open_read("CON"), nullptr);
#endif
}

TEST(HostFiles, ListingSkipsDotEntries) {
  std::string root = test_temp_dir("listing");
  DirListing* empty = dir_open(root.c_str());
  DirEntry e;
  if (empty) {
    EXPECT_FALSE(dir_next(empty, &e));
  }
  dir_close(empty);
  dir_close(nullptr);
  ASSERT_TRUE(write_file(root + "/one.txt", "x"));
  make_directories((root + "/sub").c_str());
  DirListing* listing = dir_open(root.c_str());
  ASSERT_NE(listing, nullptr);
  std::set<std::string> seen;
  while (dir_next(listing, &e)) {
    seen.insert(std::string(e.name) + (e.is_directory ? "/" : ""));
    EXPECT_NE(e.last_write_time, 0u);
  }
  dir_close(listing);
  EXPECT_EQ(seen, (std::set<std::string>{"one.txt", "sub/"}));
  EXPECT_EQ(dir_open((root + "/missing").c_str()), nullptr);
}

TEST(HostFiles, RealPathsAndWhatLiesWithinAFolder) {
  std::string root = test_temp_dir("real");
  ASSERT_TRUE(make_directories((root + "/sub/deeper").c_str()));
  char real_root[HOST_PATH_MAX], real[HOST_PATH_MAX];
  ASSERT_TRUE(host_real_path(root.c_str(), real_root, sizeof real_root));
  ASSERT_TRUE(host_real_path((root + "/sub/deeper/../.").c_str(), real, sizeof real));
  EXPECT_EQ(std::string(real), std::string(real_root) + HOST_SEP + "sub");
  EXPECT_TRUE(host_path_within(real, real_root));
  EXPECT_FALSE(host_real_path((root + "/missing").c_str(), real, sizeof real));
  EXPECT_FALSE(host_real_path(root.c_str(), real, 4)) << "does not fit";
#if !defined(_WIN32)
  ASSERT_EQ(symlink("sub", (root + "/link").c_str()), 0);
  ASSERT_TRUE(host_real_path((root + "/link/deeper").c_str(), real, sizeof real));
  EXPECT_EQ(std::string(real), std::string(real_root) + "/sub/deeper");
  DirListing* listing = dir_open(root.c_str());
  DirEntry e;
  std::set<std::string> links;
  while (dir_next(listing, &e))
    if (e.is_link) links.insert(std::string(e.name) + (e.is_directory ? "/" : ""));
  dir_close(listing);
  EXPECT_EQ(links, (std::set<std::string>{"link/"}));
  struct Case {
    const char* path;
    const char* folder;
    bool within;
  };
  const Case cases[] = {
      {"/data/game/x", "/data/game", true}, {"/data/game", "/data/game", true}, {"/data/game", "/data/game/", true},
      {"/data/gamer", "/data/game", false}, {"/data", "/data/game", false},     {"/anything", "/", true},
      {"/Data/game", "/data/game", false},
  };
#else
  struct Case {
    const char* path;
    const char* folder;
    bool within;
  };
  const Case cases[] = {
      {"C:\\Data\\Game\\x", "c:\\data\\game", true}, {"C:\\Data\\Game", "C:\\Data\\Game\\", true},
      {"C:\\Data\\Gamer", "C:\\Data\\Game", false},   {"C:\\x", "C:\\", true},
      {"D:\\Data\\Game", "C:\\Data\\Game", false},
  };
#endif
  for (const Case& c : cases) EXPECT_EQ(host_path_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(HostFiles, ReplaceMovesOverTheTarget) {
  std::string root = test_temp_dir("replace");
  ASSERT_TRUE(write_file(root + "/target", "old"));
  ASSERT_TRUE(write_file(root + "/target.tmp", "new"));
  EXPECT_TRUE(file_replace((root + "/target.tmp").c_str(), (root + "/target").c_str()));
  EXPECT_EQ(read_file(root + "/target"), "new");
  EXPECT_FALSE(file_exists((root + "/target.tmp").c_str()));
  EXPECT_FALSE(file_replace((root + "/gone").c_str(), (root + "/target").c_str()));
  EXPECT_EQ(read_file(root + "/target"), "new");
  EXPECT_TRUE(file_delete((root + "/target").c_str()));
}

TEST(HostFiles, PathsThatDoNotFitAreRefused) {
  char small[8];
  EXPECT_FALSE(full_path("a-rather-long-name", small, sizeof small));
  char buffer[HOST_PATH_MAX];
  ASSERT_TRUE(full_path("name", buffer, sizeof buffer));
  std::string absolute = buffer;
  EXPECT_GT(absolute.size(), 5u);
  EXPECT_EQ(absolute.substr(absolute.size() - 5), std::string(1, HOST_SEP) + "name");
  char again[HOST_PATH_MAX];
  ASSERT_TRUE(full_path(buffer, again, sizeof again));
  EXPECT_EQ(absolute, again) << "an absolute path stays as it is";
  EXPECT_TRUE(exe_folder(buffer, sizeof buffer));
  EXPECT_FALSE(exe_folder(small, 2));
}

TEST(HostMemory, ReadableTellsMappedFromUnmapped) {
  static u32 word = 7;
  EXPECT_TRUE(memory_readable(static_cast<u32>(reinterpret_cast<std::uintptr_t>(&word)), 4));
  EXPECT_TRUE(memory_readable(0x80000000, 4096));
  EXPECT_FALSE(memory_readable(0, 4));
  EXPECT_FALSE(memory_readable(TEST_UNMAPPED_ADDRESS, 4));
  EXPECT_FALSE(memory_readable(0x807FFFFC, 8)) << "the bytes past the end of RAM are not mapped";
}

TEST(HostTime, CounterAdvancesWithSleep) {
  s64 f = host_counter_frequency();
  s64 a = host_counter();
  host_sleep(20);
  s64 b = host_counter();
  EXPECT_GT(f, 0);
  EXPECT_GE((b - a) * 1000 / f, 19);
}

// A program still running when its time is up is ended and reported as timed out (-2), whether
// it is silent or never stops printing (whose output must not keep the wait going).
TEST(HostPrograms, ARunStillGoingWhenItsTimeIsUpIsEnded) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
#if defined(_WIN32)
  const Case cases[] = {{"silent", {"cmd", "/c", "for /l %i in (0,0,1) do @rem"}},
                        {"printing", {"cmd", "/c", "for /l %i in (0,0,1) do @echo y"}}};
#else
  const Case cases[] = {{"silent", {"/bin/sh", "-c", "while :; do :; done"}},
                        {"printing", {"/bin/sh", "-c", "while :; do echo y; done"}}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host_run_program(c.args, {}, "", nullptr, 1000), -2);
  }
}
