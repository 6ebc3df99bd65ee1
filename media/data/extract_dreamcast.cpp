// Extraction from the Dreamcast edition's GD-ROM image: the files of its root directory, each
// into the folder of its extension, and the manifest.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/data/data_folder.h"
#include "media/data/data_names.h"
#include "media/data/extract.h"
#include "media/data/manifest.h"
#include "media/data/part_file.h"
#include "media/gdrom/gdi_reader.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

namespace {

// Filled in two stages: listing the disc sets name, lba and size, and extract_dreamcast later
// gives a target to the entries it wants.
struct DiscFileEntry {
  char name[64];  // as the disc lists it
  u32 lba;
  u32 size;
  char target[96];  // empty: not extracted
};

constexpr const char* not_extracted[] = {"1ST_READ.BIN", "IP.BIN",      "TEST.BIN",     "SIZES.FOO",
                                         "VSSVER.SCC",   "AUDIO64.DRV", "SKVANS_T.PSX"};
// Files above PIECE_LIMIT are read PIECE bytes at a time, so memory stays bounded. PIECE has to
// remain a multiple of 2048, because each piece starts at sector lba + k / 2048.
constexpr u32 PIECE_LIMIT = 8u << 20;
constexpr u32 PIECE = 1u << 20;

// Called for each listed file, with `user` pointing to the vector. A path with a '/' lies in a
// sub-folder and is dropped. A name over 63 characters is dropped rather than cut, since a cut
// name could collide with another.
void dc_collect_root_file(const char* path, u32 lba, u32 size, void* user) {
  if (std::strchr(path, '/') || std::strlen(path) > 63) return;
  auto* files = static_cast<std::vector<DiscFileEntry>*>(user);
  DiscFileEntry e{};
  std::snprintf(e.name, sizeof e.name, "%s", path);
  e.lba = lba;
  e.size = size;
  files->push_back(e);
}

void lower_copy(const char* name, char* out, int size) {
  int n = 0;
  for (; name[n] && n < size - 1; ++n) out[n] = name[n] >= 'A' && name[n] <= 'Z' ? name[n] + 32 : name[n];
  out[n] = 0;
}

// Expects a lower-case name, as the comparisons are case-sensitive. With the code "ware",
// skware.psx, skware_o.psx, skwarel2.psx and skwareo2.psx are levels, but skwarex.psx is not. A
// failed match goes on to the next code, because one code may be the beginning of another.
bool is_dreamcast_level(const char* lower, const LevelCodes& codes) {
  if (!name_ends_with(lower, ".psx") || std::strncmp(lower, "sk", 2) != 0) return false;
  for (int i = 0; i < codes.count; ++i) {
    std::size_t n = std::strlen(codes.codes[i]);
    if (std::strncmp(lower + 2, codes.codes[i], n) != 0) continue;
    const char* rest = lower + 2 + n;
    if (rest[0] == '.' || rest[0] == '_' || ((std::strncmp(rest, "l2", 2) == 0 || std::strncmp(rest, "o2", 2) == 0) && rest[2] == '.'))
      return true;
  }
  return false;
}

// The movie table holds PS1 names, so the extension is swapped before comparing: "foo.sfd" is
// looked up as "foo.STR".
bool is_song(const char* lower, const DataMovieList& movies) {
  const char* dot = std::strrchr(lower, '.');
  int stem = dot ? static_cast<int>(dot - lower) : static_cast<int>(std::strlen(lower));
  char as_str[80];
  std::snprintf(as_str, sizeof as_str, "%.*s.STR", stem, lower);
  for (int i = 0; i < movies.count; ++i)
    if (movies.movies[i].song && name_equal(as_str, movies.movies[i].name)) return true;
  return false;
}

// Writes through a PartFile, which is abandoned before a read failure ends the process. The commit
// runs in the background, so the caller must call part_files_finish before relying on the file.
void write_file(const DiscFileEntry& f, const std::string& target, const char* gdi) {
  PartFile out(target.c_str());
  if (f.size > PIECE_LIMIT) {
    std::vector<u8> piece(PIECE);
    // k is 64-bit because a 32-bit counter could wrap for a size near 4 GiB and the loop would not
    // end. The third piece has k = 2097152 and starts 1024 sectors after lba.
    for (u64 k = 0; k < f.size; k += PIECE) {
      u32 n = f.size - k < PIECE ? static_cast<u32>(f.size - k) : PIECE;
      if (!gdi_read(f.lba + static_cast<u32>(k / 2048), n, piece.data())) {
        out.abandon();
        extraction_fatal("cannot read %s from %s", f.name, gdi);
      }
      out.write(piece.data(), n);
    }
  } else {
    std::vector<u8> data(f.size);
    if (!gdi_read(f.lba, f.size, data.data())) {
      out.abandon();
      extraction_fatal("cannot read %s from %s", f.name, gdi);
    }
    out.write(data.data(), data.size());
  }
  out.commit_in_background();
}

// Whether the file at `target` holds the disc file's bytes (a disc that cannot be read counts as
// the same: nothing is taken from it).
bool same_as_disc(const DiscFileEntry& f, const std::string& target) {
  std::FILE* in = file_open_read(target.c_str());
  if (!in) return false;
  std::vector<u8> disc(PIECE), have(PIECE);
  bool same = true;
  for (u64 k = 0; same && k < f.size; k += PIECE) {
    u32 n = f.size - k < PIECE ? static_cast<u32>(f.size - k) : PIECE;
    // A failed disc read makes the first operand true, so the comparison is skipped. Lengths are
    // not compared here: the caller has already checked the size.
    same = !gdi_read(f.lba + static_cast<u32>(k / 2048), n, disc.data()) ||
           (std::fread(have.data(), 1, n, in) == n && std::memcmp(have.data(), disc.data(), n) == 0);
  }
  std::fclose(in);
  if (!same) log_line("note: %s differs from the disc's; it is extracted again", target.c_str());
  return same;
}

}  // namespace

// Names are sorted into folders and the disc is recognised before anything is written. The
// manifest comes last, once the files it lists are in place.
void extract_dreamcast(const DataMovieList& movies, bool checking) {
  // With a valid manifest (`checking`) the image only checks the Data folder: an image that is
  // gone or is not the game leaves it as it is.
  char gdi[HOST_PATH_MAX];
  if (!locate_gdi(gdi)) {
    if (checking) return;
    extraction_fatal(
        "The Dreamcast disc image is gone, and some files are missing from the Data folder. Put the .gdi of Zeptiva "
        "(Dreamcast) and its track files next to %s, or set ZEPT_DISC to the .gdi.",
        HOST_PROGRAM_NAME);
  }
  if (!gdi_open(gdi)) {
    if (!checking) extraction_fatal("%s is not a Dreamcast disc image of Zeptiva", gdi);
    log_line("note: the Data folder is not checked against %s: it is not a Dreamcast disc image of Zeptiva", gdi);
    return;
  }
  std::vector<DiscFileEntry> files;
  files.reserve(1024);
  gdi_list_files(dc_collect_root_file, &files, true);  // only the root's files are kept

  LevelCodes codes;
  // A separate pass, because a level's .psx may be listed before the _t.trg that gives its code.
  // The names are lowered first so that the codes match in is_dreamcast_level.
  for (const DiscFileEntry& f : files) {
    char lower[64];
    lower_copy(f.name, lower, sizeof lower);
    codes.add_from(lower);
  }
  bool has_medals = false, has_dask = false;
  for (DiscFileEntry& f : files) {
    bool skipped = false;
    for (const char* n : not_extracted) skipped |= name_equal(f.name, n);
    if (skipped) continue;
    if (!disc_name_is_safe(f.name)) {
      char shown[64];
      printable_name(f.name, shown, sizeof shown);
      log_line("dc: \"%s\" is not a usable file name; skipped", shown);
      // The target stays empty, so the later passes and the manifest leave this file out.
      continue;
    }
    char lower[64];
    lower_copy(f.name, lower, sizeof lower);
    const char* folder;
    // The level test has to come first, since data_folder_for would put every .psx in Models.
    if (is_dreamcast_level(lower, codes)) folder = "Levels";
    else if (name_ends_with(lower, ".sfd")) folder = is_song(lower, movies) ? "Music" : "Movies";
    else folder = data_folder_for(lower, true);
    std::snprintf(f.target, sizeof f.target, "%s\\%s", folder, lower);
    has_medals |= std::strcmp(f.target, "Models\\skmedals.psx") == 0;
    has_dask |= std::strcmp(f.target, "Models\\dask.psx") == 0;
  }
  // These two models identify the game. They are recognised by their full targets, so a change to
  // the folder rules above can make a good disc fail here.
  if (!has_medals || !has_dask) {
    gdi_close();
    if (!checking) extraction_fatal("%s is not Zeptiva for the Dreamcast", gdi);
    log_line("note: the Data folder is not checked against %s: it is not Zeptiva for the Dreamcast", gdi);
    return;
  }

  // Runs parallel to `files`. After the loop below, an empty string means there is nothing to
  // write: the file is either not wanted or already complete.
  std::vector<std::string> targets(files.size());
  int missing = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].target[0]) continue;
    targets[i] = data_target(files[i].target);
    // Without a valid manifest every file is compared with the disc's, not only its size.
    if (data_target_complete(targets[i], files[i].size) && (checking || same_as_disc(files[i], targets[i])))
      targets[i].clear();
    else ++missing;
  }
  // Without a valid manifest the function goes on even when nothing is missing, because the
  // manifest still has to be written.
  if (checking && missing == 0) {
    gdi_close();
    return;
  }
  log_line("extracting %d game files from the Dreamcast disc %s to %s", missing, gdi, data_folder());
  int count = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (targets[i].empty()) continue;
    std::string folder = targets[i].substr(0, targets[i].find_last_of(HOST_SEP));
    std::string failure;
    if (!make_data_folder(folder.c_str(), &failure)) extraction_fatal("%s", failure.c_str());
    ++count;
    // Progress is logged at every 50th file and at the last: for 120 files, at 50, 100 and 120.
    if (count % 50 == 0 || count == missing) log_line("  [%d/%d] %s", count, missing, files[i].target);
    write_file(files[i], targets[i], gdi);
  }
  // Has to precede the manifest, since write_file leaves its commits to the background.
  part_files_finish();
  gdi_close();
  // Lists every file that has a target, including those that were already complete, not just the
  // ones extracted now.
  std::vector<std::string> listed;
  for (const DiscFileEntry& f : files)
    if (f.target[0]) listed.push_back(f.target);
  manifest_write(MANIFEST_DREAMCAST_HEADER, listed);
}
