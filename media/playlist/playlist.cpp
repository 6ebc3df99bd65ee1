#include "media/playlist/playlist.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/part_file.h"
#include "media/film/sfd_reader.h"
#include "media/playlist/stream_words.h"
#include "media/stream/stream_ring.h"
#include "runtime/bind/psx_call.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

PlaylistState playlist;

namespace {

constexpr const char* kPlaylistName = "Music/Playlist.m3u";
constexpr u16 kSongWidth = 96;
PSX_FN_ABOVE(0x80023168, GameFMV_SelectStream, u32(s32));  // the game's own stream selection

// Display titles of the disc's songs by file name; a song without a row is listed under its
// file name.
struct SongTitle {
  const char* file;
  const char* title;
};
constexpr SongTitle kTitles[] = {{nullptr, nullptr}};

const char* title_of(const char* name) {
  for (const SongTitle& t : kTitles)
    if (t.file && name_equal(t.file, name)) return t.title;
  return name;
}

bool playlist_path(char* path, int size) { return data_path(path, size, kPlaylistName); }

// A song that contains ':' or begins with '\' or '/' is a full path; any other lies in the
// Music folder of the Data folder.
bool is_full_path(const char* song) { return std::strchr(song, ':') || song[0] == '\\' || song[0] == '/'; }
bool resolve_song(const char* song, char* path, int size) {
  if (is_full_path(song)) {
    const int n = std::snprintf(path, size, "%s", song);
    if (n < 0 || n >= size) return false;
    path_fix_separators(path);
    return true;
  }
  char relative[HOST_PATH_MAX + 8];
  const int n = std::snprintf(relative, sizeof relative, "Music/%s", song);
  return n > 0 && n < static_cast<int>(sizeof relative) && data_path(path, size, relative);
}

bool is_sfd(const char* name) {
  const std::size_t n = std::strlen(name);
  return n > 4 && name_ends_with(name, ".sfd");
}

// The part of a movie-table name that a song's name is compared with: the file name without
// its folders (the table names them: \MUSIC\SONG1.STR;1), cut at ';' and, for a film, at its
// last '.'.
int table_name(u32 address, bool film, char* out, int size) {
  const char* name = psx_ptr<const char>(address);
  for (const char* p = name; *p && *p != ';' && p - name < 255; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  int n = 0;
  while (name[n] && name[n] != ';' && n < size - 1) {
    out[n] = name[n];
    ++n;
  }
  out[n] = 0;
  if (film) {
    char* dot = std::strrchr(out, '.');
    if (dot) {
      *dot = 0;
      n = static_cast<int>(dot - out);
    }
  }
  return n;
}

// The frame number of the file's last STR video sector among its last 1023, 0 when none.
u32 last_video_frame(u32 first_lba, u32 sectors) {
  u8 sector[CD_SECTOR_SIZE];
  for (u32 i = 0; i < PLAYLIST_END_SCAN && i < sectors; ++i) {
    const u32 lba = first_lba + sectors - 1 - i;
    if (!cd_read_raw_sector(lba, sector) || (sector[18] & 4)) continue;
    u16 magic;
    std::memcpy(&magic, sector + STR_HEADER_OFFSET, 2);
    if (magic != STR_VIDEO_MAGIC) continue;
    u32 frame;
    std::memcpy(&frame, sector + STR_HEADER_OFFSET + 8, 4);
    return frame;
  }
  return 0;
}

// Reads one line of the file into `line`; false at the end, or once `*left` bytes have been
// read. A line too long for a song is reported through *too_long and given back empty.
bool read_line(std::FILE* f, char* line, bool* too_long, u32* left) {
  int n = 0, c;
  bool any = false;
  *too_long = false;
  while (*left > 0 && (c = std::fgetc(f)) != EOF) {
    --*left;
    any = true;
    if (c == '\n') break;
    if (n < PLAYLIST_LINE_MAX) line[n++] = static_cast<char>(c);
    else *too_long = true;
  }
  line[*too_long ? 0 : n] = 0;
  return any;
}

// The song of a line, or null for a line that holds none.
char* song_of(char* line) {
  if (static_cast<u8>(line[0]) == 0xEF && static_cast<u8>(line[1]) == 0xBB && static_cast<u8>(line[2]) == 0xBF)
    line += 3;
  while (*line == ' ' || *line == '\t') ++line;
  std::size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
  line[n] = 0;
  return n == 0 || line[0] == '#' ? nullptr : line;
}

}  // namespace

void playlist_forget() {
  for (int i = 0; i < playlist.count; ++i) std::free(playlist.songs[i]);
  playlist = {};
}

void playlist_read() {
  playlist_forget();
  playlist.read = true;
  char path[HOST_PATH_MAX];
  std::FILE* f = playlist_path(path, sizeof path) ? file_open_read(path) : nullptr;
  if (!f) {
    log_line("no %s: songs play in the original order", playlist_path(path, sizeof path) ? path : kPlaylistName);
    return;
  }
  if (data_path_leads_outside(path)) {
    // A link to a file elsewhere: the game reads nothing outside the Data folder through a name
    // of its own, and writes nothing there either (the default playlist is not written over it).
    std::fclose(f);
    log_line("playlist: %s leads out of the Data folder; it is not read, and songs play in the original order. "
             "Remove the link (not what it leads to), and the next start writes the default playlist in its place.",
             path);
    return;
  }
  char line[PLAYLIST_LINE_MAX + 1];
  bool too_long;
  int number = 0, left_out = 0;
  u32 left = PLAYLIST_MAX_BYTES;
  while (read_line(f, line, &too_long, &left)) {
    ++number;
    if (too_long) {
      // No song path is that long: the line is not cut into pieces that would pass for songs.
      log_line("playlist: line %d is longer than %d characters, skipped", number, PLAYLIST_LINE_MAX);
      continue;
    }
    const char* song = song_of(line);
    if (!song) continue;
    if (playlist.count >= PLAYLIST_MAX_SONGS) {
      ++left_out;
      continue;
    }
    const std::size_t n = std::strlen(song);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) break;
    std::memcpy(copy, song, n + 1);
    playlist.songs[playlist.count++] = copy;
  }
  if (left == 0 && std::fgetc(f) != EOF)
    log_line("playlist: %s is longer than %u bytes; what follows them is not read", path, PLAYLIST_MAX_BYTES);
  std::fclose(f);
  log_line("playlist %s: %d songs", path, playlist.count);
  if (left_out) log_line("playlist: %d songs after the first %d are left out", left_out, PLAYLIST_MAX_SONGS);
}

bool playlist_next_song() {
  if (playlist.count == 0) return false;
  const char* song = nullptr;
  u32 first_lba = 0, sectors = 0;
  for (int tries = 0; tries < playlist.count && !song; ++tries) {
    const char* candidate = playlist.songs[playlist.cursor];
    playlist.cursor = (playlist.cursor + 1) % playlist.count;
    char path[HOST_PATH_MAX], shown[PLAYLIST_LINE_MAX + 1];
    printable_name(candidate, shown, sizeof shown);
    // A song is only ever opened for reading, as a file to play. One named in the Music folder
    // is read there: a name that leads out of the Data folder (through "..", or a link) is not
    // followed, as no other name of the Data folder is; a song elsewhere is named by its path.
    bool outside = false;
    if (resolve_song(candidate, path, sizeof path) && file_is_regular(path) &&
        !(outside = !is_full_path(candidate) && data_path_leads_outside(path)) &&
        cd_mount_song(path, &first_lba, &sectors) && sectors > 0) {
      song = candidate;
    } else if (outside) {
      log_line("playlist: %s leads out of the Data folder, skipped (a song elsewhere is named by its full path)", shown);
    } else {
      log_line("playlist: cannot open %s, skipped", shown);
    }
  }
  if (!song) return false;

  const char* base = song;
  for (const char* p = song; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  const bool film = is_sfd(base);
  const int base_length = static_cast<int>(std::strlen(base)) - (film ? 4 : 0);

  int entry = -1;
  u32 end_frame = 0, volume = 128;
  for (u32 i = 0; i < MOVIE_TABLE_ENTRIES; ++i) {
    const MovieTableEntry& e = MovieTable[i];
    if (e.name == 0) continue;
    char name[64];
    const int n = table_name(e.name, film, name, sizeof name);
    if (n != base_length) continue;
    bool same = true;
    for (int k = 0; k < n && same; ++k) same = std::tolower(static_cast<u8>(name[k])) == std::tolower(static_cast<u8>(base[k]));
    if (!same) continue;
    if (e.width == kSongWidth) {
      entry = static_cast<int>(i);
      end_frame = e.end_frame & 0xffff;
      volume = e.volume;
    }
    break;  // the first match decides, song or not
  }
  if (entry < 0) {
    for (u32 i = 0; i < MOVIE_TABLE_ENTRIES && entry < 0; ++i)
      if (MovieTable[i].name != 0 && MovieTable[i].width == kSongWidth) entry = static_cast<int>(i);
    if (entry < 0) return false;
    volume = 128;
    end_frame = film ? PLAYLIST_SFD_END_FRAME : last_video_frame(first_lba, sectors);
  }
  const MovieTableEntry& e = MovieTable[entry];
  StreamEntry = static_cast<u8>(entry);
  StreamVolume = volume;
  StreamWidth = static_cast<s16>(e.width);
  StreamHeight = static_cast<s16>(e.height);
  StreamVlcBytes = e.vlc_buffer_size;
  StreamRingSectors = e.ring_sectors;
  StreamRgb24 = static_cast<u8>(e.rgb24);
  StreamEndFrame = end_frame;
  StreamLba = first_lba;
  trace_line("playlist: %s (lba %u, end frame %d)", song, first_lba, static_cast<int>(end_frame));
  return true;
}

void playlist_song_finished() {
  if (StreamPlaying && !StreamFullScreen) StreamFinished = 1;
}

u32 GameFMV_SelectPlaylistStream(s32 n) {
  if (StreamPlaying) return 0;
  if (!playlist.read) playlist_read();
  if (n >= 0 && playlist_next_song()) return StreamLba;
  return c_implementation(above::GameFMV_SelectStream)(n);
}
PSX_OVERRIDE(0x80023168, "GameFMV_SelectStream", GameFMV_SelectPlaylistStream);

void write_playlist(const DataMovieList* movies) {
  char path[HOST_PATH_MAX];
  // The game plays without it (its own order): a Data folder that cannot take it is no reason
  // to stop.
  static const char* const without = "the default playlist is not written; songs play in the original order";
  if (!playlist_path(path, sizeof path)) {
    log_line("the Data folder's path is too long for %s: %s", kPlaylistName, without);
    return;
  }
  if (file_exists(path)) return;
  char folder[HOST_PATH_MAX];
  std::string failure;
  if (!data_path(folder, sizeof folder, "Music")) failure = "the Data folder's path is too long for its Music folder";
  else make_data_folder(folder, &failure);
  if (!failure.empty()) {
    log_line("%s; %s", failure.c_str(), without);
    return;
  }
  PartFile out(path, PartFailure::Report);
  out.print("#EXTM3U\n");
  for (int i = 0; i < movies->count; ++i) {
    const DataMovie& m = movies->movies[i];
    if (!m.song) continue;
    char file[96];
    char song_path[HOST_PATH_MAX + 8];
    u32 seconds = 0;
    if (data_is_dreamcast()) {
      film_name(m.name, file);  // the song's name, not the table's path
      char relative[128];
      std::snprintf(relative, sizeof relative, "Music/%s", file);
      if (data_path(song_path, sizeof song_path, relative)) seconds = sfd_duration(song_path);
    } else {
      std::snprintf(file, sizeof file, "%s", m.name);
      char relative[128];
      std::snprintf(relative, sizeof relative, "Music/%s", file);
      if (data_path(song_path, sizeof song_path, relative) && file_exists(song_path))
        seconds = static_cast<u32>(file_size(song_path) / PLAYLIST_BYTES_PER_SECOND);
    }
    char entry[400];
    std::snprintf(entry, sizeof entry, "#EXTINF:%d,%s\n%s\n", static_cast<int>(seconds), title_of(m.name), file);
    out.print(entry);
  }
  if (out.commit()) log_line("wrote %s", path);
  else log_line("%s", without);
}
