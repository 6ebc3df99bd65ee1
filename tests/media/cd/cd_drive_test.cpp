// Mounts, raw sectors and positions of the virtual drive.
#include <gtest/gtest.h>

#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/spu/spu.h"
#include "tests/media/cd/cd_test_files.h"

namespace {

// Positions are BCD minute, second and sector with 150 added to the sector number: 74 + 150 = 224,
// which is 2 x 75 + 74, so 00:02:74.
TEST(CdPositions, EncodeAndRoundTrip) {
  struct Case {
    u32 lba;
    u8 minute, second, sector;
  };
  const Case cases[] = {
      {0, 0x00, 0x02, 0x00},        // the lead-in's two seconds
      {74, 0x00, 0x02, 0x74},
      {4350, 0x01, 0x00, 0x00},     // 4500 - 150: one minute
      {283500, 0x63, 0x02, 0x00},   // 63:02:00
      {CD_LAST_LBA, 0xF9, 0x59, 0x74},  // 159:59:74: the tens of minutes reach 15
  };
  for (const Case& c : cases) {
    CdPosition p = cd_lba_to_position(c.lba);
    EXPECT_EQ(p.minute, c.minute) << c.lba;
    EXPECT_EQ(p.second, c.second) << c.lba;
    EXPECT_EQ(p.sector, c.sector) << c.lba;
    EXPECT_EQ(p.zero, 0) << c.lba;
    EXPECT_EQ(cd_position_to_lba(p), c.lba);
  }
  // 997 shares no factor with 75, so the samples pass through every sector value within a second.
  for (u32 lba = 0; lba <= CD_LAST_LBA; lba += 997) EXPECT_EQ(cd_position_to_lba(cd_lba_to_position(lba)), lba);
}

TEST(CdMounts, RangesStartOnWholeSecondsAboveTheDisc) {
  drive_without_disc();
  std::string dir = test_temp_dir("mounts");
  std::string a = make_sector_file(dir, "a.str", 150);
  std::string b = make_sector_file(dir, "b.str", 10);
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(a.c_str(), &first, &sectors));
  EXPECT_EQ(first, 283500u);
  EXPECT_EQ(sectors, 150u);
  // The 150 sectors fill 283500 to 283649; 283650 is already the gap before the next range and has
  // no name.
  EXPECT_EQ(cd_mount_name(283649), cd_mount(0)->path);
  EXPECT_EQ(cd_mount_name(283650), nullptr);
  ASSERT_TRUE(cd_mount_file(b.c_str(), &first, &sectors));
  EXPECT_EQ(first, 283725u);  // 150 sectors take 3 whole seconds

  // The same file by another spelling keeps its range and takes no new one.
  std::string upper = a;
  // The whole path changes case, folders included. The cast keeps bytes above 0x7F from reaching
  // toupper as negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(cd_mount_file(upper.c_str(), &first, &sectors));
  EXPECT_EQ(first, 283500u);
  EXPECT_EQ(cd_mount_count(), 2u);
}

TEST(CdMounts, RefusedPastTheLastPosition) {
  drive_without_disc();
  std::string dir = test_temp_dir("full");
  u32 first = 0, sectors = 0;
  // Ends exactly at 719849, the last position a CdPosition holds.
  std::string fits = make_sparse_file(dir, "fits.str", CD_LAST_LBA + 1 - 283500);
  ASSERT_TRUE(cd_mount_file(fits.c_str(), &first, &sectors));
  EXPECT_EQ(first + sectors - 1, CD_LAST_LBA);
  // Even an empty file needs a valid start: 436350 sectors take 5819 seconds, so the next range
  // would begin at 719925, past 719849.
  std::string more = make_sparse_file(dir, "more.str", 0);
  EXPECT_FALSE(cd_mount_file(more.c_str(), &first, &sectors));

  // With the table empty again, only the length can be the reason for refusal: one sector more
  // would end at 719850.
  cd_mounts_reset();
  std::string over = make_sparse_file(dir, "over.str", CD_LAST_LBA + 2 - 283500);
  EXPECT_FALSE(cd_mount_file(over.c_str(), &first, &sectors));
  EXPECT_EQ(cd_mount_count(), 0u);
  EXPECT_FALSE(cd_mount_file((dir + "/missing.str").c_str(), &first, &sectors));
}

TEST(CdMounts, NeverHideAnImageThatIsNotOpenYet) {
  drive_without_disc();
  std::string dir = test_temp_dir("image");
  std::string image = make_sparse_file(dir, "big.bin", 300000);
  // Set before anything reads the disc, so the mount has to learn the image's length without an
  // earlier open. At the usual 283500 the file would cover the image's own sectors.
  setenv("ZEPT_DISC", image.c_str(), 1);
  std::string a = make_sector_file(dir, "a.str", 1);
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(a.c_str(), &first, &sectors));
  EXPECT_EQ(first, 300075u);  // (300000 / 75 + 1) x 75
  // Takes the image out of ZEPT_DISC again, as the environment outlives this test.
  drive_without_disc();
}

TEST(CdRawSectors, FromMountsNotFromFilms) {
  drive_without_disc();
  std::string dir = test_temp_dir("raw");
  std::string a = make_sector_file(dir, "a.str", 3);
  std::string film = make_sector_file(dir, "movie.SFD", 3);
  u32 first = 0, film_first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(a.c_str(), &first, &sectors));
  ASSERT_TRUE(cd_mount_file(film.c_str(), &film_first, &sectors));
  EXPECT_TRUE(cd_mount(1)->film);
  u8 sector[CD_SECTOR_SIZE];
  ASSERT_TRUE(cd_read_raw_sector(first + 2, sector));
  EXPECT_EQ(sector[0], 2 * 7 & 0xFF);
  EXPECT_EQ(sector[100], (2 * 7 + 100) & 0xFF);
  // Three sectors still take a whole second, so the film starts at first + 75 and this sector
  // belongs to neither file.
  EXPECT_FALSE(cd_read_raw_sector(first + 3, sector));  // the gap after the file; no disc
  EXPECT_FALSE(cd_read_raw_sector(film_first, sector));
  EXPECT_FALSE(cd_read_raw_sector(16, sector));
}

TEST(CdFilmClock, CountsOnlyTheCurrentFilmOnceItsRateIsKnown) {
  drive_without_disc();
  std::string dir = test_temp_dir("clock");
  u32 film = 0, other = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(make_sector_file(dir, "a.sfd", 10).c_str(), &film, &sectors));
  ASSERT_TRUE(cd_mount_file(make_sector_file(dir, "b.sfd", 10).c_str(), &other, &sectors));
  // A reference to the drive's own state: the assignments below set the clock that cd_film_clock
  // reads.
  CdFilmClock& c = cd_film_clock_state;
  c.film = cd_mount_at(film);
  c.rate = 0;
  c.start_consumed = 0;
  EXPECT_EQ(cd_film_clock(film + 3), 0.0L);  // no rate yet
  c.rate = 1000;
  EXPECT_EQ(cd_film_clock(other), 0.0L);     // not the current film
  EXPECT_EQ(cd_film_clock(film + 30), 0.0L); // past the film's sectors
  // Consumed frames over the rate give seconds: 2500 frames at 1000 would be 2.5. The sector's
  // offset in the film does not enter.
  EXPECT_EQ(cd_film_clock(film + 3), static_cast<long double>(spu_stream_consumed()) / 1000);
  // One more than was consumed: an unsigned difference would wrap to a huge time, so the clock has
  // to hold at 0.
  c.start_consumed = spu_stream_consumed() + 1;  // the audio queued before the film still plays
  EXPECT_EQ(cd_film_clock(film), 0.0L);
  cd_mounts_reset();
}

}  // namespace
