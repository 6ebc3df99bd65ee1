#include "media/data/data_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/data/data_folder.h"
#include "media/data/manifest.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

static std::vector<DataIndexEntry> index_entries;
// The game's own files, where extraction put them: a name the game asks for is one of these
// when it is one, whatever else of that name lies in the folder.
static std::vector<DataIndexEntry> game_entries;

const std::vector<DataIndexEntry>& data_index() { return index_entries; }

static void sort_by_name(std::vector<DataIndexEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const DataIndexEntry& a, const DataIndexEntry& b) {
    return name_compare(a.name.c_str(), b.name.c_str()) < 0;
  });
}

static const DataIndexEntry* find_by_name(const std::vector<DataIndexEntry>& entries, const char* name) {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const DataIndexEntry& e, const char* key) { return name_compare(e.name.c_str(), key) < 0; });
  return it != entries.end() && name_equal(it->name.c_str(), name) ? &*it : nullptr;
}

namespace {

struct Walk {
  // Folders already listed, by what they are rather than by path: a link back to a folder
  // above (or two links to the same one) is listed once, not again and again.
  std::vector<HostFileId> listed_folders;
  char real_root[HOST_PATH_MAX];  // the Data folder with its links followed; empty if unknown
};

// A link that leads out of the Data folder is not followed: it could reach the whole file system
// (a link to "/"), and files of other programs under game files' names.
bool leads_outside(const Walk& walk, const std::string& path) {
  char real[HOST_PATH_MAX];
  if (!walk.real_root[0] || !host_real_path(path.c_str(), real, sizeof real)) {
    log_line("note: %s is a link that leads nowhere the program can tell; the game does not follow it", path.c_str());
    return true;
  }
  if (host_path_within(real, walk.real_root)) return false;
  log_line("note: %s leads out of the Data folder (to %s); the game does not follow it", path.c_str(), real);
  return true;
}

void list_folder(Walk& walk, const std::string& folder) {
  HostFileId id;
  if (host_file_id(folder.c_str(), &id)) {
    if (std::find(walk.listed_folders.begin(), walk.listed_folders.end(), id) != walk.listed_folders.end()) {
      log_line("note: %s is a folder already listed (through a link); the game sees it once", folder.c_str());
      return;
    }
    walk.listed_folders.push_back(id);
  }
  DirListing* listing = dir_open(folder.c_str());
  if (!listing) return;
  DirEntry entry;
  while (dir_next(listing, &entry)) {
    if (entry.name[0] == '.') continue;
    std::string path = folder + HOST_SEP + entry.name;
    if (path.size() >= static_cast<std::size_t>(HOST_PATH_MAX)) {
      log_line("note: %s is too long a path; the game does not see it", path.c_str());
      continue;
    }
    if (entry.is_link && leads_outside(walk, path)) continue;
    if (entry.is_directory) {
      list_folder(walk, path);
      continue;
    }
    // The game's own files join the index from where extraction put them.
    if (const DataIndexEntry* game = find_by_name(game_entries, entry.name)) {
      if (!name_equal(game->path.c_str(), path.c_str()))
        log_line("note: %s has the name of the game's %s; the game ignores it", path.c_str(), game->path.c_str());
      continue;
    }
    index_entries.push_back({entry.name, std::move(path)});
  }
  dir_close(listing);
}

// A path relative to the Data folder that names a file inside it: every part of it a name a
// file of the folder may have (no "..", no drive).
bool stays_inside(const std::string& relative) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = relative.find_first_of("\\/", from);
    const std::string part = relative.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!disc_name_is_safe(part.c_str())) return false;
    if (end == std::string::npos) return true;
    from = end + 1;
  }
}

}  // namespace

void data_index_build(const std::vector<std::string>& game_files) {
  index_entries.clear();
  index_entries.reserve(1024);
  game_entries.clear();
  for (const std::string& relative : game_files) {
    char path[HOST_PATH_MAX], name[HOST_PATH_MAX];
    // A link at a game file's own path that leads out of the folder is not read either (the walk
    // below says so where it meets the link).
    if (!stays_inside(relative) || !data_path(path, sizeof path, relative.c_str()) || !file_is_regular(path) ||
        data_path_leads_outside(path))
      continue;
    base_name(relative.c_str(), name, sizeof name);
    game_entries.push_back({name, path});
  }
  sort_by_name(game_entries);
  Walk walk;
  if (!host_real_path(data_folder(), walk.real_root, sizeof walk.real_root)) walk.real_root[0] = 0;
  list_folder(walk, data_folder());
  index_entries.insert(index_entries.end(), game_entries.begin(), game_entries.end());
  sort_by_name(index_entries);
  for (std::size_t i = 1; i < index_entries.size(); ++i)
    if (name_equal(index_entries[i - 1].name.c_str(), index_entries[i].name.c_str()))
      log_line("note: %s and %s have the same name; the game sees one of them", index_entries[i - 1].path.c_str(),
               index_entries[i].path.c_str());
  trace_line("indexed %d files under %s (%d of them the game's own)", static_cast<int>(index_entries.size()),
             data_folder(), static_cast<int>(game_entries.size()));
}

void data_index_build() { data_index_build(manifest_files()); }

bool data_lookup(const char* name, char* path, int size) {
  char base[HOST_PATH_MAX];
  base_name(name, base, sizeof base);
  const DataIndexEntry* found = find_by_name(index_entries, base);
  if (!found || found->path.size() >= static_cast<std::size_t>(size)) return false;
  std::memcpy(path, found->path.c_str(), found->path.size() + 1);
  return true;
}

bool data_find_file(const char* name, char* path, int size) {
  if (data_lookup(name, path, size)) return true;
  char base[HOST_PATH_MAX];
  base_name(name, base, sizeof base);
  char film[80];
  film_name(base, film);
  return data_lookup(film, path, size);
}

namespace {
struct FilmRename {
  const char* movie;
  const char* film;
};
constexpr FilmRename film_renames[] = {
    {"QORALOGO", "lumitravex"},
    {"LOGO", "brelm"},
    {"TOLVARIN", "tolvarind"},
};
}  // namespace

void film_name(const char* movie, char* buffer) {
  char stem[64];
  std::snprintf(stem, sizeof stem, "%.63s", movie);
  if (char* dot = std::strrchr(stem, '.')) *dot = 0;
  for (const FilmRename& r : film_renames)
    if (name_equal(stem, r.movie)) {
      std::snprintf(stem, sizeof stem, "%s", r.film);
      break;
    }
  for (char* p = stem; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p += 32;
  std::snprintf(buffer, 80, "%s.sfd", stem);
}
