// The libcd records that the game keeps in PS1 memory.
#pragma once

#include "runtime/core/types.h"

// A CD position: minute, second, sector (0-74), each BCD, and a zero byte. The high nibble of the
// minute counts tens of minutes up to 15, so positions reach 159:59:74.
struct CdPosition {
  u8 minute;
  u8 second;
  u8 sector;
  u8 zero;
};
ZEPT_OFFSET(CdPosition, minute, 0);
ZEPT_OFFSET(CdPosition, second, 1);
ZEPT_OFFSET(CdPosition, sector, 2);
ZEPT_OFFSET(CdPosition, zero, 3);
ZEPT_SIZE(CdPosition, 4);

// A file record as CdSearchFile fills it.
struct CdFileEntry {
  CdPosition position;  // of the file's first sector
  u32 size;             // bytes
  char name[16];        // NUL-terminated
};
ZEPT_OFFSET(CdFileEntry, position, 0);
ZEPT_OFFSET(CdFileEntry, size, 4);
ZEPT_OFFSET(CdFileEntry, name, 8);
ZEPT_SIZE(CdFileEntry, 24);

inline constexpr u32 CD_SECTOR_2340 = 2340;   // everything after the sync bytes, from offset 12
inline constexpr u32 CD_SECTOR_2340_OFFSET = 12;
inline constexpr u32 CD_POSITION_BIAS = 150;  // a position is LBA + 150 (the 2-second lead-in)
inline constexpr u32 CD_LAST_LBA = 719849;    // 159:59:74, the last position a CdPosition holds
