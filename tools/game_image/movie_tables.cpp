// The synthetic game's movies and songs: the movie table with their entries, and their files,
// STR streams made by tools/str_encode (video frames of plain moving pictures with two tones of
// XA audio), stored on the disc as raw sectors. Entry 0 (movie -1) is the first logo movie;
// entries 2 and 3 are the level music's songs (the music starts at entry 2); entries 12, 13 and
// 16 to 19 are films of the cinematics menus.
#include <cstring>

#include "game/engine/movie/movie.h"
#include "media/data/movie_list.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/movie_tables.h"
#include "tools/str_encode/str_movie.h"

namespace {

void set_entry(const SyntheticMovie& m) {
  MovieTableEntry& e = MovieTable[m.entry];
  e = {};
  e.name = synthetic_string(m.disc_name);
  e.width = static_cast<u16>(m.song ? 96 : m.width);
  e.height = static_cast<u16>(m.height);
  e.end_frame = static_cast<u32>(m.table_frames ? m.table_frames : m.frames);
  e.vlc_buffer_size = 0x8000;
  e.ring_sectors = m.ring_sectors;
  e.rgb24 = m.rgb24 ? 1 : 0;
  e.lba = 1;  // looked up on the disc
  e.volume = 128;
}

void seed_movie() {
  std::memset(MovieTable, 0, sizeof(MovieTableEntry) * MOVIE_TABLE_ENTRIES);
  for (const SyntheticMovie& m : kSyntheticMovies) set_entry(m);
  for (u32 i = 0; i < sizeof MovieLookupOrder; ++i) MovieLookupOrder[i] = static_cast<u8>(i);
  MusicPosition = MOVIE_FIRST_SONG;
  FmvPlaceCountdown = MOVIE_PLACEMENT_INTERVAL;
}
GAME_IMAGE_SEED("movie", seed_movie);

std::string movie_file(const SyntheticMovie& m) {
  const std::vector<uint8_t> bytes = str_write_movie(synthetic_movie_options(m));
  return std::string(bytes.begin(), bytes.end());
}

const bool movies_registered = [] {
  for (const SyntheticMovie& m : kSyntheticMovies)
    GameFileRegistrar(m.file_name, [&m] { return movie_file(m); });
  return true;
}();

}  // namespace
