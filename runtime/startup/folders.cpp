// The program's folder and the settings folder, the two folders other modules take paths from.
#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/startup/host_startup.h"

static char exe_folder_buffer[HOST_PATH_MAX];
static char settings_folder_buffer[HOST_PATH_MAX];

const char* exe_folder_path() {
  if (!exe_folder_buffer[0] && !exe_folder(exe_folder_buffer, sizeof exe_folder_buffer))
    std::snprintf(exe_folder_buffer, sizeof exe_folder_buffer, ".");
  return exe_folder_buffer;
}

bool settings_folder_create() {
  char base[HOST_PATH_MAX];
  if (!host_user_data_folder(base, sizeof base)) std::snprintf(base, sizeof base, ".");
  char path[HOST_PATH_MAX];
  int n = std::snprintf(path, sizeof path, "%s/Brelmoint/Zeptiva", base);
  if (n < 0 || n >= static_cast<int>(sizeof path)) {
    // Too long for a path: the current folder rather than a cut one.
    n = std::snprintf(path, sizeof path, "./Brelmoint/Zeptiva");
  }
  path_fix_separators(path);
  std::memcpy(settings_folder_buffer, path, static_cast<std::size_t>(n) + 1);
  return make_directories(settings_folder_buffer);
}

const char* settings_folder() {
  if (!settings_folder_buffer[0]) settings_folder_create();
  return settings_folder_buffer;
}
