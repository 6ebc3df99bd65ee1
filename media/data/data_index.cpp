#include "media/data/data_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/data/data_folder.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

static std::vector<DataIndexEntry> index_entries;

const std::vector<DataIndexEntry>& data_index() { return index_entries; }

// Folders already listed, by what they are rather than by path: a link back to a folder above
// (or two links to the same one) is listed once, not again and again.
static std::vector<HostFileId> listed_folders;

static void list_folder(const std::string& folder) {
  HostFileId id;
  if (host_file_id(folder.c_str(), &id)) {
    if (std::find(listed_folders.begin(), listed_folders.end(), id) != listed_folders.end()) {
      log_line("note: %s is a folder already listed (through a link); the game sees it once", folder.c_str());
      return;
    }
    listed_folders.push_back(id);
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
    if (entry.is_directory) list_folder(path);
    else index_entries.push_back({entry.name, std::move(path)});
  }
  dir_close(listing);
}

void data_index_build() {
  index_entries.clear();
  index_entries.reserve(1024);
  listed_folders.clear();
  list_folder(data_folder());
  listed_folders.clear();
  std::stable_sort(index_entries.begin(), index_entries.end(), [](const DataIndexEntry& a, const DataIndexEntry& b) {
    return name_compare(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (std::size_t i = 1; i < index_entries.size(); ++i)
    if (name_equal(index_entries[i - 1].name.c_str(), index_entries[i].name.c_str()))
      log_line("note: %s and %s have the same name; the game sees one of them", index_entries[i - 1].path.c_str(),
               index_entries[i].path.c_str());
  trace_line("indexed %d files under %s", static_cast<int>(index_entries.size()), data_folder());
}

bool data_lookup(const char* name, char* path, int size) {
  char base[HOST_PATH_MAX];
  base_name(name, base, sizeof base);
  auto it = std::lower_bound(index_entries.begin(), index_entries.end(), base,
                             [](const DataIndexEntry& e, const char* key) { return name_compare(e.name.c_str(), key) < 0; });
  if (it == index_entries.end() || !name_equal(it->name.c_str(), base)) return false;
  if (it->path.size() >= static_cast<std::size_t>(size)) return false;
  std::memcpy(path, it->path.c_str(), it->path.size() + 1);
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
