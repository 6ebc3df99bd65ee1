/*
 * Turns the game's movie table in PS1 RAM into a compact list of disc names, base names and song
 * flags, which start-up passes to extraction and the playlist hook.
 */
#include "media/data/movie_list.h"

#include <cstring>

#include "media/data/data_folder.h"
#include "runtime/log/log.h"
#include "runtime/startup/exe_tables.h"

ZEPT_HOOK_DEFINE(data_write_playlist, write_playlist);

// A name in PS1 RAM, taken only when it ends inside the RAM.
static bool read_ps1_name(u32 address, char* out, int size) {
  if (address < PSX_KSEG0 || address >= psx_ram_end) return false;
  const char* text = psx_ptr<const char>(address);
  u32 room = psx_ram_end - address;
  int n = 0;
  while (static_cast<u32>(n) < room && text[n] && n < size - 1) ++n;
  // Stopping at the end of RAM or at a full buffer rejects the name instead of cutting it short:
  // 64 bytes take at most 63 characters.
  if (static_cast<u32>(n) >= room || text[n]) return false;
  std::memcpy(out, text, n);
  out[n] = 0;
  return true;
}

DataMovieList movie_list_build() {
  DataMovieList list;
  for (u32 i = 0; i < MOVIE_TABLE_ENTRIES; ++i) {
    const MovieTableEntry& e = MovieTable[i];
    if (e.name == 0) continue;
    // The count grows only after a readable name, so the next record reuses a rejected one's slot.
    DataMovie& m = list.movies[list.count];
    if (!read_ps1_name(e.name, m.disc_name, sizeof m.disc_name)) {
      log_line("note: movie %u has no readable name at %08x", i, e.name);
      continue;
    }
    base_name(m.disc_name, m.name, sizeof m.name);
    m.song = e.width == 96;
    ++list.count;
  }
  return list;
}

namespace {
void walk_movies(ExeTableWalk& walk) {
  // The name pointer is at offset 0, so each record's address is also its pointer's.
  for (u32 i = 0; i < MOVIE_TABLE_ENTRIES; ++i) walk.text(MovieTable_addr + i * sizeof(MovieTableEntry));
}
}  // namespace
EXE_TABLE_CHECK("movie table", walk_movies);
