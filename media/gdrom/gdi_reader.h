// The Dreamcast edition's GD-ROM image: a .gdi track list and its track files. Reads 2048-byte
// sectors by absolute GD-ROM sector number and walks the ISO 9660 file system of the
// high-density area. Used on the main thread during start-up only.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"

inline constexpr u32 GDI_TRACKS_MAX = 8;
inline constexpr u32 GDI_HIGH_DENSITY_LBA = 45000;

struct GdiTrack {
  u32 start_lba;
  u32 sectors;      // file size / sector size
  u32 sector_size;  // 2352 or 2048
  bool data;        // track type 4
  std::FILE* file;
};

struct GdiImage {
  GdiTrack tracks[GDI_TRACKS_MAX];
  u32 track_count;
  u32 root_lba;
  u32 root_size;
};
extern GdiImage gdi_image;

// One parsed line of the track list (a line that does not parse gives false).
struct GdiTrackLine {
  u32 number, start_lba, type, sector_size;
  char name[512];
};
bool gdi_parse_track_line(const char* line, GdiTrackLine* out);

bool gdi_open(const char* path);
bool gdi_read_sector(u32 lba, u8* buffer);
bool gdi_read(u32 lba, u32 length, void* destination);

using GdiFileCallback = void (*)(const char* path, u32 lba, u32 size, void* user);
// Every file from the root; paths use '/' between folders and carry no version suffix. Each
// directory extent is walked once, however many records name it; with `root_only` no
// sub-folder is entered.
void gdi_list_files(GdiFileCallback callback, void* user, bool root_only = false);
void gdi_walk_directory(u32 lba, u32 size, const char* prefix, GdiFileCallback callback, void* user,
                        int depth);
void gdi_close();
