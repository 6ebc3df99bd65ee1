// Choosing a stream: a movie by number or the next song at the music position, copied into the
// request words; and the files' places on the disc, looked up at start-up.
#include "game/engine/movie/movie.h"
#include "media/cd/cd_library.h"
#include "runtime/log/log.h"

u32 GameFMV_SelectStream(s32 n) {
  if (StreamPlaying) return 0;
  u32 k;
  if (n < 0) {
    if (n < -static_cast<s32>(MOVIE_TABLE_ENTRIES)) return 0;  // past the table
    k = static_cast<u32>(-n - 1);
  } else {
    k = MusicPosition < MOVIE_TABLE_ENTRIES ? MusicPosition : MOVIE_FIRST_SONG;
    u32 next = MOVIE_FIRST_SONG;
    for (u32 j = k + 1; j < MOVIE_TABLE_ENTRIES; ++j)
      if (MovieTable[j].width == MOVIE_SONG_WIDTH) {
        next = j;
        break;
      }
    MusicPosition = next;
  }
  const MovieTableEntry& e = MovieTable[k];
  StreamEntry = static_cast<u8>(k);
  StreamWidth = static_cast<s16>(e.width);
  StreamHeight = static_cast<s16>(e.height);
  StreamEndFrame = e.end_frame & 0xFFFF;
  StreamVlcBytes = e.vlc_buffer_size;
  StreamRingSectors = e.ring_sectors;
  StreamRgb24 = static_cast<u8>(e.rgb24);
  StreamVolume = e.volume;
  StreamLba = e.lba;
  return e.lba;
}
PSX_C(0x80023168, "GameFMV_SelectStream", GameFMV_SelectStream);

void GameFMV_FindFiles() {
  for (u32 i = 0; i < MOVIE_TABLE_ENTRIES; ++i) {
    const u32 index = MovieLookupOrder[i];
    if (index >= MOVIE_TABLE_ENTRIES) continue;
    MovieTableEntry& e = MovieTable[index];
    if (e.lba == 0) continue;
    CdFileEntry file{};
    if (e.name != 0 && at::CdSearchFile(&file, psx_ptr<const char>(e.name)))
      e.lba = static_cast<u32>(at::CdPosToInt(&file.position));
    else
      e.lba = 0;
  }
}
PSX_C(0x80022b4c, "GameFMV_FindFiles", GameFMV_FindFiles);
