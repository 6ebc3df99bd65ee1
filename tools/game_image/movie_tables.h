// The synthetic game's movies and songs (tools/game_image/movie_tables.cpp), for the tests that
// read them back.
#pragma once

#include "runtime/core/types.h"
#include "tools/str_encode/str_movie.h"

struct SyntheticMovie {
  u32 entry;              // in the movie table: movie number -(entry + 1)
  const char* disc_name;  // as the table names it
  const char* file_name;  // on the disc
  bool song;
  int width, height, frames;  // of the encoded pictures
  int version = 3;            // of the frames' bit streams
  int q = 4;
  bool rgb24 = false;         // decoded as 24-bit pixels
  int broken_frame = -1;      // StrMovieOptions' damage
  int oversized_frame = -1;
};

// Entries 12 and 13 (movies -13 and -14) are the second and third skaters' films of the
// cinematics menu (the first skater's film, also the closing film of a career of golds, is left
// out): the first of version-2 frames at the finest quantiser (many coefficients escaped), shown
// in 24-bit pixels; the second with a frame whose bit stream breaks off and a frame whose header
// claims more codes than the movie's buffers hold.
inline constexpr SyntheticMovie kSyntheticMovies[] = {
    {0, "\\MOVIES\\LOGO.STR;1", "MOVIES/LOGO.STR", false, 320, 240, 8},
    {2, "\\MUSIC\\SONG1.STR;1", "MUSIC/SONG1.STR", true, 96, 64, 40},
    {3, "\\MUSIC\\SONG2.STR;1", "MUSIC/SONG2.STR", true, 96, 64, 40},
    {12, "\\MOVIES\\EZZO.STR;1", "MOVIES/EZZO.STR", false, 160, 96, 10, 2, 1, true},
    {13, "\\MOVIES\\HALVO.STR;1", "MOVIES/HALVO.STR", false, 160, 96, 10, 3, 4, false, 3, 6},
};

inline StrMovieOptions synthetic_movie_options(const SyntheticMovie& m) {
  StrMovieOptions o;
  o.width = m.width;
  o.height = m.height;
  o.frames = m.frames;
  o.version = m.version;
  o.q = m.q;
  o.broken_frame = m.broken_frame;
  o.oversized_frame = m.oversized_frame;
  return o;
}
