// Start-up's data step: which disc the data come from, extraction of what is missing, the index.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/cd/disc_image.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/extract.h"
#include "media/data/manifest.h"
#include "media/data/part_file.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/game_image.h"
#include "runtime/startup/host_startup.h"

namespace {

struct Listed {
  std::string name;
  bool folder;
};

std::vector<Listed> list_sorted(const char* folder) {
  std::vector<Listed> out;
  DirListing* listing = dir_open(folder);
  if (!listing) return out;
  DirEntry e;
  while (dir_next(listing, &e)) out.push_back({e.name, e.is_directory});
  dir_close(listing);
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return out;
}

}  // namespace

std::string data_target(const char* relative) {
  char path[HOST_PATH_MAX];
  if (!data_path(path, sizeof path, relative)) extraction_fatal("the path of %s in %s is too long", relative, data_folder());
  return path;
}

// A target is complete when it is a file of the size the disc gives it: one that a damaged
// image wrote short (or a folder, a FIFO in its place) is extracted again.
bool data_target_complete(const std::string& target, u64 size) {
  if (!file_exists(target.c_str())) return false;
  if (data_path_leads_outside(target.c_str())) {
    log_line("note: %s leads out of the Data folder; the game's file is extracted in its place", target.c_str());
    return false;
  }
  u64 have = file_is_regular(target.c_str()) ? file_size(target.c_str()) : ~0ull;
  if (have == size) return true;
  if (have == ~0ull) log_line("note: %s is not a file; it is extracted again", target.c_str());
  else
    log_line("note: %s has %llu bytes where the disc gives %llu; it is extracted again", target.c_str(),
             static_cast<unsigned long long>(have), static_cast<unsigned long long>(size));
  return false;
}

bool find_gdi(const char* folder, char* path, int depth) {
  std::vector<Listed> entries = list_sorted(folder);
  for (const Listed& e : entries) {
    if (e.folder || e.name.size() <= 3 || !name_ends_with(e.name.c_str(), ".gdi")) continue;
    int n = std::snprintf(path, HOST_PATH_MAX, "%s%c%s", folder, HOST_SEP, e.name.c_str());
    if (n > 0 && n < HOST_PATH_MAX) return true;
  }
  if (depth <= 0) return false;
  for (const Listed& e : entries) {
    if (!e.folder || e.name[0] == '.' || name_equal(e.name.c_str(), "Data")) continue;
    char sub[HOST_PATH_MAX];
    int n = std::snprintf(sub, sizeof sub, "%s%c%s", folder, HOST_SEP, e.name.c_str());
    if (n > 0 && n < HOST_PATH_MAX && find_gdi(sub, path, depth - 1)) return true;
  }
  return false;
}

bool locate_gdi(char* path) {
  if (const char* disc = std::getenv("ZEPT_DISC")) {
    std::size_t n = std::strlen(disc);
    if (n <= 3 || n >= static_cast<std::size_t>(HOST_PATH_MAX) || !name_ends_with(disc, ".gdi") ||
        !file_is_regular(disc))
      return false;
    std::memcpy(path, disc, n + 1);
    return true;
  }
  const char* exe = exe_folder_path();
  if (find_gdi(exe, path, 1)) return true;
  char above[HOST_PATH_MAX];
  int n = std::snprintf(above, sizeof above, "%s%c..%c..", exe, HOST_SEP, HOST_SEP);
  return n > 0 && n < HOST_PATH_MAX && find_gdi(above, path, 1);
}

void prepare_game_data() {
  DataMovieList movies = movie_list_build();
  bool dreamcast = manifest_says_dreamcast();
  if (!dreamcast) {
    char image[HOST_PATH_MAX], gdi[HOST_PATH_MAX];
    if (!manifest_valid() && !cd_find_disc_image(image, sizeof image)) {
      if (!locate_gdi(gdi))
        fatal_error(
            "The game data has to be extracted from your disc first, and no disc image was found. Put a raw .bin "
            "image (MODE2/2352) of Zeptiva (USA) for the PlayStation next to %s as zept1.bin, or the .gdi and "
            "track files of the Dreamcast version next to %s; or set ZEPT_DISC to either.",
            HOST_PROGRAM_NAME, HOST_PROGRAM_NAME);
      dreamcast = true;
    }
  }
  if (dreamcast) {
    data_set_dreamcast(true);
    // A valid manifest needs no disc; with the disc at hand the files are still checked.
    extract_dreamcast(movies, manifest_valid());
    zept_call(data_write_playlist, &movies);
    cd_set_no_disc(true);
    psx_ram_end = PSX_KSEG0 + PSX_RAM_SIZE;
  } else {
    data_set_dreamcast(false);
    extract_ps1(movies);  // and on to the index: PS1 data keep the disc and 2 MB of RAM
  }
  // The game's files are where extraction put them: the manifest lists the PS1 disc's CD.WAD
  // files and every file of the Dreamcast's; the PS1 movies and songs go by the movie list.
  std::vector<std::string> game_files = manifest_files();
  if (!dreamcast)
    for (int i = 0; i < movies.count; ++i)
      game_files.push_back(std::string(movies.movies[i].song ? "Music\\" : "Movies\\") + movies.movies[i].name);
  data_index_build(game_files);
  if (dreamcast) log_line("using the Dreamcast version's files");
}

bool data_load_game_image() {
  char path[HOST_PATH_MAX], disc[HOST_PATH_MAX];
  if (!data_path(path, sizeof path, DATA_GAME_IMAGE) || !file_is_regular(path)) return false;
  const bool have_disc = cd_find_disc_image(disc, sizeof disc);
  // A Data folder being checked against the disc (its manifest deleted, or a file it lists gone)
  // runs the disc's executable: the check may find the copy damaged and replace it.
  if (have_disc && !manifest_valid()) {
    trace_line("game image from the disc: the Data folder is checked against it");
    return false;
  }
  std::vector<u8> exe;
  const bool outside = data_path_leads_outside(path);
  const char* why = outside ? "leads out of the Data folder" : "cannot be read, or is too large for the game's executable";
  if (!outside && read_game_image_copy(path, &exe) && game_image_place(exe.data(), exe.size(), &why)) {
    trace_line("game image from %s", path);
    return true;
  }
  if (!have_disc)
    fatal_error("%s %s, and there is no disc image to copy the game's executable from again. Put a raw .bin image "
                "(MODE2/2352) of Zeptiva (USA) next to %s as zept1.bin, or set ZEPT_DISC, and the next start copies "
                "it.",
                path, why, HOST_PROGRAM_NAME);
  log_line("note: %s %s; the game's executable is taken from the disc", path, why);
  return false;
}

static void startup_data() { prepare_game_data(); }
static bool startup_dreamcast() { return data_is_dreamcast(); }
static bool startup_image_from_data() { return data_load_game_image(); }
ZEPT_FILL_HOOK(startup_prepare_data, startup_data);
ZEPT_FILL_HOOK(startup_data_is_dreamcast, startup_dreamcast);
ZEPT_FILL_HOOK(startup_load_game_image_from_data, startup_image_from_data);
