// Mounts: host files at virtual CD positions, above the PS1 image's last sector. Data files
// (found by CdSearchFile) keep their ranges for the process's life and fill the positions from
// the bottom; the playlist's song has one mount of its own at the top of the positions, which
// the next song takes over, so that any number of songs of any size can play in turn.
#include <cstdio>
#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/data/data_folder.h"
#include "media/film/sfd_reader.h"
#include "runtime/log/log.h"

static CdMount mounts[CD_MOUNTS_MAX];
static u32 mount_count = 0;
static u32 next_free_lba = 0;
static CdMount song;  // file null: no song mounted
static bool full_reported = false;

u32 cd_mount_count() { return mount_count; }
CdMount* cd_mount(u32 index) { return index < mount_count ? &mounts[index] : nullptr; }
u32 cd_next_mount_lba() { return next_free_lba; }
CdMount* cd_song_mount() { return song.file ? &song : nullptr; }

static void close_mount(CdMount& m) {
  if (cd_film_clock_state.film == &m) cd_film_clock_state = CdFilmClock{};
  if (m.film_reader) sfd_close(m.film_reader);
  if (m.file) std::fclose(m.file);
  std::memset(&m, 0, sizeof m);
}

void cd_mounts_reset() {
  for (u32 i = 0; i < mount_count; ++i) close_mount(mounts[i]);
  close_mount(song);
  mount_count = 0;
  next_free_lba = 0;
  full_reported = false;
  cd_film_clock_state = CdFilmClock{};
}

// The PS1 image's sectors, also when it has not been opened yet, so that a mount never hides a
// sector of the disc.
static u32 image_sectors_for_mounts() {
  if (cd_disc_image_open()) return cd_disc_image_sectors();
  char path[HOST_PATH_MAX];
  if (!cd_find_disc_image(path, sizeof path)) return 0;
  u64 sectors = file_size(path) / CD_SECTOR_SIZE;
  return sectors > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(sectors);
}

// The first position of the data files' mounts.
static u32 first_data_lba() {
  if (next_free_lba) return next_free_lba;
  u32 image = image_sectors_for_mounts();
  return image > CD_MOUNT_FIRST_LBA ? (image / 75 + 1) * 75 : CD_MOUNT_FIRST_LBA;
}

// Opens the file and fills the record's path, file, sector count and film flag; false (file
// closed) when it cannot be opened.
static bool open_mount(CdMount& m, const char* full) {
  std::FILE* file = file_open_read(full);
  if (!file) return false;
  std::memset(&m, 0, sizeof m);
  std::snprintf(m.path, sizeof m.path, "%s", full);
  m.file = file;
  u64 count = file_size(full) / CD_SECTOR_SIZE;
  m.sectors = count > CD_LAST_LBA ? CD_LAST_LBA + 1 : static_cast<u32>(count);
  m.film = std::strlen(full) > 4 && name_ends_with(full, ".sfd");
  return true;
}

bool cd_mount_file(const char* path, u32* first_lba, u32* sectors) {
  char full[HOST_PATH_MAX];
  if (!full_path(path, full, sizeof full)) return false;
  for (u32 i = 0; i < mount_count; ++i)
    if (name_equal(mounts[i].path, full)) {
      *first_lba = mounts[i].first_lba;
      *sectors = mounts[i].sectors;
      return true;
    }
  if (mount_count >= CD_MOUNTS_MAX) {
    if (!full_reported) {
      full_reported = true;
      log_line("cannot mount %s: %u files are mounted already", full, CD_MOUNTS_MAX);
    }
    return false;
  }
  CdMount& m = mounts[mount_count];
  if (!open_mount(m, full)) return false;
  u32 first = first_data_lba();
  // Below the song's positions, when a song is mounted.
  u32 end = song.file ? song.first_lba : CD_LAST_LBA + 1;
  if (first >= end || m.sectors > end - first) {
    log_line("cannot mount %s: no CD positions left", full);
    close_mount(m);
    return false;
  }
  m.first_lba = first;
  ++mount_count;
  next_free_lba = first + (m.sectors / 75 + 1) * 75;
  trace_line("mounted %s at lba %u (%u sectors)", m.path, m.first_lba, m.sectors);
  *first_lba = m.first_lba;
  *sectors = m.sectors;
  return true;
}

bool cd_mount_song(const char* path, u32* first_lba, u32* sectors) {
  char full[HOST_PATH_MAX];
  if (!full_path(path, full, sizeof full)) return false;
  if (song.file && name_equal(song.path, full)) {
    *first_lba = song.first_lba;
    *sectors = song.sectors;
    return true;
  }
  // The next song takes over: the last one's file, film reader and positions are given back.
  if (song.file) {
    if (cd_drive.streaming && cd_drive.lba >= song.first_lba && cd_drive.lba - song.first_lba <= song.sectors)
      cd_stream_stop();
    trace_line("unmounted %s", song.path);
    close_mount(song);
  }
  CdMount m;
  if (!open_mount(m, full)) return false;
  // At the top, on a whole second, with a free second after it as every mount has.
  u32 span = (m.sectors / 75 + 1) * 75;
  u32 floor = mount_count ? next_free_lba : first_data_lba();
  if (span > CD_LAST_LBA + 1 - floor) {
    log_line("cannot mount %s: no CD positions left", full);
    close_mount(m);
    return false;
  }
  m.first_lba = (CD_LAST_LBA + 1 - span) / 75 * 75;
  song = m;
  trace_line("mounted %s at lba %u (%u sectors)", song.path, song.first_lba, song.sectors);
  *first_lba = song.first_lba;
  *sectors = song.sectors;
  return true;
}

CdMount* cd_mount_at(u32 lba) {
  for (u32 i = 0; i < mount_count; ++i)
    if (lba >= mounts[i].first_lba && lba - mounts[i].first_lba < mounts[i].sectors) return &mounts[i];
  if (song.file && lba >= song.first_lba && lba - song.first_lba < song.sectors) return &song;
  return nullptr;
}

const char* cd_mount_name(u32 lba) {
  CdMount* m = cd_mount_at(lba);
  return m ? m->path : nullptr;
}

// Whether the LBA lies among the mounts' positions (those of a file, the free second after each
// and the song's), which lie past every sector of the PS1 image.
static bool in_mount_positions(u32 lba) {
  if (mount_count) return lba >= mounts[0].first_lba;
  return song.file && lba >= song.first_lba;
}

bool cd_read_raw_sector(u32 lba, u8* sector) {
  if (CdMount* m = cd_mount_at(lba)) {
    if (m->film) return false;  // films are read by their film reader
    return file_seek(m->file, static_cast<u64>(lba - m->first_lba) * CD_SECTOR_SIZE) &&
           std::fread(sector, 1, CD_SECTOR_SIZE, m->file) == CD_SECTOR_SIZE;
  }
  // A stream that runs on past a file's last sector meets the file's end, never the disc: with
  // a complete Data folder there is no image to read, and with one these positions are not its.
  if (in_mount_positions(lba)) return false;
  return cd_read_image_sectors(lba, 1, sector);
}
