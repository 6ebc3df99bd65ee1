#include "media/data/manifest.h"

#include <cstdio>
#include <cstring>

#include "media/data/data_folder.h"
#include "media/data/part_file.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

static std::FILE* open_manifest() {
  char path[HOST_PATH_MAX];
  if (!data_path(path, sizeof path, MANIFEST_NAME)) return nullptr;
  return file_open_read(path);
}

// One line without its CR or LF; false at the end, or once `*left` bytes have been read. A line
// too long for a path comes back whole as far as `size` allows and sets *too_long.
static bool read_line(std::FILE* f, char* line, int size, bool* too_long, u32* left) {
  *too_long = false;
  int n = 0, c;
  bool any = false;
  while (*left > 0 && (c = std::fgetc(f)) != EOF) {
    --*left;
    any = true;
    if (c == '\n') break;
    if (n < size - 1) line[n++] = static_cast<char>(c);
    else *too_long = true;
  }
  line[n] = 0;
  if (char* cr = std::strchr(line, '\r')) *cr = 0;
  return any;
}

// The listed paths; false when the manifest cannot be opened, a line is too long for a path or
// the file is longer than MANIFEST_MAX_BYTES (no manifest the game writes is).
static bool read_listed(std::vector<std::string>* listed) {
  std::FILE* f = open_manifest();
  if (!f) return false;
  char line[HOST_PATH_MAX];
  bool too_long = false, ok = true;
  u32 left = MANIFEST_MAX_BYTES;
  while (ok && read_line(f, line, sizeof line, &too_long, &left)) {
    if (!line[0] || line[0] == '#') continue;
    ok = !too_long;
    if (ok) listed->push_back(line);
  }
  if (ok && left == 0 && std::fgetc(f) != EOF) {
    LOG_ONCE("data: %s is longer than %u bytes; it is taken as damaged, and the game files are checked again",
             MANIFEST_NAME, MANIFEST_MAX_BYTES);
    ok = false;
  }
  std::fclose(f);
  return ok;
}

const char* manifest_extract_again_advice() {
  static char advice[HOST_PATH_MAX + 80];
  char manifest[HOST_PATH_MAX];
  if (env_value("ZEPT_DATA_DIR") && data_path(manifest, sizeof manifest, MANIFEST_NAME))
    std::snprintf(advice, sizeof advice, "Delete %s to extract the game files from the disc again.", manifest);
  else
    std::snprintf(advice, sizeof advice, "Delete Data%c%s to extract the game files from the disc again.", HOST_SEP,
                  MANIFEST_NAME);
  return advice;
}

bool manifest_valid() {
  std::vector<std::string> listed;
  if (!read_listed(&listed) || listed.empty()) return false;
  for (const std::string& line : listed) {
    char path[HOST_PATH_MAX];
    if (!data_path(path, sizeof path, line.c_str()) || !file_is_regular(path) || data_path_leads_outside(path))
      return false;
  }
  return true;
}

std::vector<std::string> manifest_files() {
  std::vector<std::string> listed;
  if (!read_listed(&listed)) listed.clear();
  return listed;
}

bool manifest_says_dreamcast() {
  std::FILE* f = open_manifest();
  if (!f) return false;
  char line[256];
  bool too_long;
  u32 left = MANIFEST_MAX_BYTES;
  bool first = read_line(f, line, sizeof line, &too_long, &left);
  std::fclose(f);
  return first && std::strstr(line, "source: dreamcast") != nullptr;
}

void manifest_write(const char* header, const std::vector<std::string>& targets) {
  char path[HOST_PATH_MAX];
  if (!data_path(path, sizeof path, MANIFEST_NAME)) fatal_error("the Data folder's path is too long: %s", data_folder());
  PartFile out(path);
  out.print(header);
  out.print("\n");
  for (const std::string& t : targets) {
    out.print(t.c_str());
    out.print("\n");
  }
  out.commit();
}
