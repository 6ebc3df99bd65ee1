// The synthetic game's movies and songs (tools/game_image/movie_tables.cpp), for the tests that
// read them back.
#pragma once

#include "runtime/core/types.h"

struct SyntheticMovie {
  u32 entry;              // in the movie table: movie number -(entry + 1)
  const char* disc_name;  // as the table names it
  const char* file_name;  // on the disc
  bool song;
  int width, height, frames;  // of the encoded pictures
};

inline constexpr SyntheticMovie kSyntheticMovies[] = {
    {0, "\\MOVIES\\LOGO.STR;1", "MOVIES/LOGO.STR", false, 320, 240, 8},
    {2, "\\MUSIC\\SONG1.STR;1", "MUSIC/SONG1.STR", true, 96, 64, 40},
    {3, "\\MUSIC\\SONG2.STR;1", "MUSIC/SONG2.STR", true, 96, 64, 40},
};
