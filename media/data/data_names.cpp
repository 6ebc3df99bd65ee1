/*
 * Answers questions about a game file from its name alone, using fixed tables and the
 * "sk..._t.trg" pattern. The level codes have an order of use: LevelCodes is filled from the
 * disc's names first, and only then can a caller tell a level's .psx from a model's. The picture
 * lookup stands apart and is the one part that depends on which edition's data is in use.
 */
#include "media/data/data_names.h"

#include <cstdio>
#include <cstring>

#include "media/data/data_folder.h"
#include "runtime/host/host.h"

namespace {
struct ExtensionFolder {
  const char* extension;
  const char* ps1;
  const char* dreamcast;
};
constexpr ExtensionFolder extension_folders[] = {
    {"psx", "Models", "Models"}, {"bmp", "Textures", "Textures"}, {"pvr", "Misc", "Textures"},
    {"trg", "Scripts", "Scripts"}, {"vab", "Sounds", "Misc"},      {"kat", "Misc", "Sounds"},
    {"fnt", "Fonts", "Fonts"},   {"pre", "Packs", "Packs"},        {"rec", "Demos", "Demos"},
    {"txt", "Text", "Text"},     {"sfd", "Misc", "Movies"},
};

struct Relayout {
  const char* file;
  int width, height, shift;
};
constexpr Relayout relayouts[] = {
    {"title_h.bmp", 640, 240, 1},  {"main_h.bmp", 640, 240, 1},   {"options.bmp", 640, 240, 1},
    {"opt_ctr.bmp", 640, 240, 1},  {"opt_snd.bmp", 640, 240, 1},  {"selectp.bmp", 640, 240, 1},
    {"select_c.bmp", 640, 240, 1}, {"select2p.bmp", 640, 240, 1}, {"select_b.bmp", 640, 240, 1},
    {"select2b.bmp", 640, 240, 1}, {"load_hor.bmp", 512, 240, 0}, {"paused.bmp", 256, 44, 0},
};
}  // namespace

const char* data_folder_for(const char* name, bool dreamcast) {
  const char* dot = std::strrchr(name, '.');
  if (dot)
    for (const ExtensionFolder& e : extension_folders)
      if (name_equal(dot + 1, e.extension)) return dreamcast ? e.dreamcast : e.ps1;
  return "Misc";
}

// The length test keeps n - 2 - 6 from wrapping below zero. "skware_t.trg" has 12 characters, so 4
// are copied from the third on: "ware". The buffer is untouched when 0 is returned.
int level_code(const char* name, char* buffer) {
  std::size_t n = std::strlen(name);
  if (n <= 7 || !(name[0] == 's' || name[0] == 'S') || !(name[1] == 'k' || name[1] == 'K') ||
      !name_ends_with(name, "_t.trg"))
    return 0;
  std::size_t length = n - 2 - 6;
  if (length > 15) length = 15;
  std::memcpy(buffer, name + 2, length);
  buffer[length] = 0;
  return 1;
}

// The code is written straight into the next free slot, which counts only on success. The test of
// count comes first, so a full table is never written past its end.
void LevelCodes::add_from(const char* name) {
  if (count < 32 && level_code(name, codes[count])) ++count;
}

bool bmp_relayout_lookup(const char* name, int width, int height, int* out_width, int* out_height) {
  if (!data_is_dreamcast()) return false;
  char base[HOST_PATH_MAX];
  base_name(name, base, sizeof base);
  for (const Relayout& r : relayouts) {
    if (!name_equal(base, r.file)) continue;
    if (width == r.width && height == r.height) return false;
    *out_width = r.width;
    *out_height = r.height << r.shift;
    return true;
  }
  return false;
}
