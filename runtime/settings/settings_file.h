// Settings.ini in the settings folder: its lines, sections and comments. The modules that own
// sections (the window's [Video], the six control sections of input) register their readers
// and writers here. Read once (when the window opens, or when input starts); written whole,
// beside the file and moved over it, whenever a setting is saved.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"

// The most of the file that is read: the whole file as the game writes it takes a few KB.
inline constexpr u32 SETTINGS_MAX_BYTES = 1u << 20;

// One owner of sections. Register it once, from a static object of the owning module:
//   static const bool registered = settings_register_owner({10, defaults, read_entry, write});
struct SettingsOwner {
  int order;          // the file holds the owners' sections in this order, lowest first
  void (*defaults)();  // called before the file is read
  // One "key = value" line of `section` (value may be changed in place): false when the
  // section is not this owner's.
  bool (*read_entry)(const char* section, const char* key, char* value);
  bool (*write)(std::FILE* file);  // writes the owner's sections; false when a write failed
};
bool settings_register_owner(const SettingsOwner& owner);

// Reads the file once; later calls return at once. A missing file is written with the
// defaults; a file that exists but cannot be read is left alone.
void settings_read();
// Writes the whole file from the settings in memory; false (and the old file kept) on failure.
bool settings_write_file();
// The file's path ("<settings folder>/Settings.ini").
const char* settings_path();
// Removes white space at both ends, in place.
char* trim_spaces(char* text);

// For tests: use this file and read it again on the next settings_read.
void settings_use_path(const char* path);
