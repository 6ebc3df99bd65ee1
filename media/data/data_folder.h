// The Data folder that start-up fills from the disc, and the name rules of its files.
#pragma once

#include "runtime/core/types.h"

// ZEPT_DATA_DIR, else Data in the program's folder; worked out on first use and kept. A value
// that does not fit a host path ends the process with a clear message.
const char* data_folder();
// For tests: forget the folder, so the next call reads ZEPT_DATA_DIR again.
void data_folder_forget();
// The Data folder, a separator and `relative` (whose '\' and '/' become the host's separator).
// False when it does not fit `size`.
bool data_path(char* buffer, int size, const char* relative);

// Whether `path`, its links followed, lies outside the Data folder (a file the game must not read,
// whatever its name); a path whose links lead nowhere the program can tell counts as outside.
bool data_path_leads_outside(const char* path);

// The part after the last '\' or '/', cut at the first ';' (\DATA\FOO.PSX;1 gives FOO.PSX).
void base_name(const char* path, char* buffer, int size);

// The data came from the Dreamcast disc.
bool data_is_dreamcast();
void data_set_dreamcast(bool dreamcast);

// A name taken from a disc may become a file name of the Data folder: a name every host can
// hold (file_name_portable: no separator, ':', '*', '?', '"', '<', '>', '|' or control
// character, no '.' or ' ' at its end, no device name such as NUL.TXT), no leading dot, no "..",
// no DEL.
bool disc_name_is_safe(const char* name);
// A name for a log line: control characters and bytes past ASCII shown as '?'.
void printable_name(const char* name, char* out, int size);

// ASCII case-insensitive comparisons (file names are compared the way Windows does).
int name_compare(const char* a, const char* b);
bool name_equal(const char* a, const char* b);
bool name_ends_with(const char* name, const char* suffix);
