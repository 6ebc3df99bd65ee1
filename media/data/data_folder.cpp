/*
 * Settles the data folder's path once, from the environment or beside the program, and builds and
 * checks other paths against it; the remaining functions are plain string rules for file names.
 * The path sits in one static buffer, filled by the first call that needs it and kept until
 * data_folder_forget.
 */
#include "media/data/data_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/host_startup.h"

static char data_folder_path[HOST_PATH_MAX];
static bool data_folder_known = false;
static bool dreamcast_data = false;

// The pointer is to the static buffer, which the first call after data_folder_forget rewrites in
// place.
const char* data_folder() {
  if (data_folder_known) return data_folder_path;
  int n;
  if (const char* dir = env_value("ZEPT_DATA_DIR")) {
    n = std::snprintf(data_folder_path, sizeof data_folder_path, "%s", dir);
    if (n < 0 || n >= HOST_PATH_MAX) fatal_error("ZEPT_DATA_DIR is too long for a path (%d characters): %s", n, dir);
  } else {
    const char* exe = exe_folder_path();
    n = std::snprintf(data_folder_path, sizeof data_folder_path, "%s%cData", exe ? exe : ".", HOST_SEP);
    if (n < 0 || n >= HOST_PATH_MAX) fatal_error("the Data folder's path is too long: %s%cData", exe, HOST_SEP);
  }
  path_fix_separators(data_folder_path);
  data_folder_known = true;
  return data_folder_path;
}

void data_folder_forget() { data_folder_known = false; }

bool data_path_leads_outside(const char* path) {
  // The folder's own real path, worked out again only when the folder changes (or was not there).
  static std::string folder, root;
  char real[HOST_PATH_MAX];
  // `folder` is a copy of the text, so a changed path is noticed although the pointer stays the
  // same. An empty root is tried again on each call, so a folder created later is found.
  if (root.empty() || folder != data_folder()) {
    folder = data_folder();
    root = host_real_path(folder.c_str(), real, sizeof real) ? real : "";
  }
  // Whatever cannot be resolved, the folder itself included, counts as outside.
  return root.empty() || !host_real_path(path, real, sizeof real) || !host_path_within(real, root.c_str());
}

bool data_path(char* buffer, int size, const char* relative) {
  int n = std::snprintf(buffer, size, "%s%c%s", data_folder(), HOST_SEP, relative);
  if (n < 0 || n >= size) {
    // Leaves an empty string rather than a cut path, which could name another file.
    if (size > 0) buffer[0] = 0;
    return false;
  }
  path_fix_separators(buffer);
  return true;
}

void base_name(const char* path, char* buffer, int size) {
  if (size <= 0) return;
  const char* start = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') start = p + 1;
  int n = 0;
  while (start[n] && start[n] != ';' && n < size - 1) ++n;
  std::memcpy(buffer, start, n);
  buffer[n] = 0;
}

bool data_is_dreamcast() { return dreamcast_data; }
void data_set_dreamcast(bool dreamcast) { dreamcast_data = dreamcast; }

bool disc_name_is_safe(const char* name) {
  // A leading dot is the part files' mark (and the index passes such names over). A name that
  // one host could not hold is taken on none, so that both programs make the same Data folder.
  return file_name_portable(name) && name[0] != '.' && !std::strstr(name, "..") && !std::strchr(name, 0x7F);
}

// `size` must be at least 1, as the NUL is written in every case.
void printable_name(const char* name, char* out, int size) {
  int n = 0;
  for (; name[n] && n < size - 1; ++n) {
    unsigned char c = static_cast<unsigned char>(name[n]);
    out[n] = c < 0x20 || c >= 0x7F ? '?' : name[n];  // names on the disc are ASCII
  }
  out[n] = 0;
}

// Folds A-Z alone, whatever the locale, unlike std::tolower.
static inline int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int name_compare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = lower(static_cast<unsigned char>(*a)), cb = lower(static_cast<unsigned char>(*b));
    // Equal bytes that are zero end both strings. The order is that of the lowercase letters, so
    // '_' (95) sorts before 'A', compared as 97.
    if (ca != cb || !ca) return ca - cb;
  }
}
bool name_equal(const char* a, const char* b) { return name_compare(a, b) == 0; }

bool name_ends_with(const char* name, const char* suffix) {
  std::size_t n = std::strlen(name), s = std::strlen(suffix);
  // The length test comes first, or the pointer would fall before `name`.
  return n >= s && name_equal(name + n - s, suffix);
}
