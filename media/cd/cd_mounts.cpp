// Mounts: host files at virtual CD positions, above the PS1 image's last sector.
#include <cstdio>
#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/data/data_folder.h"
#include "runtime/log/log.h"

static CdMount mounts[CD_MOUNTS_MAX];
static u32 mount_count = 0;
static u32 next_free_lba = 0;

u32 cd_mount_count() { return mount_count; }
CdMount* cd_mount(u32 index) { return index < mount_count ? &mounts[index] : nullptr; }
u32 cd_next_mount_lba() { return next_free_lba; }

void cd_mounts_reset() {
  for (u32 i = 0; i < mount_count; ++i)
    if (mounts[i].file) std::fclose(mounts[i].file);
  mount_count = 0;
  next_free_lba = 0;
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

bool cd_mount_file(const char* path, u32* first_lba, u32* sectors) {
  char full[HOST_PATH_MAX];
  if (!full_path(path, full, sizeof full)) return false;
  for (u32 i = 0; i < mount_count; ++i)
    if (name_equal(mounts[i].path, full)) {
      *first_lba = mounts[i].first_lba;
      *sectors = mounts[i].sectors;
      return true;
    }
  if (mount_count >= CD_MOUNTS_MAX) return false;
  std::FILE* file = file_open_read(full);
  if (!file) return false;
  u64 size = file_size(full);

  u32 first = next_free_lba;
  if (first == 0) {
    u32 image = image_sectors_for_mounts();
    first = image > CD_MOUNT_FIRST_LBA ? (image / 75 + 1) * 75 : CD_MOUNT_FIRST_LBA;
  }
  u64 count = size / CD_SECTOR_SIZE;
  if (first + count > CD_LAST_LBA + 1) {
    log_line("cannot mount %s: no CD positions left", full);
    std::fclose(file);
    return false;
  }
  CdMount& m = mounts[mount_count++];
  std::memset(&m, 0, sizeof m);
  std::snprintf(m.path, sizeof m.path, "%s", full);
  m.file = file;
  m.first_lba = first;
  m.sectors = static_cast<u32>(count);
  std::size_t n = std::strlen(full);
  m.film = n > 4 && name_ends_with(full, ".sfd");
  next_free_lba = first + (m.sectors / 75 + 1) * 75;
  trace_line("mounted %s at lba %u (%u sectors)", m.path, m.first_lba, m.sectors);
  *first_lba = m.first_lba;
  *sectors = m.sectors;
  return true;
}

CdMount* cd_mount_at(u32 lba) {
  for (u32 i = 0; i < mount_count; ++i)
    if (lba >= mounts[i].first_lba && lba - mounts[i].first_lba < mounts[i].sectors) return &mounts[i];
  return nullptr;
}

const char* cd_mount_name(u32 lba) {
  CdMount* m = cd_mount_at(lba);
  return m ? m->path : nullptr;
}

bool cd_read_raw_sector(u32 lba, u8* sector) {
  if (CdMount* m = cd_mount_at(lba)) {
    if (m->film) return false;  // films are read by their film reader
    return file_seek(m->file, static_cast<u64>(lba - m->first_lba) * CD_SECTOR_SIZE) &&
           std::fread(sector, 1, CD_SECTOR_SIZE, m->file) == CD_SECTOR_SIZE;
  }
  return cd_read_image_sectors(lba, 1, sector);
}
