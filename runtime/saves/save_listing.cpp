// The listing of a kind's saves, newest first, as the game's card screens show them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/saves/save_files.h"
#include "runtime/saves/saves.h"

namespace {

// One save found in the folder, held until the whole folder is read, because sorting and the cut
// to the newest need every candidate first. The name is at most 10 characters in 16 zeroed bytes,
// so it stays terminated for strcmp and for the copy out.
struct Listed {
  char name[16];
  u64 time;
};

}  // namespace

int saves_list(int kind, char* names, u32* kinds) {
  // Cleared before any return, so a refused kind or a failed path still leaves an empty listing.
  if (names) std::memset(names, 0, SAVES_LISTED * SAVE_LIST_ENTRY);
  if (kinds)
    for (int i = 0; i < SAVES_LISTED; ++i) kinds[i] = SAVE_KIND_EMPTY;
  if (!saves_import_done) {
    // Set before the import runs, so a failed import is not tried again; importing before the scan
    // lets this first listing include the new files.
    saves_import_done = true;
    saves_import_mcs();
  }
  if (kind < 0 || kind > 1) return 0;
  saves_select_kind(kind);

  char folder[HOST_PATH_MAX];
  if (!save_kind_path(kind, folder, sizeof folder)) return 0;
  const char* extension = save_kind_extension(kind);
  const std::size_t extension_length = std::strlen(extension);
  std::vector<Listed> listed;
  DirListing* listing = dir_open(folder);
  DirEntry entry;
  while (listing && dir_next(listing, &entry)) {
    std::size_t length = std::strlen(entry.name);
    if (entry.is_directory || length <= extension_length || !save_name_ends_with(entry.name, length, extension))
      continue;
    std::size_t base = length - extension_length;
    // A device name was given a "_" so that Windows takes it as a file.
    if (base > 1 && entry.name[base - 1] == '_' && file_name_is_device(entry.name, base - 1)) --base;
    if (base > static_cast<std::size_t>(SAVE_NAME_MAX)) {
      trace_line("saves: %s left out (name longer than %d)", entry.name, SAVE_NAME_MAX);
      continue;
    }
    char path[HOST_PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s%c%s", folder, HOST_SEP, entry.name);
    if (n < 0 || n >= static_cast<int>(sizeof path)) continue;
    std::FILE* f = save_open_checked(path, kind, nullptr);
    if (!f) {
      log_line("saves: %s isn't a save", path);
      continue;
    }
    std::fclose(f);
    Listed l{};
    std::memcpy(l.name, entry.name, base);
    l.time = entry.last_write_time;
    listed.push_back(l);
  }
  dir_close(listing);

  // Equal times fall back to the name, so the order does not depend on the directory's.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.time != b.time ? a.time > b.time : std::strcmp(a.name, b.name) < 0;
  });
  if (listed.size() > static_cast<std::size_t>(SAVES_LISTED)) {
    log_line("saves: %d %s, the game lists the newest %d", static_cast<int>(listed.size()), save_kind_folder(kind),
             SAVES_LISTED);
    // Cut only after sorting, so the oldest drop out and the caller's 15 entries are not overrun.
    listed.resize(SAVES_LISTED);
  }
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (names) std::memcpy(names + SAVE_LIST_ENTRY * i, listed[i].name, sizeof listed[i].name);
    if (kinds) kinds[i] = static_cast<u32>(kind);
  }
  return static_cast<int>(listed.size());
}
