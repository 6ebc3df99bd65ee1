// Music/Playlist.m3u of the Data folder: its lines, and the songs they name, tried in turn
// (names that leave the Music folder, folders, long lines).
#include <cstring>
#include <string>

#include "media/cd/cd_drive.h"
#include "media/playlist/playlist.h"
#include "media/playlist/stream_words.h"
#include "runtime/host/host.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr u32 kNames = 0x80190000;
void movie_table() {
  std::memset(&MovieTable, 0, sizeof MovieTable);
  std::strcpy(psx_ptr<char>(kNames), "\\MUSIC\\SONG1.STR;1");
  MovieTable[0] = {kNames, 96, 64, 100, 0x4000, 32, 0, 1, 100};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static bool once = (movie_table(), true);
  (void)once;
  std::string music = fuzz_data_folder() + "/Music";
  make_directories(music.c_str());
  std::FILE* f = std::fopen((music + "/Playlist.m3u").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  StreamPlaying = 0;
  fuzz_run([] {
    playlist_read();
    for (int i = 0; i < 4; ++i) playlist_next_song();
  });
  playlist_forget();
  cd_mounts_reset();
  fuzz_check_nothing_written_outside();
  return 0;
}
