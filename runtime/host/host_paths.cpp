// File helpers that are the same on every host: the names a file may have, separators, folder
// creation level by level and whole-file reads.
#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/host/host.h"

void path_fix_separators(char* path) {
  for (char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') *p = HOST_SEP;
}

bool file_name_char_refused(unsigned char c) { return c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr; }

bool file_name_is_device(const char* name, std::size_t length) {
  std::size_t n = 0;
  while (n < length && name[n] && name[n] != '.') ++n;
  while (n > 0 && name[n - 1] == ' ') --n;
  auto is = [&](const char* device) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::toupper(static_cast<unsigned char>(name[i])) != device[i]) return false;
    return true;
  };
  if (n == 3) return is("CON") || is("PRN") || is("AUX") || is("NUL");
  return n == 4 && (is("COM") || is("LPT")) && name[3] >= '1' && name[3] <= '9';
}

bool file_name_portable(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || name[n - 1] == '.' || name[n - 1] == ' ' || file_name_is_device(name, n)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (file_name_char_refused(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool host_make_one_directory(const char* path);  // per host: true when it exists afterwards

bool make_directories(const char* path) {
  char copy[HOST_PATH_MAX];
  std::size_t n = std::strlen(path);
  if (n >= sizeof copy) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(copy, path, n + 1);
  path_fix_separators(copy);
  // The reason is the first level's that could not be made: the levels below it then only
  // find their folder missing.
  int first_error = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (copy[i] != HOST_SEP) continue;
    copy[i] = 0;
    if (!host_make_one_directory(copy) && !first_error) first_error = errno;
    copy[i] = HOST_SEP;
  }
  if (host_make_one_directory(copy)) return true;
  if (first_error) errno = first_error;
  return false;
}

bool file_read_whole(const char* path, u64 max_size, std::vector<u8>* data) {
  if (!file_is_regular(path)) return false;
  const u64 size = file_size(path);
  if (size > max_size) return false;
  std::FILE* f = file_open_read(path);
  if (!f) return false;
  data->resize(static_cast<std::size_t>(size));
  const bool ok = data->empty() || std::fread(data->data(), 1, data->size(), f) == data->size();
  std::fclose(f);
  return ok;
}
