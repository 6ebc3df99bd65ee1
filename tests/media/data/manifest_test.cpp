// Manifest.txt read back: the paths it lists, and a manifest too long to be one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/data/data_folder.h"
#include "media/data/manifest.h"
#include "runtime/host/host.h"
#include "tests/media/data/data_fixtures.h"

namespace {

// A manifest is read no further than MANIFEST_MAX_BYTES: one longer (a damaged file, or one
// of gigabytes) lists nothing and is not valid, so that the Data folder is checked again, as
// with a manifest deleted; one of exactly that many bytes is read whole.
TEST(Manifest, OneLongerThanItsCapListsNothing) {
  const std::string dir = test_temp_dir("manifest_cap");
  make_directories((dir + "/Levels").c_str());
  write_file(dir + "/Levels/SKWARE.PSX", "w");
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  data_folder_forget();
  const std::string head = std::string(MANIFEST_PS1_HEADER) + "\nLevels\\SKWARE.PSX\n";

  std::string whole = head;
  while (whole.size() + 100 < MANIFEST_MAX_BYTES) whole += "#" + std::string(98, 'c') + "\n";
  whole += "#" + std::string(MANIFEST_MAX_BYTES - whole.size() - 2, 'c') + "\n";
  ASSERT_EQ(whole.size(), MANIFEST_MAX_BYTES);
  write_file(dir + "/Manifest.txt", whole);
  EXPECT_EQ(manifest_files(), std::vector<std::string>{"Levels\\SKWARE.PSX"});
  EXPECT_TRUE(manifest_valid());

  write_file(dir + "/Manifest.txt", whole + "#\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(manifest_files().empty());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(manifest_valid());
  EXPECT_NE(log.find("data: Manifest.txt is longer than 8388608 bytes; it is taken as damaged, and the game files are "
                     "checked again"),
            std::string::npos)
      << log;

  // The first line alone says where the files came from, however long the rest.
  write_file(dir + "/Manifest.txt", std::string(MANIFEST_DREAMCAST_HEADER) + "\n" + whole);
  EXPECT_TRUE(manifest_says_dreamcast());
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
}

}  // namespace
