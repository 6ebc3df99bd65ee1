// Choosing streams: movies by number, songs in turn from the music position, the request words,
// and the files' places looked up at start-up.
#include "media/cd/cd_library.h"
#include "tests/game/engine/movie/movie_test.h"

namespace {

using movie_test::MovieTest;
using Selection = MovieTest;

TEST_F(Selection, AMovieNumberSelectsItsEntry) {
  set_entry(4, 320, 144, 0x12345, 777);
  MovieTable[4].vlc_buffer_size = 0x2000;
  MovieTable[4].ring_sectors = 24;
  MovieTable[4].rgb24 = 0x101;
  MovieTable[4].volume = 90;
  EXPECT_EQ(GameFMV_SelectStream(-5), 777u);
  EXPECT_EQ(StreamEntry, 4);
  EXPECT_EQ(StreamWidth, 320);
  EXPECT_EQ(StreamHeight, 144);
  EXPECT_EQ(StreamEndFrame, 0x2345u) << "the low 16 bits";
  EXPECT_EQ(StreamVlcBytes, 0x2000u);
  EXPECT_EQ(StreamRingSectors, 24u);
  EXPECT_EQ(StreamRgb24, 1) << "the low byte";
  EXPECT_EQ(StreamVolume, 90u);
  EXPECT_EQ(StreamLba, 777u);
  // Past the table, or while a stream plays: nothing.
  EXPECT_EQ(GameFMV_SelectStream(-27), 0u);
  EXPECT_EQ(GameFMV_SelectStream(-1000), 0u);
  StreamPlaying = 1;
  EXPECT_EQ(GameFMV_SelectStream(-1), 0u);
  EXPECT_EQ(StreamEntry, 4);
}

TEST_F(Selection, SongsPlayInTurnAndWrapToTheFirst) {
  for (MovieTableEntry& e : MovieTable) e = MovieTableEntry{};
  for (u32 k : {2u, 3u, 7u}) set_entry(k, 96, 64, 8, 100 + k);
  std::vector<u32> played;
  MusicPosition = 2;
  for (int i = 0; i < 5; ++i) played.push_back(GameFMV_SelectStream(0));
  EXPECT_EQ(played, (std::vector<u32>{102, 103, 107, 102, 103}));
  // From the last entry, or a position past the table, the music starts again at entry 2.
  set_entry(25, 96, 64, 8, 125);
  MusicPosition = 25;
  EXPECT_EQ(GameFMV_SelectStream(1), 125u);
  EXPECT_EQ(MusicPosition, 2u);
  MusicPosition = 200;
  EXPECT_EQ(GameFMV_SelectStream(1), 102u);
  EXPECT_EQ(MusicPosition, 3u);
}

TEST_F(Selection, StartUpLooksTheFilesUpInTheTablesOrder) {
  // The synthetic table: the logo and two songs to look up; nothing else.
  use_data_files({{"LOGO.STR", std::string(2352 * 4, '\0')}});  // the songs are not in the Data folder
  GameFMV_FindFiles();
  EXPECT_NE(MovieTable[0].lba, 0u);
  EXPECT_EQ(MovieTable[2].lba, 0u);
  EXPECT_EQ(MovieTable[3].lba, 0u);
  EXPECT_EQ(MovieTable[1].lba, 0u);
  // An entry the order table does not name, or whose LBA is 0, is left as it is.
  MovieTable[5].lba = 1;
  MovieTable[5].name = 0;
  for (u8& k : MovieLookupOrder) k = 5;
  MovieLookupOrder[1] = 200;  // past the table: skipped
  GameFMV_FindFiles();
  EXPECT_EQ(MovieTable[5].lba, 0u) << "no file name: not on the disc";
}

}  // namespace
