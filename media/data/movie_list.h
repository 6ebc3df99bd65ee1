// The game's movie table as the Data folder sees it: which movies and songs the disc holds.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// One record of the game's movie table (game data; the movie module reads the same records).
struct MovieTableEntry {
  u32 name;         // PS1 address of the disc file name (\MOVIES\FOO.STR;1), 0 = none
  u16 width;        // 320 for full-screen movies; 96 marks a song
  u16 height;
  u32 end_frame;
  u32 vlc_buffer_size;
  u32 ring_sectors;
  u32 rgb24;
  u32 lba;
  u32 volume;       // 128 = 100%
};
ZEPT_OFFSET(MovieTableEntry, width, 4);
ZEPT_OFFSET(MovieTableEntry, end_frame, 8);
ZEPT_OFFSET(MovieTableEntry, lba, 24);
ZEPT_OFFSET(MovieTableEntry, volume, 28);
ZEPT_SIZE(MovieTableEntry, 32);

inline constexpr u32 MOVIE_TABLE_ENTRIES = 26;
PSX_VAR(MovieTableEntry[MOVIE_TABLE_ENTRIES], MovieTable, 0x800a63e8);

struct DataMovie {
  char name[64];       // base name: FOO.STR
  char disc_name[64];  // as the table gives it: \MOVIES\FOO.STR;1
  bool song;           // width 96
};

struct DataMovieList {
  DataMovie movies[MOVIE_TABLE_ENTRIES];
  int count = 0;
};

// Every record whose name pointer is set, in table order.
DataMovieList movie_list_build();

// The playlist writer of the music module: writes Music\Playlist.m3u of the disc's songs when
// there is none. Called once at start-up, after extraction.
ZEPT_HOOK(void, data_write_playlist, const DataMovieList* movies);
