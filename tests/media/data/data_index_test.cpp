// The index of the Data folder: any spelling finds a file in any sub-folder; the search for a
// Dreamcast image.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/extract.h"
#include "runtime/host/host.h"
#include "runtime/startup/host_startup.h"
#include "tests/media/data/data_fixtures.h"

namespace {

// Builds small folder trees on disk and checks which path a name or a search leads to. The first
// test points ZEPT_DATA_DIR at its tree, forgets the remembered folder and builds the index before
// it looks names up; that order matters, as the lookups answer from the index. The second needs no
// index: it searches a tree for a .gdi file, then lets ZEPT_DISC name one. Both change the
// process's environment, so each clears its variable at the end.
TEST(DataIndex, LookupsBySpellingAndFilmName) {
  std::string dir = test_temp_dir("Data");
  make_directories((dir + "/Music").c_str());
  make_directories((dir + "/Levels/deep").c_str());
  make_directories((dir + "/.git").c_str());
  write_file(dir + "/Music/FOO.STR", "foo");
  write_file(dir + "/Levels/deep/SKWARE.PSX", "w");
  write_file(dir + "/Music/brelm.sfd", "film");
  write_file(dir + "/.git/HIDDEN.TXT", "h");
  write_file(dir + "/.DOT.TXT", "h");
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  data_folder_forget();
  data_index_build();
  // FOO.STR, SKWARE.PSX and brelm.sfd; the dot file and the file in the dot folder are not
  // counted.
  EXPECT_EQ(data_index().size(), 3u);

  char path[260];
  for (const char* name : {"\\MUSIC\\FOO.STR;1", "foo.str", "C:/x/FOO.STR"}) {
    ASSERT_TRUE(data_lookup(name, path, sizeof path)) << name;
    EXPECT_EQ(std::string(path), native(dir + "/Music/FOO.STR"));
  }
  ASSERT_TRUE(data_lookup("skware.PSX", path, sizeof path));
  EXPECT_EQ(std::string(path), native(dir + "/Levels/deep/SKWARE.PSX"));
  EXPECT_FALSE(data_lookup("HIDDEN.TXT", path, sizeof path));
  EXPECT_FALSE(data_lookup("foo.str", path, 8));  // does not fit: no cut path

  // data_lookup knows only the name it is given, while data_find_file also tries the film name,
  // here brelm.sfd for LOGO.STR.
  EXPECT_FALSE(data_lookup("\\MOVIES\\LOGO.STR;1", path, sizeof path));
  ASSERT_TRUE(data_find_file("\\MOVIES\\LOGO.STR;1", path, sizeof path));
  EXPECT_EQ(std::string(path), native(dir + "/Music/brelm.sfd"));
  EXPECT_FALSE(data_find_file("BAR.STR", path, sizeof path));

  char joined[260];
  EXPECT_TRUE(data_path(joined, sizeof joined, "Music\\FOO.STR"));
  EXPECT_EQ(std::string(joined), native(dir + "/Music/FOO.STR"));
  EXPECT_FALSE(data_path(joined, 20, "Music\\FOO.STR"));
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
  // Holds only because the variable was cleared and the folder forgotten first.
  EXPECT_EQ(std::string(data_folder()), native(std::string(exe_folder_path()) + "/Data"));  // without ZEPT_DATA_DIR
  data_folder_forget();
}

}  // namespace

namespace {

TEST(DreamcastImageSearch, FolderFirstThenOneLevelOfSubFolders) {
  std::string root = test_temp_dir("search");
  for (const char* folder : {"Data", ".hidden", "a/deep", "b"}) make_directories((root + "/" + folder).c_str());
  write_file(root + "/Data/x.gdi", "");
  write_file(root + "/.hidden/y.gdi", "");
  write_file(root + "/a/deep/z.gdi", "");
  write_file(root + "/a/notes.txt", "");
  write_file(root + "/b/w.GDI", "");
  char path[260];
  // The last argument is how many levels of sub-folders to enter. With 1, b/w.GDI is the only
  // candidate: Data and .hidden are passed over and a/deep lies one level too far down.
  ASSERT_TRUE(find_gdi(root.c_str(), path, 1));
  EXPECT_EQ(std::string(path), native(root + "/b/w.GDI"));
  EXPECT_FALSE(find_gdi(root.c_str(), path, 0));
  // A file in the folder itself now wins over the one in b.
  write_file(root + "/top.gdi", "");
  ASSERT_TRUE(find_gdi(root.c_str(), path, 1));
  EXPECT_EQ(std::string(path), native(root + "/top.gdi"));

  setenv("ZEPT_DISC", (root + "/b/w.GDI").c_str(), 1);
  ASSERT_TRUE(locate_gdi(path));
  EXPECT_EQ(std::string(path), root + "/b/w.GDI");  // as ZEPT_DISC gives it
  setenv("ZEPT_DISC", (root + "/b/missing.gdi").c_str(), 1);
  EXPECT_FALSE(locate_gdi(path));
  // The file exists, but its name does not end in .gdi.
  setenv("ZEPT_DISC", (root + "/a/notes.txt").c_str(), 1);
  EXPECT_FALSE(locate_gdi(path));
  unsetenv("ZEPT_DISC");
}

}  // namespace
