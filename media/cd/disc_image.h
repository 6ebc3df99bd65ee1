// The user's raw PS1 disc image (2352-byte Mode 2 sectors): finding it, opening it, reading
// whole sectors, and looking files up in its ISO 9660 file system.
#pragma once

#include "media/cd/sector_check.h"
#include "runtime/core/types.h"

inline constexpr u32 CD_SECTOR_SIZE = 2352;   // sync, header, subheader, user data, EDC/ECC
inline constexpr u32 CD_USER_OFFSET = 24;     // Form 1 user data
inline constexpr u32 CD_USER_SIZE = 2048;

// The PS1 image path into `path` (ZEPT_DISC, else the candidates beside the program); false
// when there is none (or ZEPT_DISC names a .gdi image).
bool cd_find_disc_image(char* path, int size);
// Opens the image, or ends the process with a message that says what to do. Returns 1.
int cd_open_disc_image();
// For tests and fuzz targets: closes the image, so that the next read opens it again.
void cd_close_disc_image();
// With the Dreamcast data there is no PS1 image: image reads then fail without looking.
void cd_set_no_disc(bool no_disc);
bool cd_disc_image_open();
// Whether the image can be read: open, or found and opened now. Never ends the process.
bool cd_disc_image_ready();
u32 cd_disc_image_sectors();  // 0 until opened
// `count` whole 2352-byte sectors from `lba` into `buffer`; false when any lies past the end.
bool cd_read_image_sectors(u32 lba, u32 count, u8* buffer);
// A sector of the image that failed its check, and how.
struct DiscSectorDamage {
  u32 lba = 0;
  SectorDamage damage = SectorDamage::None;
};
// A file or directory of the image's ISO 9660 file system: its extent LBA and length in bytes.
// A lookup that meets a damaged sector of the file system fails as if the name were not there;
// `damaged`, when given, then says which sector it was (else its damage stays None).
bool iso9660_find(const char* path, u32* lba, u32* size, DiscSectorDamage* damaged = nullptr);
// `count` whole sectors from `lba` on into `buffer`, each one checked (`cd_sector_damage_at`);
// false when one cannot be read or is damaged, `failed` then naming the first (its damage None
// when it could not be read at all).
bool cd_read_checked_sectors(u32 lba, u32 count, u8* buffer, DiscSectorDamage* failed);
// Reads `size` bytes of a file's user data from `lba` on (whole sectors, Form 1, each one checked
// as above; `failed`, when given, names the sector that failed).
bool cd_read_image_file(u32 lba, u32 size, u8* buffer, DiscSectorDamage* failed = nullptr);
