// Extraction from the PS1 disc image: movies and songs as raw sectors, the CD.WAD files by
// CD.HED, a copy of the boot executable, and the manifest.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/cd/disc_image.h"
#include "media/cd/sector_check.h"
#include "media/data/cd_hed.h"
#include "media/data/data_folder.h"
#include "media/data/extract.h"
#include "media/data/manifest.h"
#include "media/data/part_file.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/game_image.h"

namespace {

constexpr u32 RUN_SECTORS = 64;
constexpr const char* WRONG_DISC = "%s is not on the disc image. Is it Zeptiva (USA)?";

void make_folder(const std::string& folder) {
  std::string failure;
  if (!make_data_folder(folder.c_str(), &failure)) extraction_fatal("%s", failure.c_str());
}

void make_folder_of(const std::string& path) { make_folder(path.substr(0, path.find_last_of(HOST_SEP))); }

std::string shown_name(const char* name) {
  char shown[HOST_PATH_MAX];
  printable_name(name, shown, sizeof shown);
  return shown;
}

// What reading whole sectors of the image for a file gave: all of them intact, or the first
// that could not be read or is damaged.
struct DiscRead {
  bool ok = true;
  u32 lba = 0;                               // the sector that failed
  SectorDamage damage = SectorDamage::None;  // None: it could not be read at all
};

// `count` whole sectors from `lba` on, each one checked.
DiscRead read_raw(u32 lba, u32 count, u8* raw) {
  DiscSectorDamage failed;
  if (!cd_read_checked_sectors(lba, count, raw, &failed)) return {false, failed.lba, failed.damage};
  return {};
}

// What failed, for the messages: "sector 123 of the disc image is damaged (...)".
std::string read_problem(const DiscRead& r) {
  char text[160];
  if (r.damage == SectorDamage::None) std::snprintf(text, sizeof text, "sector %u of the disc image cannot be read", r.lba);
  else
    std::snprintf(text, sizeof text, "sector %u of the disc image is damaged (%s)", r.lba, cd_sector_damage_text(r.damage));
  return text;
}

enum class SectorInMessage { No, Yes };

// Ends the extraction at a sector that failed; nothing of the file has been written. A sector
// that cannot be read at all is named where the message always named it (movies and songs).
[[noreturn]] void read_fatal(const char* name, const DiscRead& r, SectorInMessage sector = SectorInMessage::No) {
  if (r.damage == SectorDamage::None) {
    if (sector == SectorInMessage::Yes)
      extraction_fatal("cannot read %s from the disc image (sector %u)", shown_name(name).c_str(), r.lba);
    extraction_fatal("cannot read %s from the disc image", shown_name(name).c_str());
  }
  extraction_fatal("cannot extract %s: %s. Nothing is written from it: make a new image of your disc, and the next "
                   "start extracts it",
                   shown_name(name).c_str(), read_problem(r).c_str());
}

// A file the image's file system did not give: when the lookup met a damaged sector, the
// extraction ends naming the file and that sector (the disc is the game's, its image is
// damaged); else as not the game's disc.
[[noreturn]] void missing_from_disc(const char* name, const DiscSectorDamage& damaged) {
  if (damaged.damage != SectorDamage::None) read_fatal(name, {false, damaged.lba, damaged.damage});
  extraction_fatal(WRONG_DISC, name);
}

void find_on_disc(const char* path, const char* name, u32* lba, u32* size) {
  DiscSectorDamage damaged;
  if (!iso9660_find(path, lba, size, &damaged)) missing_from_disc(name, damaged);
}

// 1. Movies and songs, copied as whole raw sectors.
void extract_movies(const DataMovieList& movies, bool disc) {
  std::vector<const DataMovie*> missing;
  std::vector<std::string> targets;
  for (int i = 0; i < movies.count; ++i) {
    const DataMovie& m = movies.movies[i];
    if (!disc_name_is_safe(m.name)) {
      char shown[64];
      printable_name(m.name, shown, sizeof shown);
      log_line("movie name \"%s\" is not a usable file name; skipped", shown);
      continue;
    }
    char relative[80];
    std::snprintf(relative, sizeof relative, "%s\\%.63s", m.song ? "Music" : "Movies", m.name);
    std::string target = data_target(relative);
    if (file_exists(target.c_str())) {
      // With the disc at hand, the copy is checked against it too. Without it a copy is taken as
      // it is, unless it leads out of the Data folder, where the game reads nothing: then the
      // folder is not complete, as with any other game file there.
      if (!disc) {
        if (!data_path_leads_outside(target.c_str())) continue;
      } else {
        u32 lba = 0, size = 0;
        if (!iso9660_find(m.disc_name, &lba, &size) ||
            data_target_complete(
                target, static_cast<u64>((static_cast<u64>(size) + CD_USER_SIZE - 1) / CD_USER_SIZE) * CD_SECTOR_SIZE))
          continue;
      }
    }
    missing.push_back(&m);
    targets.push_back(target);
  }
  if (missing.empty()) return;
  log_line("extracting %d movies and songs from the disc to %s", static_cast<int>(missing.size()), data_folder());
  for (const char* folder : {"Music", "Movies"}) make_folder(data_target(folder));
  std::vector<u8> run(RUN_SECTORS * CD_SECTOR_SIZE);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    const DataMovie& m = *missing[i];
    log_line("  [%d/%d] %s", static_cast<int>(i + 1), static_cast<int>(missing.size()), m.name);
    // By the table's whole name, so that a movie inside a folder of the disc is found.
    u32 lba = 0, size = 0;
    find_on_disc(m.disc_name, m.name, &lba, &size);
    u32 sectors = static_cast<u32>((static_cast<u64>(size) + CD_USER_SIZE - 1) / CD_USER_SIZE);
    PartFile out(targets[i].c_str());
    for (u32 done = 0; done < sectors; done += RUN_SECTORS) {
      u32 n = sectors - done < RUN_SECTORS ? sectors - done : RUN_SECTORS;
      if (DiscRead r = read_raw(lba + done, n, run.data()); !r.ok) {
        out.abandon();
        read_fatal(m.name, r, SectorInMessage::Yes);
      }
      out.write(run.data(), static_cast<std::size_t>(n) * CD_SECTOR_SIZE);
    }
    out.commit_in_background();
  }
  part_files_finish();
}

// The `size` bytes of user data from `lba` on into `out`, read in runs of whole sectors.
DiscRead read_user_data(u32 lba, u32 size, u8* out, std::vector<u8>& run) {
  u32 sectors = static_cast<u32>((static_cast<u64>(size) + CD_USER_SIZE - 1) / CD_USER_SIZE);
  for (u32 done = 0; done < sectors; done += RUN_SECTORS) {
    u32 n = sectors - done < RUN_SECTORS ? sectors - done : RUN_SECTORS;
    if (DiscRead r = read_raw(lba + done, n, run.data()); !r.ok) return r;
    for (u32 k = 0; k < n; ++k) {
      u64 at = static_cast<u64>(done + k) * CD_USER_SIZE;
      u32 chunk = size - at < CD_USER_SIZE ? static_cast<u32>(size - at) : CD_USER_SIZE;
      std::memcpy(out + at, run.data() + k * CD_SECTOR_SIZE + CD_USER_OFFSET, chunk);
    }
  }
  return {};
}

// CD.HED's entries. A missing or damaged CD.HED ends the extraction, or, where the Data folder is
// only being checked against the disc (`checking`), leaves it as it is (false).
bool read_cd_hed(bool checking, std::vector<WadEntry>* entries) {
  const char* name = "\\CD.HED;1";
  std::string problem;
  u32 lba = 0, size = 0;
  std::vector<u8> hed, run(RUN_SECTORS * CD_SECTOR_SIZE);
  DiscSectorDamage damaged;
  if (!iso9660_find(name, &lba, &size, &damaged)) {
    if (!checking) missing_from_disc(name, damaged);
    problem = damaged.damage == SectorDamage::None
                  ? "the image has no CD.HED"
                  : "its CD.HED cannot be read: " + read_problem({false, damaged.lba, damaged.damage});
  } else if (size > CD_HED_SIZE_MAX) {
    problem = "CD.HED is damaged";
  } else {
    hed.resize(size);
    if (DiscRead r = read_user_data(lba, size, hed.data(), run); !r.ok) {
      // A damaged CD.HED would give its files wrong names and places: none is taken from it.
      if (!checking) read_fatal(name, r);
      problem = "its CD.HED cannot be read: " + read_problem(r);
    } else if (!cd_hed_parse(hed.data(), size, entries)) {
      problem = "CD.HED is damaged";
    }
  }
  if (problem.empty()) return true;
  if (!checking) extraction_fatal("%s", problem.c_str());
  log_line("note: the Data folder is not checked against the disc image: %s", problem.c_str());
  return false;
}

// Whether the file at `target` holds the bytes of the entry on the disc; a damaged sector of the
// disc ends the extraction (nothing is taken from it). An entry outside CD.WAD is left to the
// extraction's own check.
bool same_as_disc(const std::string& target, const WadEntry& e, u32 wad_lba, u32 wad_size, std::vector<u8>& run,
                  std::vector<u8>& user) {
  if (e.offset % CD_USER_SIZE != 0 || static_cast<u64>(e.offset) + e.size > wad_size) return true;
  std::FILE* f = file_open_read(target.c_str());
  if (!f) return false;
  std::vector<u8> have(RUN_SECTORS * CD_USER_SIZE);
  bool same = true;
  const u32 first = wad_lba + e.offset / CD_USER_SIZE;
  for (u64 done = 0; same && done < e.size; done += RUN_SECTORS * CD_USER_SIZE) {
    u32 n = static_cast<u32>(e.size - done < RUN_SECTORS * CD_USER_SIZE ? e.size - done : RUN_SECTORS * CD_USER_SIZE);
    if (DiscRead r = read_user_data(first + static_cast<u32>(done / CD_USER_SIZE), n, user.data(), run); !r.ok) {
      std::fclose(f);
      read_fatal(e.name, r);
    }
    same = std::fread(have.data(), 1, n, f) == n && std::memcmp(have.data(), user.data(), n) == 0;
  }
  std::fclose(f);
  if (!same) log_line("note: %s differs from the disc's; it is extracted again", target.c_str());
  return same;
}

// 5. The CD.WAD files whose targets are missing, or, without `checking`, differ from the disc.
// How many were extracted. With `checking` (a valid manifest) only their sizes are compared, and
// nothing is said when nothing is missing.
int extract_wad(const std::vector<WadEntry>& entries, bool checking) {
  std::vector<const WadEntry*> missing;
  std::vector<std::string> targets;
  std::vector<u8> run(RUN_SECTORS * CD_SECTOR_SIZE), user(RUN_SECTORS * CD_USER_SIZE);
  u32 wad_lba = 0, wad_size = 0;
  if (!checking) find_on_disc("\\CD.WAD;1", "CD.WAD", &wad_lba, &wad_size);
  for (const WadEntry& e : entries) {
    std::string target = data_target(e.target);
    if (data_target_complete(target, e.size) && (checking || same_as_disc(target, e, wad_lba, wad_size, run, user)))
      continue;
    missing.push_back(&e);
    targets.push_back(target);
  }
  if (checking && missing.empty()) return 0;
  if (checking) find_on_disc("\\CD.WAD;1", "CD.WAD", &wad_lba, &wad_size);
  log_line("extracting %d game files from the disc to %s", static_cast<int>(missing.size()), data_folder());
  std::string made_folder;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    const WadEntry& e = *missing[i];
    if (e.offset % CD_USER_SIZE != 0 || static_cast<u64>(e.offset) + e.size > wad_size)
      extraction_fatal("CD.HED entry %s is outside CD.WAD", shown_name(e.name).c_str());
    std::string folder = targets[i].substr(0, targets[i].find_last_of(HOST_SEP));
    if (folder != made_folder) {
      make_folder_of(targets[i]);
      made_folder = folder;
    }
    int count = static_cast<int>(i + 1);
    if (count % 50 == 0 || i + 1 == missing.size())
      log_line("  [%d/%d] %s", count, static_cast<int>(missing.size()), shown_name(e.target).c_str());
    // Run by run, so that no entry needs more memory than a run whatever size it claims.
    PartFile out(targets[i].c_str());
    u32 first = wad_lba + e.offset / CD_USER_SIZE;
    for (u64 done = 0; done < e.size; done += RUN_SECTORS * CD_USER_SIZE) {
      u32 n = static_cast<u32>(e.size - done < RUN_SECTORS * CD_USER_SIZE ? e.size - done : RUN_SECTORS * CD_USER_SIZE);
      if (DiscRead r = read_user_data(first + static_cast<u32>(done / CD_USER_SIZE), n, user.data(), run); !r.ok) {
        out.abandon();
        read_fatal(e.name, r);
      }
      out.write(user.data(), n);
    }
    out.commit_in_background();
  }
  part_files_finish();
  return static_cast<int>(missing.size());
}

// Whether the Data folder's copy of the executable passes the game image's checks.
bool game_image_copy_usable(const std::string& target) {
  std::vector<u8> exe;
  const char* why = nullptr;
  return !data_path_leads_outside(target.c_str()) && read_game_image_copy(target.c_str(), &exe) &&
         game_image_check(exe.data(), exe.size(), &why);
}

// The boot executable named by SYSTEM.CNF, so that a complete Data folder needs no disc. True
// when the Data folder holds a copy that passes the game image's checks. With `recheck` a copy
// that passes them is compared with the disc's too, and replaced when it differs.
bool extract_game_image(bool recheck) {
  std::string target = data_target(DATA_GAME_IMAGE);
  const bool usable = game_image_copy_usable(target);
  if (usable && !recheck) return true;
  std::vector<u8> exe, run(RUN_SECTORS * CD_SECTOR_SIZE);
  const char* why = nullptr;
  u32 lba = 0, size = 0;
  char boot[64];
  DiscSectorDamage damaged;
  DiscRead r;
  if (!iso9660_find("SYSTEM.CNF", &lba, &size, &damaged)) r = {false, damaged.lba, damaged.damage};
  if (r.ok && (size == 0 || size > 4096)) {
    log_line("note: the disc image has no SYSTEM.CNF; the game's executable is not copied to the Data folder");
    return usable;
  }
  std::vector<u8> cnf(size);
  if (r.ok) r = read_user_data(lba, size, cnf.data(), run);
  if (!r.ok) {
    log_line("note: the disc's SYSTEM.CNF cannot be read (%s); the game's executable is not copied to the Data folder",
             read_problem(r).c_str());
    return usable;
  }
  if (!system_cnf_boot_name(reinterpret_cast<const char*>(cnf.data()), size, boot, sizeof boot) ||
      !iso9660_find(boot, &lba, &size) || size > 2 * (PSX_EXE_HEADER_SIZE + PSX_IMAGE_SIZE)) {
    log_line("note: the disc's SYSTEM.CNF names no usable executable; it is not copied to the Data folder");
    return usable;
  }
  exe.resize(size);
  if (r = read_user_data(lba, size, exe.data(), run); !r.ok) read_fatal(boot, r);
  if (!game_image_check(exe.data(), exe.size(), &why)) {
    log_line("note: the disc's executable %s %s; it is not copied to the Data folder", boot, why);
    return usable;
  }
  if (usable) {
    std::vector<u8> copy;
    if (read_game_image_copy(target.c_str(), &copy) && copy == exe) return true;
    log_line("note: %s differs from the disc's executable; it is copied again", target.c_str());
  }
  make_folder_of(target);
  PartFile out(target.c_str());
  out.write(exe.data(), exe.size());
  out.commit();
  return true;
}

}  // namespace

bool read_game_image_copy(const char* path, std::vector<u8>* exe) {
  return file_read_whole(path, 2 * (PSX_EXE_HEADER_SIZE + PSX_IMAGE_SIZE), exe);
}

void extract_ps1(const DataMovieList& movies) {
  // A valid manifest needs no disc; with the disc at hand every file is still checked against
  // it, so that a short file that a damaged image left behind is mended.
  bool disc = cd_disc_image_ready();
  extract_movies(movies, disc);
  // A damaged copy of the executable is copied again (the manifest lists it, so removing it
  // makes the check below fail).
  std::string exe = data_target(DATA_GAME_IMAGE);
  const bool exe_kept = file_exists(exe.c_str()) && game_image_copy_usable(exe);
  if (file_exists(exe.c_str()) && !exe_kept) {
    log_line("note: %s is not the game's executable; it is copied from the disc again", exe.c_str());
    // Not through a link out of the Data folder at its folder's place (copying it stops there).
    if (!data_path_leads_outside(exe.substr(0, exe.find_last_of(HOST_SEP)).c_str())) file_delete(exe.c_str());
  }
  bool listed = manifest_valid();
  std::vector<WadEntry> entries;
  if (!listed || (disc && read_cd_hed(true, &entries))) {
    if (!listed) read_cd_hed(false, &entries);
    int extracted = extract_wad(entries, listed);
    // A Data folder without the executable is not complete: with the disc at hand it is copied
    // (a damaged SYSTEM.CNF sector, say, may have kept it out before).
    if (!listed || extracted > 0 || !exe_kept) {
      std::vector<std::string> targets;
      targets.reserve(entries.size() + 1);
      for (const WadEntry& e : entries) targets.push_back(e.target);
      if (extract_game_image(!listed)) targets.push_back(DATA_GAME_IMAGE);
      manifest_write(MANIFEST_PS1_HEADER, targets);
    }
  }
  zept_call(data_write_playlist, &movies);
}
