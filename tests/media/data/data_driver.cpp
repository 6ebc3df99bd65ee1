// One program start as far as the Data folder goes, in a process of its own (the disc image
// stays open for a process's life): sets up the game's movie table and skater roster in PS1
// memory from the arguments, runs start-up's data step (and the game's own first step over the
// roster) and prints what the game would see.
//   data_driver [--movie DISCNAME WIDTH]... [--roster MODEL FRONTEND]... [--image]
//               [--lookup NAME]... [--search NAME]... [--play COUNT]
// --play asks the game's stream selection for the next song COUNT times, as the game does when
// a song ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "media/cd/cd_drive.h"
#include "media/cd/cd_library.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/extract.h"
#include "media/data/movie_list.h"
#include "media/playlist/playlist.h"
#include "media/playlist/stream_words.h"
#include "runtime/memory/psx_memory.h"

namespace {
constexpr u32 kStrings = 0x80180000;
constexpr u32 kRoster = 0x800a44fc;
u32 next_string = kStrings;

u32 put_string(const char* s) {
  u32 at = next_string;
  std::strcpy(psx_ptr<char>(at), s);
  next_string += static_cast<u32>(std::strlen(s) + 4) & ~3u;
  return at;
}
}  // namespace

int main(int argc, char** argv) {
  if (!psx_memory_map().kseg0) return 99;
  std::memset(psx_ptr(kStrings), 0, 0x10000);
  std::memset(&MovieTable, 0, sizeof MovieTable);
  std::memset(psx_ptr(kRoster), 0, 11 * 340);
  int movies = 0, skaters = 0;
  bool image = false;
  int plays = 0;
  std::vector<std::string> lookups, searches;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--movie" && i + 2 < argc) {
      MovieTable[movies].name = put_string(argv[i + 1]);
      MovieTable[movies++].width = static_cast<u16>(std::atoi(argv[i + 2]));
      i += 2;
    } else if (a == "--roster" && i + 2 < argc) {
      u32* record = psx_ptr<u32>(kRoster + 340 * skaters++);
      record[0] = put_string(argv[i + 1]);
      record[2] = put_string(argv[i + 2]);
      i += 2;
    } else if (a == "--image") {
      image = true;
    } else if (a == "--lookup" && i + 1 < argc) {
      lookups.push_back(argv[++i]);
    } else if (a == "--search" && i + 1 < argc) {
      searches.push_back(argv[++i]);
    } else if (a == "--play" && i + 1 < argc) {
      plays = std::atoi(argv[++i]);
    }
  }
  if (image) std::printf("image from data: %s\n", data_load_game_image() ? "yes" : "no");
  prepare_game_data();
  roster_use_game_models_for_missing_frontend_models();  // what the game's main does first
  std::printf("dreamcast %d ram_end %08x files %d\n", data_is_dreamcast() ? 1 : 0, psx_ram_end,
              static_cast<int>(data_index().size()));
  for (const std::string& name : lookups) {
    char path[260];
    std::printf("lookup %s -> %s\n", name.c_str(), data_lookup(name.c_str(), path, sizeof path) ? path : "none");
  }
  for (const std::string& name : searches) {
    auto* entry = psx_ptr<CdFileEntry>(0x80190000);
    if (CdSearchFile(entry, name.c_str()))
      std::printf("search %s -> lba %u size %u\n", name.c_str(), CdPosToInt(&entry->position), entry->size);
  }
  for (int k = 0; k < skaters; ++k)
    std::printf("roster %d: %s\n", k, psx_ptr<const char>(psx_ptr<u32>(kRoster + 340 * k)[2]));
  for (int k = 0; k < plays; ++k) {
    const u32 lba = GameFMV_SelectPlaylistStream(0);
    std::printf("song %d: lba %u entry %u end frame %u -> %s\n", k, lba, StreamEntry, StreamEndFrame,
                lba ? cd_mount_name(lba) : "none");
  }
  std::fflush(stdout);
  return 0;
}
