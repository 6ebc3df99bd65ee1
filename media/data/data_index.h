// The index of every file under the Data folder by file name, whatever sub-folder it lies in.
// Built once at start-up; files added later are seen at the next start.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"

struct DataIndexEntry {
  std::string name;  // as the folder listing gives it
  std::string path;  // full host path
};

// Lists the Data folder recursively (names beginning with '.' are skipped), sorts by name
// case-insensitively and reports same-named files.
void data_index_build();
const std::vector<DataIndexEntry>& data_index();

// Binary search for base_name(name); the full path is copied out. False when missing or when
// the path does not fit.
bool data_lookup(const char* name, char* path, int size);
// data_lookup of the name, else of its Dreamcast film name.
bool data_find_file(const char* name, char* path, int size);
// The Dreamcast film of a PS1 movie name: \MOVIES\LOGO.STR;1 gives brelm.sfd, FOO.STR foo.sfd.
void film_name(const char* movie, char* buffer /* 80 bytes */);
