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
  bool mono = false;          // the XA audio's channels and rate
  int audio_rate = 37800;
  int table_frames = 0;       // the table's last frame when not `frames`
  u32 ring_sectors = 32;      // the table's ring of stream sectors
};

// Entries 12 and 13 (movies -13 and -14) are the second and third skaters' films of the
// cinematics menu (the first skater's film, also the closing film of a career of golds, is left
// out): the first of version-2 frames at the finest quantiser (many coefficients escaped), shown
// in 24-bit pixels; the second with a frame whose bit stream breaks off and a frame whose header
// claims more codes than the movie's buffers hold. Entries 16 to 19 (movies -17 to -20) are the
// sixth to ninth skaters' films of the second cinematics page: a film of thirty frames, left as
// it plays; a film of eight frames whose table entry says twenty, with mono audio at the lower
// rate, which ends when its stream runs dry; a film of the whole 320 x 240 screen in 24-bit
// pixels; and a film whose table asks for a ring of stream sectors larger than the heap. Entry 10
// (movie -11, the bails' film, also the closing film of every competition) is left out.
inline constexpr SyntheticMovie kSyntheticMovies[] = {
    {0, "\\MOVIES\\LOGO.STR;1", "MOVIES/LOGO.STR", false, 320, 240, 8},
    {2, "\\MUSIC\\SONG1.STR;1", "MUSIC/SONG1.STR", true, 96, 64, 40},
    {3, "\\MUSIC\\SONG2.STR;1", "MUSIC/SONG2.STR", true, 96, 64, 40},
    {12, "\\MOVIES\\EZZO.STR;1", "MOVIES/EZZO.STR", false, 160, 96, 10, 2, 1, true},
    {13, "\\MOVIES\\HALVO.STR;1", "MOVIES/HALVO.STR", false, 160, 96, 10, 3, 4, false, 3, 6},
    {16, "\\MOVIES\\SORVIK.STR;1", "MOVIES/SORVIK.STR", false, 128, 80, 30},
    {17, "\\MOVIES\\POLWYN.STR;1", "MOVIES/POLWYN.STR", false, 112, 64, 8, 3, 4, false, -1, -1, true, 18900, 20},
    {18, "\\MOVIES\\IVIK.STR;1", "MOVIES/IVIK.STR", false, 320, 240, 6, 3, 4, true},
    {19, "\\MOVIES\\ULVO.STR;1", "MOVIES/ULVO.STR", false, 64, 48, 2, 3, 4, false, -1, -1, false, 37800, 0, 1024},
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
  o.stereo = !m.mono;
  o.audio_rate = m.audio_rate;
  return o;
}
