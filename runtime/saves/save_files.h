// The saves module's own pieces shared by its files: paths, whole-file writes and checked opens.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"
#include "runtime/host/host.h"

// "Careers" or "Replays"; ".career" or ".replay" (the kind is 0 or 1).
const char* save_kind_folder(int kind);
const char* save_kind_extension(int kind);

// The kind's folder, made (again) when it is missing; false when the path does not fit.
bool save_kind_path(int kind, char* out, int size);
// The path of a save's file; false for no name, a kind above 1, or a path that does not fit.
bool save_path(int kind, const char* name, char* out, int size);

// The name as the game gives it: at most 10 characters, trailing spaces removed ("" = no name).
void save_name_cut(const char* name, char* out /* SAVE_NAME_MAX + 1 */);

// A run of bytes that a save file holds.
struct SaveChunk {
  const u8* data;
  u32 length;
};
// Writes the header and the chunks to "%s.tmp" and moves it over the path; on failure the
// temporary file is deleted, one line says so and an old file stays as it was.
bool save_write_file(const char* path, int kind, const SaveChunk* chunks, int count);
// Opens a save and reads its header: null unless it is a save of that kind; the file is then
// positioned at the payload and *header (when given) holds the header.
struct SaveHeader;
std::FILE* save_open_checked(const char* path, int kind, SaveHeader* header);

// The kind that saves_list remembers; the import runs once (false: not yet).
void saves_select_kind(int kind);
extern bool saves_import_done;

// Whether the first `length` characters of a file name end in `suffix` (lower case), in any case.
bool save_name_ends_with(const char* name, std::size_t length, const char* suffix);
