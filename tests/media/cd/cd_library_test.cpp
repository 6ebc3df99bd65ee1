// The libcd replacements as the game calls them.
#include <gtest/gtest.h>

#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/cd/cd_library.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "tests/media/cd/cd_test_files.h"
#include "tests/support/psx_test_memory.h"

namespace {

// One megabyte into the console's main RAM, a console address that psx_ptr turns into a host
// pointer.
constexpr u32 kBuffer = 0x80100000;

// Fills the position through the library's own call. The tests then hand CdControl the address of
// its minute, as the command takes plain bytes and reads the following fields from there.
u8 position_bytes(u32 lba, CdPosition* out) {
  CdIntToPos(static_cast<int>(lba), out);
  return out->minute;
}

TEST(CdControl, SetlocSeekStreamAndStatus) {
  drive_without_disc();
  u8 result[8] = {};
  CdPosition pos;
  position_bytes(1000, &pos);
  EXPECT_EQ(CdControl(CdlSetloc, &pos.minute, result), 1);
  EXPECT_EQ(cd_drive.lba, 1000u);
  EXPECT_TRUE(cd_drive.position_changed);
  EXPECT_EQ(result[0], CD_STATUS_STANDBY);

  u8 mode = CD_MODE_XA | CD_MODE_DOUBLE;
  CdControl(CdlSetmode, &mode, nullptr);
  // Starting the stream takes XA from the mode set just before and uses up position_changed, so
  // the next Setloc shows whether it raises the flag anew.
  CdControl(CdlReadS, nullptr, nullptr);
  EXPECT_TRUE(cd_drive.streaming);
  EXPECT_TRUE(cd_drive.xa);
  EXPECT_FALSE(cd_drive.position_changed);

  // Setloc to where the drive already is keeps the XA history for the next stream.
  CdControl(CdlSetloc, &pos.minute, nullptr);
  EXPECT_FALSE(cd_drive.position_changed);
  CdControl(CdlPause, nullptr, nullptr);
  EXPECT_FALSE(cd_drive.streaming);

  // The mode is kept as one byte: 0x1e0 becomes 0xe0. The call also starts a stream, which the
  // seek below has to stop.
  CdRead2(0x1e0);
  EXPECT_TRUE(cd_drive.streaming);
  EXPECT_EQ(cd_drive.mode, 0xe0);
  position_bytes(2000, &pos);
  CdControlB(CdlSeekL, &pos.minute, result);
  EXPECT_FALSE(cd_drive.streaming);
  EXPECT_EQ(cd_drive.lba, 2000u);

  // Sector 2000 is 00:28:50, whose minute is 0; the 0xAA fill shows that the call really wrote it.
  u8 loc[8] = {0xAA, 0xAA, 0xAA, 0xAA};
  CdControl(CdlGetlocL, nullptr, loc);
  EXPECT_EQ(loc[0], pos.minute);
  EXPECT_EQ(loc[1], pos.second);
  EXPECT_EQ(loc[2], pos.sector);
  // Cleared because earlier commands left a status here, which would hide a GetTN that writes
  // nothing.
  result[0] = 0;
  CdControl(CdlGetTN, nullptr, result);
  EXPECT_EQ(result[0], CD_STATUS_STANDBY);
  EXPECT_EQ(CdSetCallback(0x80001234), 0u);
  // Each call returns the callback it replaces; passing 0 also leaves none set for later tests.
  EXPECT_EQ(CdSetCallback(0), 0x80001234u);
}

TEST(CdRead, CopiesUserDataOrWholeSectorsAndAdvances) {
  drive_without_disc();
  std::string dir = test_temp_dir("read");
  std::string a = make_sector_file(dir, "a.str", 2);
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(a.c_str(), &first, &sectors));
  psx_test_clear(kBuffer, 4 * 2352);
  CdPosition pos;
  position_bytes(first, &pos);
  CdControl(CdlSetloc, &pos.minute, nullptr);
  // Starts a stream so that the CdRead below can be seen to end it.
  CdRead2(0);
  // Three sectors: the third lies past the file and leaves its 2048 bytes untouched.
  std::memset(psx_ptr<u8>(kBuffer + 2 * 2048), 0x5A, 2048);
  // Mode 0 copies the 2048 user bytes that follow the 24 bytes of sync, header and subheader. The
  // unreadable third sector neither fails the call nor keeps the drive from moving on.
  EXPECT_EQ(CdRead(3, psx_ptr<u32>(kBuffer), 0), 1);
  EXPECT_FALSE(cd_drive.streaming);
  EXPECT_EQ(cd_drive.lba, first + 3);
  const u8* out = psx_ptr<const u8>(kBuffer);
  // The first two bytes and the last of each sector catch a wrong offset or length: byte 2047 of
  // sector 0 is (24 + 2047) & 0xFF = 23.
  for (u32 k : {0u, 1u, 2047u}) {
    EXPECT_EQ(out[k], (24 + k) & 0xFF);
    EXPECT_EQ(out[2048 + k], (7 + 24 + k) & 0xFF);
  }
  EXPECT_EQ(out[2 * 2048], 0x5A);
  u8 status = 0;
  EXPECT_EQ(CdReadSync(0, &status), 0);
  EXPECT_EQ(status, CD_STATUS_STANDBY);

  // The read left the drive at first + 3, so it has to be sent back.
  CdControl(CdlSetloc, &pos.minute, nullptr);
  // This size skips only the 12 sync bytes, and sectors lie 2340 bytes apart in the buffer: the
  // second begins with 7 + 12 = 19.
  CdRead(2, psx_ptr<u32>(kBuffer), CD_MODE_SIZE_2340);
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(out[2339], (12 + 2339) & 0xFF);
  EXPECT_EQ(out[2340], (7 + 12) & 0xFF);
}

TEST(CdSearchFile, DataFilesAreMountedWithWholeSectorSizes) {
  drive_without_disc();
  std::string dir = test_temp_dir("data");
  make_directories((dir + "/Movies").c_str());
  make_sector_file(dir + "/Movies", "FOO.STR", 1000);  // 2,352,000 bytes
  write_file(dir + "/Movies/brelm.sfd", std::string(2352 * 2, 'x'));
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  // The remembered folder has to go before the index is built, or the new ZEPT_DATA_DIR might not
  // be seen.
  data_folder_forget();
  data_index_build();

  psx_test_clear(kBuffer, 64);
  auto* entry = psx_ptr<CdFileEntry>(kBuffer);
  ASSERT_EQ(CdSearchFile(entry, "\\MOVIES\\FOO.STR;1"), entry);
  // The size counts 2048 bytes a sector, as on a disc, though the host file holds 2352 for each.
  EXPECT_EQ(entry->size, 1000u * 2048);
  EXPECT_EQ(cd_position_to_lba(entry->position), 283500u);
  EXPECT_STREQ(entry->name, "FOO.STR;1");
  u8 sector[CD_SECTOR_SIZE];
  ASSERT_TRUE(cd_read_raw_sector(283500 + 999, sector));
  EXPECT_EQ(sector[0], 999 * 7 & 0xFF);

  // The PS1 name of a film the Dreamcast edition renamed.
  ASSERT_EQ(CdSearchFile(entry, "\\MOVIES\\LOGO.STR;1"), entry);
  // 1000 sectors take 1000 / 75 + 1 = 14 whole seconds, or 1050 sectors, so the second file found
  // starts there.
  EXPECT_EQ(cd_position_to_lba(entry->position), 283500u + 1050);
  EXPECT_EQ(entry->size, 2u * 2048);
  EXPECT_TRUE(cd_mount(1)->film);

  // Not in the Data folder and no disc: the entry is left as it was.
  std::memset(entry, 0x11, sizeof *entry);
  EXPECT_EQ(CdSearchFile(entry, "\\NOPE.STR;1"), nullptr);
  EXPECT_EQ(entry->size, 0x11111111u);
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
}

// More Data files than mounts, and no disc image at all (not even the Dreamcast's no-disc
// mode): the file that finds no mount is simply not found; the program goes on.
TEST(CdSearchFile, AFullMountTableWithoutADiscIsNotFoundNotTheEnd) {
  drive_without_disc();
  // Has to follow drive_without_disc, which turns the no-disc mode on.
  cd_set_no_disc(false);
  std::string dir = test_temp_dir("many");
  make_directories((dir + "/Movies").c_str());
  // The <= makes one file more than there are mounts; the name M256 below relies on CD_MOUNTS_MAX
  // being 256.
  for (u32 i = 0; i <= CD_MOUNTS_MAX; ++i) make_sector_file(dir + "/Movies", "M" + std::to_string(i) + ".STR", 1);
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  data_folder_forget();
  data_index_build();
  auto* entry = psx_ptr<CdFileEntry>(kBuffer);
  // Each search mounts its file, so this loop fills the table and leaves only the last file
  // without a place.
  for (u32 i = 0; i < CD_MOUNTS_MAX; ++i)
    ASSERT_EQ(CdSearchFile(entry, ("\\MOVIES\\M" + std::to_string(i) + ".STR;1").c_str()), entry) << i;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CdSearchFile(entry, "\\MOVIES\\M256.STR;1"), nullptr);
  EXPECT_EQ(CdSearchFile(entry, "\\MOVIES\\M0.STR;1"), entry);  // mounted ones are still found
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("files are mounted already"), std::string::npos) << log;
  EXPECT_NE(log.find("CdSearchFile(\\MOVIES\\M256.STR;1): not found"), std::string::npos) << log;
  // The mode, the environment and the remembered folder are shared by the whole test program, so
  // they are put back.
  cd_set_no_disc(true);
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
}

}  // namespace
