// The boot executable of the user's PS1 disc image, read for start-up: the file that the
// disc's SYSTEM.CNF names.
#include <cstdio>
#include <vector>

#include "media/cd/disc_image.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/game_image.h"

static bool fail(DiscExecutable* out, const char* why) {
  out->why = why;
  return false;
}

// A damaged sector of the file system (met by a lookup) or of a file read from the disc (`what`):
// the image is the game's, but damaged.
static bool damaged(DiscExecutable* out, const char* what, const DiscSectorDamage& d) {
  std::snprintf(out->damage, sizeof out->damage, "sector %u of its %s is damaged (%s)", d.lba, what,
                cd_sector_damage_text(d.damage));
  return fail(out, out->damage);
}

static bool read_disc_executable(DiscExecutable* out) {
  cd_open_disc_image();
  cd_find_disc_image(out->disc, sizeof out->disc);
  u32 lba = 0, size = 0;
  DiscSectorDamage d;
  if (!iso9660_find("SYSTEM.CNF", &lba, &size, &d))
    return d.damage != SectorDamage::None ? damaged(out, "file system", d) : fail(out, "it has no SYSTEM.CNF");
  if (size == 0 || size > 4096) return fail(out, "its SYSTEM.CNF is not a PS1 boot file");
  std::vector<char> cnf(size);
  if (!cd_read_image_file(lba, size, reinterpret_cast<u8*>(cnf.data()), &d))
    return d.damage != SectorDamage::None ? damaged(out, "SYSTEM.CNF", d) : fail(out, "its SYSTEM.CNF cannot be read");
  if (!system_cnf_boot_name(cnf.data(), cnf.size(), out->boot, sizeof out->boot))
    return fail(out, "its SYSTEM.CNF names no BOOT executable");
  if (!iso9660_find(out->boot, &lba, &size, &d))
    return d.damage != SectorDamage::None ? damaged(out, "file system", d)
                                          : fail(out, "the executable its SYSTEM.CNF names is missing");
  if (size > 2 * (PSX_EXE_HEADER_SIZE + PSX_IMAGE_SIZE)) return fail(out, "its executable is far too large");
  out->bytes.resize(size);
  if (!cd_read_image_file(lba, size, out->bytes.data(), &d))
    return d.damage != SectorDamage::None ? damaged(out, "executable", d) : fail(out, "its executable cannot be read");
  return true;
}
ZEPT_FILL_HOOK(startup_read_disc_executable, read_disc_executable);
