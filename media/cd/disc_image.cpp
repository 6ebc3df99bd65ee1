/*
 * Keeps one host file open as the disc image and serves it at three levels: raw sectors, sectors
 * checked against their own code and address, and file contents with the sector framing removed.
 * The ISO 9660 lookup walks directories over the same raw read and check, and its extent is what
 * the file read takes. The handle and the sector count are set together on opening and cleared
 * together on closing. A read made before any opening opens the image itself, unless the no-disc
 * flag is set.
 */
#include "media/cd/disc_image.h"
#include "media/cd/sector_check.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/host_startup.h"

namespace {

std::FILE* image;
u32 image_sectors;
// Only keeps reads and the readiness test from opening an image; one that is open already is still
// read.
bool no_disc;

bool ends_with_gdi(const char* path) {
  std::size_t n = std::strlen(path);
  // A shorter path would put `e` before the start of the string.
  if (n <= 3) return false;
  const char* e = path + n - 4;
  return e[0] == '.' && std::tolower(static_cast<unsigned char>(e[1])) == 'g' &&
         std::tolower(static_cast<unsigned char>(e[2])) == 'd' && std::tolower(static_cast<unsigned char>(e[3])) == 'i';
}

// Formats into the caller's buffer; a path that does not fit is no path (never a cut one).
bool format_path(char* out, int size, const char* folder, const char* tail) {
  // The tail is copied because path_fix_separators edits in place and the candidates are
  // constants.
  char relative[HOST_PATH_MAX];
  int n = std::snprintf(relative, sizeof relative, "%s", tail);
  if (n < 0 || n >= static_cast<int>(sizeof relative)) return false;
  path_fix_separators(relative);
  n = std::snprintf(out, size, "%s%c%s", folder, HOST_SEP, relative);
  return n > 0 && n < size;
}

}  // namespace

bool cd_find_disc_image(char* path, int size) {
  // A ZEPT_DISC that is set decides alone: when its path does not fit or is no regular file, the
  // candidates below are not tried.
  if (const char* disc = std::getenv("ZEPT_DISC")) {
    if (ends_with_gdi(disc)) return false;
    int n = std::snprintf(path, size, "%s", disc);
    return n >= 0 && n < size && file_is_regular(path);
  }
  static const char* const candidates[] = {
      "zept1.bin",
      "../../extern/zept1_disc/zept1.bin",
      "../../../extern/zept1_disc/zept1.bin",
      "Zeptiva (USA).bin",
      "game/zept1.bin",
  };
  // The first regular file wins, so the order of the list matters. The paths start from the
  // program's folder, not the working directory.
  for (const char* candidate : candidates)
    if (format_path(path, size, exe_folder_path(), candidate) && file_is_regular(path)) return true;
  // `path` may still hold the last candidate tried, so go by the result, not by the buffer.
  return false;
}

// Opens the image; without one (or when it cannot be opened) false, or with `fatal` the end.
static bool open_image(bool fatal) {
  if (image) return true;
  char path[HOST_PATH_MAX];
  if (!cd_find_disc_image(path, sizeof path)) {
    if (!fatal) return false;
    fatal_error(
        "The game data has to be extracted from your disc first, and no disc image was found. Put a raw .bin "
        "image (MODE2/2352) of Zeptiva (USA) next to %s as zept1.bin, or set ZEPT_DISC.",
        HOST_PROGRAM_NAME);
  }
  image = file_open_read(path);
  if (!image) {
    if (!fatal) return false;
    fatal_error("cannot open %s", path);
  }
  // The division drops an incomplete last sector: 4704100 bytes give 2000 sectors, the 100 bytes
  // left over never being read. A count too large for u32 is held at its maximum instead of
  // wrapping.
  u64 sectors = file_size(path) / CD_SECTOR_SIZE;
  image_sectors = sectors > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(sectors);
  log_line("disc image %s (%u sectors)", path, image_sectors);
  return true;
}

int cd_open_disc_image() {
  open_image(true);
  return 1;
}

// A failed opening is not remembered, so each call looks again until an image turns up.
bool cd_disc_image_ready() { return image || (!no_disc && open_image(false)); }

void cd_close_disc_image() {
  if (image) std::fclose(image);
  image = nullptr;
  image_sectors = 0;
}

void cd_set_no_disc(bool flag) { no_disc = flag; }
bool cd_disc_image_open() { return image != nullptr; }
u32 cd_disc_image_sectors() { return image_sectors; }

bool cd_read_image_sectors(u32 lba, u32 count, u8* buffer) {
  if (!image) {
    if (no_disc) return false;
    // Ends the process when no image can be opened. Code that can go on without one asks
    // cd_disc_image_ready first.
    cd_open_disc_image();
  }
  // Testing `lba` first keeps the subtraction from wrapping, and `lba + count`, which could
  // overflow, is never formed. With 1000 sectors, lba 998 may read 2 but not 3.
  if (lba >= image_sectors || count > image_sectors - lba) return false;
  if (!file_seek(image, static_cast<u64>(lba) * CD_SECTOR_SIZE)) return false;
  return std::fread(buffer, CD_SECTOR_SIZE, count, image) == count;
}

bool cd_read_checked_sectors(u32 lba, u32 count, u8* buffer, DiscSectorDamage* failed) {
  if (!cd_read_image_sectors(lba, count, buffer)) {
    *failed = {lba, SectorDamage::None};
    return false;
  }
  // Stops at the first damaged sector. The buffer holds the whole run by then, the damaged sector
  // included, so its contents count only on true.
  for (u32 k = 0; k < count; ++k)
    if (SectorDamage d = cd_sector_damage_at(buffer + static_cast<std::size_t>(k) * CD_SECTOR_SIZE, lba + k);
        d != SectorDamage::None) {
      *failed = {lba + k, d};
      return false;
    }
  return true;
}

bool cd_read_image_file(u32 lba, u32 size, u8* buffer, DiscSectorDamage* failed) {
  u8 sector[CD_SECTOR_SIZE];
  DiscSectorDamage ignored;
  // The extent is contiguous, so the byte offset gives the sector. A file of 5000 bytes takes
  // three sectors and copies 2048, 2048 and 904 bytes; the last chunk is cut so that `buffer`
  // needs no more than `size` bytes.
  for (u32 done = 0; done < size; done += CD_USER_SIZE) {
    if (!cd_read_checked_sectors(lba + done / CD_USER_SIZE, 1, sector, failed ? failed : &ignored)) return false;
    u32 chunk = size - done < CD_USER_SIZE ? size - done : CD_USER_SIZE;
    std::memcpy(buffer + done, sector + CD_USER_OFFSET, chunk);
  }
  return true;
}

// Works at any alignment. The top byte is made unsigned before its shift, as a value of 0x80 or
// more would reach the sign bit of an int.
static u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// Length of a name up to its first ';' (the version suffix).
static std::size_t name_length(const char* name, std::size_t max) {
  std::size_t n = 0;
  while (n < max && name[n] && name[n] != ';') ++n;
  return n;
}

// A sector of the file system's descriptor or directories: read and intact. A damaged one is
// said once (the lookups that meet it then fail as if the name were not there).
static bool read_file_system_sector(u32 lba, u8* sector, DiscSectorDamage* damaged) {
  // A failed read leaves `damaged` untouched, which lets callers tell it from a damaged sector.
  if (!cd_read_image_sectors(lba, 1, sector)) return false;
  SectorDamage damage = cd_sector_damage_at(sector, lba);
  if (damage == SectorDamage::None) return true;
  if (damaged) *damaged = {lba, damage};
  // Holds only the last sector reported, so one is logged again if another was reported in
  // between. The start value is no readable LBA, since the sector count never exceeds it.
  static u32 reported = 0xFFFFFFFFu;
  if (reported != lba) {
    reported = lba;
    log_line("disc image: sector %u of its file system is damaged (%s)", lba, cd_sector_damage_text(damage));
  }
  return false;
}

// Goes down the path one component at a time, `dir_lba` and `dir_len` holding the extent reached
// so far. An empty path gives the root directory; the outputs are written only on success.
bool iso9660_find(const char* path, u32* lba, u32* size, DiscSectorDamage* damaged) {
  u8 sector[CD_SECTOR_SIZE];
  // ISO 9660 puts the primary volume descriptor at sector 16. The root's directory record starts
  // at its byte 156, hence the extent at 158 and the length at 166.
  if (!read_file_system_sector(16, sector, damaged)) return false;
  const u8* descriptor = sector + CD_USER_OFFSET;
  u32 dir_lba = le32(descriptor + 158);
  u32 dir_len = le32(descriptor + 166);
  const char* p = path;
  for (;;) {
    while (*p == '/' || *p == '\\') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != '/' && *end != '\\') ++end;
    // Both sides are cut at ';', so SYSTEM.CNF finds SYSTEM.CNF;1.
    std::size_t component = name_length(p, static_cast<std::size_t>(end - p));
    if (dir_len == 0) return false;
    bool found = false;
    for (u32 offset = 0; offset < dir_len && !found; offset += CD_USER_SIZE) {
      if (!read_file_system_sector(dir_lba + offset / CD_USER_SIZE, sector, damaged)) return false;
      const u8* data = sector + CD_USER_OFFSET;
      for (u32 at = 0; at < CD_USER_SIZE;) {
        u32 record = data[at];
        // Records do not cross sectors; a zero length means that the rest of this one is padding,
        // and the search goes on in the next.
        if (record == 0) break;
        // A record must lie inside the sector and hold its name.
        if (record < 34 || at + record > CD_USER_SIZE || 33u + data[at + 32] > record) break;
        const char* name = reinterpret_cast<const char*>(data + at + 33);
        std::size_t n = name_length(name, data[at + 32]);
        bool same = n == component;
        for (std::size_t i = 0; same && i < n; ++i)
          same = std::toupper(static_cast<unsigned char>(name[i])) == std::toupper(static_cast<unsigned char>(p[i]));
        if (same) {
          // The entry found becomes the directory searched for the next component, or the result
          // when the path ends here.
          dir_lba = le32(data + at + 2);
          dir_len = le32(data + at + 10);
          found = true;
          break;
        }
        at += record;
      }
    }
    if (!found) return false;
    p = end;
  }
  *lba = dir_lba;
  *size = dir_len;
  return true;
}
