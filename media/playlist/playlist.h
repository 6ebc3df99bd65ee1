// The music playlist: Music/Playlist.m3u in the Data folder lists songs (raw-sector STR files
// or .sfd films, any the user chose) that replace the game's music tracks in turn. Each song is
// mounted at virtual CD positions and posed as one of the game's song entries. Written with
// the disc's own songs at start-up when missing. Main thread only.
#pragma once

#include "media/data/movie_list.h"
#include "runtime/core/types.h"

inline constexpr int PLAYLIST_MAX_SONGS = 256;
inline constexpr int PLAYLIST_LINE_MAX = 259;
inline constexpr u32 PLAYLIST_MAX_BYTES = 1u << 20;  // read no further: 256 songs take a small part of it
inline constexpr u32 PLAYLIST_END_SCAN = 1023;       // sectors searched back for the last video frame
inline constexpr u32 PLAYLIST_BYTES_PER_SECOND = 352800;  // raw sectors at 150 a second
inline constexpr u32 PLAYLIST_SFD_END_FRAME = 2147483647;

struct PlaylistState {
  char* songs[PLAYLIST_MAX_SONGS];  // owned copies
  int count;
  bool read;
  int cursor;  // the next song to try
};
extern PlaylistState playlist;

// Reads the playlist once (at the first music request).
void playlist_read();
// Mounts the next song that can be opened and writes the stream request words; false when
// there is none.
bool playlist_next_song();
// A film's audio has ended: a running song (not a full-screen movie) is over.
void playlist_song_finished();
// Writes Music/Playlist.m3u of the disc's songs when there is none (filled into the Data
// folder's data_write_playlist hook).
void write_playlist(const DataMovieList* movies);
// For tests: forgets the songs, so the next selection reads the file again.
void playlist_forget();

// Bound over the game's stream selection: n >= 0 asks for the next song, n < 0 selects
// movie-table entry -n - 1. Returns the selected LBA (0 while a stream plays).
u32 GameFMV_SelectPlaylistStream(s32 n);
