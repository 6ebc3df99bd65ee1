// CD.HED, the PS1 disc's directory of CD.WAD: entries of a name (at most 31 characters, NUL,
// zero padding to a multiple of 4), a u32 byte offset in CD.WAD and a u32 size, ended by a byte
// 0xFF or the end of the file.
#pragma once

#include <vector>

#include "media/data/data_names.h"
#include "runtime/core/types.h"

inline constexpr u32 CD_HED_ENTRIES_MAX = 1024;
inline constexpr u32 CD_HED_SIZE_MAX = 1u << 20;  // far beyond 1024 entries of 40 bytes

struct WadEntry {
  char name[32];
  u32 offset;       // bytes into CD.WAD
  u32 size;         // bytes
  char target[64];  // FOLDER\NAME under the Data folder
};

// Parses CD.HED and gives every stored entry its target. Names already stored (any case), a
// 1025th entry and names that may not become file names (logged) are left out. False for a
// damaged CD.HED.
bool cd_hed_parse(const u8* data, u32 size, std::vector<WadEntry>* entries);
