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

// Indexes the game's own files (`game_files`, relative to the Data folder: the manifest's and
// the movies and songs) where they are, then lists the Data folder recursively for the rest:
// names beginning with '.' are skipped, links that lead out of the folder are not followed, and
// a file with the name of one of the game's files elsewhere is left out with a note. Sorted by
// name case-insensitively; other same-named files are reported.
void data_index_build(const std::vector<std::string>& game_files);
// The same with the files the manifest lists.
void data_index_build();
const std::vector<DataIndexEntry>& data_index();

// Binary search for base_name(name); the full path is copied out. False when missing or when
// the path does not fit.
bool data_lookup(const char* name, char* path, int size);
// data_lookup of the name, else of its Dreamcast film name.
bool data_find_file(const char* name, char* path, int size);
// The Dreamcast film of a PS1 movie name: \MOVIES\LOGO.STR;1 gives brelm.sfd, FOO.STR foo.sfd.
void film_name(const char* movie, char* buffer /* 80 bytes */);
