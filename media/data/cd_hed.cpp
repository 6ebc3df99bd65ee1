/*
 * Reads a directory of names, offsets and sizes into a list and gives each kept entry a target
 * path. The first pass filters the entries and collects level codes from the kept names; folders
 * are chosen in a second pass, when the codes are complete, so the order of the entries does not
 * affect them.
 */
#include "media/data/cd_hed.h"

#include <cstdio>
#include <cstring>

#include "media/data/data_folder.h"
#include "runtime/log/log.h"

static u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

static bool is_level_file(const char* name, const LevelCodes& codes) {
  if (!name_ends_with(name, ".psx") || !(name[0] == 's' || name[0] == 'S') || !(name[1] == 'k' || name[1] == 'K'))
    return false;
  for (int i = 0; i < codes.count; ++i) {
    std::size_t n = std::strlen(codes.codes[i]);
    char head[16];
    std::snprintf(head, sizeof head, "%.*s", static_cast<int>(n), name + 2);
    // The length test refuses a name that ends before the code does.
    if (std::strlen(head) == n && name_equal(head, codes.codes[i])) return true;
  }
  return false;
}

bool cd_hed_parse(const u8* data, u32 size, std::vector<WadEntry>* entries) {
  entries->clear();
  LevelCodes codes;
  u32 offset = 0;
  while (offset < size && data[offset] != 0xFF) {
    if (entries->size() >= CD_HED_ENTRIES_MAX) break;
    u32 length = 0;
    while (offset + length < size && data[offset + length]) ++length;
    // The first multiple of 4 after the NUL: from offset 0, a 7-character name gives 8 and an
    // 8-character one gives 12. 64 bits keep the sum from wrapping.
    u64 pair = (static_cast<u64>(offset) + length + 4) & ~3ull;
    if (pair + 8 > size || length > 31) return false;
    WadEntry e{};
    std::memcpy(e.name, data + offset, length);
    e.offset = le32(data + pair);
    e.size = le32(data + pair + 4);
    offset = static_cast<u32>(pair + 8);

    if (!disc_name_is_safe(e.name)) {
      char shown[32];
      printable_name(e.name, shown, sizeof shown);
      log_line("CD.HED entry \"%s\" is not a usable file name; skipped", shown);
      continue;
    }
    // The first of several equal names is kept.
    bool seen = false;
    for (const WadEntry& other : *entries)
      if (name_equal(other.name, e.name)) seen = true;
    if (seen) continue;
    entries->push_back(e);
    codes.add_from(e.name);
  }
  for (WadEntry& e : *entries) {
    const char* folder = is_level_file(e.name, codes) ? "Levels" : data_folder_for(e.name, false);
    std::snprintf(e.target, sizeof e.target, "%s\\%s", folder, e.name);
  }
  return true;
}
