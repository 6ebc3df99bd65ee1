/*
 * Reads files out of a GDI disc image. gdi_open parses the track list, opens each usable track and
 * finds the ISO 9660 root directory; after that, reads map a disc sector number to a track file
 * and an offset, and the directory walk reports each file's first sector and length to a callback.
 * The open image and the listing's state are global, so one image is open at a time, and a
 * callback must not start another listing.
 */
#include "media/gdrom/gdi_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/log/log.h"

GdiImage gdi_image;

static constexpr u32 GDI_LINE_MAX = 1023;
static constexpr u32 GDI_DEPTH_MAX = 9;
static constexpr u32 GDI_DIRECTORY_MAX = 16u << 20;
static constexpr u32 SECTOR = 2048;

static u32 read_le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

static bool read_number(const char*& p, u32* out) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  u64 value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<u32>(*p++ - '0');
    // Checked after every digit, so the 64-bit value cannot wrap however long the number is.
    if (value > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<u32>(value);
  return true;
}

bool gdi_parse_track_line(const char* line, GdiTrackLine* out) {
  // A line such as 3 45000 4 2352 "track 03.bin" 0 gives track 3, start 45000, type 4, sector size
  // 2352 and the name without its quotes. Whatever follows the name is ignored.
  const char* p = line;
  if (!read_number(p, &out->number) || !read_number(p, &out->start_lba) || !read_number(p, &out->type) ||
      !read_number(p, &out->sector_size))
    return false;
  while (*p == ' ' || *p == '\t') ++p;
  std::size_t n = 0;
  if (*p == '"') {
    const char* end = std::strchr(p + 1, '"');
    if (!end) return false;
    n = static_cast<std::size_t>(end - (p + 1));
    ++p;
  } else {
    while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n') ++n;
  }
  if (n == 0 || n >= sizeof out->name) return false;
  std::memcpy(out->name, p, n);
  out->name[n] = 0;
  return true;
}

void gdi_close() {
  for (u32 i = 0; i < gdi_image.track_count; ++i)
    if (gdi_image.tracks[i].file) std::fclose(gdi_image.tracks[i].file);
  // Clears the count and the file pointers together, so a second close finds nothing to do.
  gdi_image = GdiImage{};
}

static bool find_file_system(const char* gdi_path) {
  for (u32 i = 0; i < gdi_image.track_count; ++i) {
    const GdiTrack& t = gdi_image.tracks[i];
    if (!t.data || t.start_lba < GDI_HIGH_DENSITY_LBA) continue;
    u8 sector[SECTOR];
    // The volume descriptor lies 16 sectors into the track, with its identifier at byte 1. The
    // root directory's record starts at byte 156, which puts its first sector at 158 and its size
    // at 166.
    if (gdi_read_sector(t.start_lba + 16, sector) && std::memcmp(sector + 1, "CD001", 5) == 0) {
      gdi_image.root_lba = read_le32(sector + 158);
      gdi_image.root_size = read_le32(sector + 166);
      return true;
    }
    break;  // only the first high-density data track holds the file system
  }
  log_line("dc: %s has no file system in its high-density area", gdi_path);
  // A failed search leaves no image open, so gdi_list_files then reports nothing.
  gdi_close();
  return false;
}

bool gdi_open(const char* path) {
  gdi_close();
  std::FILE* list = file_open_read(path);
  if (!list) return false;
  std::string folder = path;
  std::size_t cut = folder.find_last_of("\\/");
  // Track names are relative to the list file, so its folder is kept with the trailing separator.
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);

  char line[GDI_LINE_MAX + 2];
  // The first line is read and dropped; tracks are taken from the second line on.
  if (!std::fgets(line, sizeof line, list)) {
    std::fclose(list);
    return false;
  }
  while (gdi_image.track_count < GDI_TRACKS_MAX && std::fgets(line, sizeof line, list)) {
    GdiTrackLine parsed;
    if (!gdi_parse_track_line(line, &parsed)) continue;
    if (parsed.sector_size != 2352 && parsed.sector_size != 2048) {
      log_line("dc: %s: track %u has %u-byte sectors; only 2048 and 2352 are read", path, parsed.number,
               parsed.sector_size);
      continue;
    }
    std::string track_path = folder + parsed.name;
    std::FILE* file = track_path.size() < HOST_PATH_MAX ? file_open_read(track_path.c_str()) : nullptr;
    if (!file) {
      log_line("dc: %s: track %u (%s) is missing", path, parsed.number, track_path.c_str());
      // One missing track fails the whole open, whereas a line that does not parse or has another
      // sector size is only skipped.
      std::fclose(list);
      gdi_close();
      return false;
    }
    // The count rises only once the file is open, so gdi_close closes exactly the tracks recorded
    // here.
    GdiTrack& t = gdi_image.tracks[gdi_image.track_count++];
    t.start_lba = parsed.start_lba;
    t.sector_size = parsed.sector_size;
    t.data = parsed.type == 4;
    t.file = file;
    u64 size = file_size(track_path.c_str());
    u64 sectors = size / parsed.sector_size;
    t.sectors = sectors > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(sectors);
  }
  std::fclose(list);
  return find_file_system(path);
}

bool gdi_read_sector(u32 lba, u8* buffer) {
  for (u32 i = 0; i < gdi_image.track_count; ++i) {
    const GdiTrack& t = gdi_image.tracks[i];
    // Testing lba against the start first keeps the subtraction from wrapping below zero.
    if (!t.data || lba < t.start_lba || lba - t.start_lba >= t.sectors) continue;
    // A 2352-byte sector has 16 bytes of sync and header before its data. Sector 45016 of such a
    // track starting at 45000 is at 16 * 2352 + 16 = 37648.
    u64 offset = static_cast<u64>(lba - t.start_lba) * t.sector_size + (t.sector_size == 2352 ? 16 : 0);
    return file_seek(t.file, offset) && std::fread(buffer, 1, SECTOR, t.file) == SECTOR;
  }
  return false;
}

bool gdi_read(u32 lba, u32 length, void* destination) {
  u8* out = static_cast<u8*>(destination);
  for (u32 done = 0; done < length; done += SECTOR, ++lba) {
    u32 want = length - done < SECTOR ? length - done : SECTOR;
    if (want == SECTOR) {
      if (!gdi_read_sector(lba, out + done)) return false;
    } else {
      // The last partial sector goes through scratch so that nothing is written past length: 5000
      // bytes are two whole sectors and 904 bytes.
      u8 scratch[SECTOR];
      if (!gdi_read_sector(lba, scratch)) return false;
      std::memcpy(out + done, scratch, want);
    }
  }
  return true;
}

namespace {
// The directory extents walked so far in this listing: each is walked once, so that folders
// that all name one another (or the same child) cannot multiply the walk.
std::vector<u32> walked;
// Set by gdi_list_files for the length of one listing and read in the walk, which skips every
// subfolder while it is true.
bool walk_root_only = false;
}  // namespace

void gdi_walk_directory(u32 lba, u32 size, const char* prefix, GdiFileCallback callback, void* user,
                        int depth) {
  // The root is depth 0, so folders nested deeper than depth 8 are left out without a message, as
  // are oversized directories.
  if (depth < 0 || static_cast<u32>(depth) >= GDI_DEPTH_MAX || size > GDI_DIRECTORY_MAX) return;
  // A listing must begin at depth 0, or extents left from the previous one would be taken as
  // already walked.
  if (depth == 0) walked.clear();
  for (u32 seen : walked)
    if (seen == lba) return;
  walked.push_back(lba);
  std::vector<u8> dir(static_cast<std::size_t>(size) + SECTOR);
  if (!gdi_read(lba, size, dir.data())) return;

  u32 offset = 0;
  while (offset < size) {
    u32 length = dir[offset];
    if (length == 0) {  // the rest of this sector is padding
      // From offset 2000 this moves to 2048, the next sector.
      offset = (offset / SECTOR + 1) * SECTOR;
      continue;
    }
    // 33 bytes is the fixed part of a record up to its name. A malformed record ends this
    // directory, but files already reported stand.
    if (size - offset < 33 || length > size - offset || length < 33) break;
    if (offset % SECTOR + length > SECTOR) break;  // a record never spans two sectors
    const u8* rec = dir.data() + offset;
    u32 name_length = rec[32];
    if (33 + name_length > length) break;  // the name runs past its record
    offset += length;
    if (name_length == 1 && (rec[33] == 0 || rec[33] == 1)) continue;  // itself and its parent
    char name[256];
    u32 n = name_length > 255 ? 255 : name_length;
    std::memcpy(name, rec + 33, n);
    name[n] = 0;
    // Cuts the version suffix, so FILE.BIN;1 is reported as FILE.BIN.
    if (char* semi = std::strchr(name, ';')) *semi = 0;
    std::string path = std::string(prefix) + name;
    u32 extent = read_le32(rec + 2);
    u32 data_length = read_le32(rec + 10);
    // Bit 1 of the flags byte marks a directory.
    if (rec[25] & 0x02) {
      if (walk_root_only) continue;
      bool seen = false;
      for (u32 w : walked) seen |= w == extent;
      if (seen) {
        log_line("dc: the folder %s is a folder already listed; not walked again", path.c_str());
        continue;
      }
      gdi_walk_directory(extent, data_length, (path + "/").c_str(), callback, user, depth + 1);
    } else {
      // The path string lives only for this call, so a callback that keeps it must copy it.
      callback(path.c_str(), extent, data_length, user);
    }
  }
}

void gdi_list_files(GdiFileCallback callback, void* user, bool root_only) {
  if (gdi_image.track_count == 0) return;
  walk_root_only = root_only;
  gdi_walk_directory(gdi_image.root_lba, gdi_image.root_size, "", callback, user, 0);
  walk_root_only = false;
}
