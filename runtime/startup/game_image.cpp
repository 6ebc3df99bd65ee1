#include "runtime/startup/game_image.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "media/cd/disc_image.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

ZEPT_HOOK_DEFINE(startup_load_game_image_from_data);

static u32 text_word(const u8* exe, u32 address) {
  u32 v;
  std::memcpy(&v, exe + PSX_EXE_HEADER_SIZE + (address - PSX_IMAGE_BASE), 4);
  return v;
}

bool game_image_check(const u8* exe, std::size_t size, const char** why) {
  PsxExeHeader h;
  if (size < PSX_EXE_HEADER_SIZE) {
    *why = "is too short for a PS-X EXE";
    return false;
  }
  std::memcpy(&h, exe, sizeof h);
  if (std::memcmp(h.magic, "PS-X EXE", 8) != 0) *why = "has no PS-X EXE header";
  else if (h.t_addr != PSX_IMAGE_BASE) *why = "does not load at 0x80010000";
  else if (h.t_size != PSX_IMAGE_SIZE) *why = "has a text size other than 0xcd000";
  else if (size < PSX_EXE_HEADER_SIZE + PSX_IMAGE_SIZE) *why = "is shorter than its header says";
  else if (text_word(exe, PSX_STACK_SIZE_WORD) != 0x8000) *why = "has no stack size word 0x8000 at 0x800d0544";
  else if (text_word(exe, PSX_RAM_SIZE_WORD) != 0x800000) *why = "has no RAM size word 0x800000 at 0x800d0548";
  else return true;
  return false;
}

bool game_image_place(const u8* exe, std::size_t size, const char** why) {
  if (!game_image_check(exe, size, why)) return false;
  std::memcpy(psx_ptr(PSX_IMAGE_BASE), exe + PSX_EXE_HEADER_SIZE, PSX_IMAGE_SIZE);
  return true;
}

static bool starts_with_nocase(const char* s, const char* end, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (s >= end || std::tolower(static_cast<unsigned char>(*s)) != *prefix) return false;
  return true;
}

bool system_cnf_boot_name(const char* text, std::size_t length, char* name, std::size_t size) {
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* eol = line;
    while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
    const char* p = line;
    while (p < eol && (*p == ' ' || *p == '\t')) ++p;
    if (starts_with_nocase(p, eol, "boot")) {
      p += 4;
      while (p < eol && (*p == ' ' || *p == '\t')) ++p;
      if (p < eol && *p == '=') {
        ++p;
        while (p < eol && (*p == ' ' || *p == '\t')) ++p;
        if (starts_with_nocase(p, eol, "cdrom")) {
          p += 5;
          while (p < eol && *p != ':') ++p;  // "cdrom:" or "cdrom0:"
          if (p < eol) ++p;
        }
        while (p < eol && (*p == '\\' || *p == '/')) ++p;
        const char* stop = p;
        while (stop < eol && *stop != ';' && *stop != ' ' && *stop != '\t') ++stop;
        std::size_t n = static_cast<std::size_t>(stop - p);
        if (n == 0 || n >= size) return false;
        std::memcpy(name, p, n);
        name[n] = 0;
        return true;
      }
    }
    line = eol;
    while (line < end && (*line == '\n' || *line == '\r')) ++line;
  }
  return false;
}

static const char kWrongDisc[] =
    "%s is not the Zeptiva (USA) PS1 disc: %s. Put a raw .bin image (MODE2/2352) of your Zeptiva (USA) disc "
    "next to the program as zept1.bin, or set ZEPT_DISC to it.";

void game_image_load_from_disc() {
  cd_open_disc_image();
  char disc[HOST_PATH_MAX] = "the disc image";
  cd_find_disc_image(disc, sizeof disc);
  u32 lba = 0, size = 0;
  if (!iso9660_find("SYSTEM.CNF", &lba, &size)) fatal_error(kWrongDisc, disc, "it has no SYSTEM.CNF");
  if (size == 0 || size > 4096) fatal_error(kWrongDisc, disc, "its SYSTEM.CNF is not a PS1 boot file");
  std::vector<char> cnf(size);
  if (!cd_read_image_file(lba, size, reinterpret_cast<u8*>(cnf.data())))
    fatal_error(kWrongDisc, disc, "its SYSTEM.CNF cannot be read");
  char boot[64];
  if (!system_cnf_boot_name(cnf.data(), cnf.size(), boot, sizeof boot))
    fatal_error(kWrongDisc, disc, "its SYSTEM.CNF names no BOOT executable");
  if (!iso9660_find(boot, &lba, &size)) fatal_error(kWrongDisc, disc, "the executable its SYSTEM.CNF names is missing");
  if (size > 2 * (PSX_EXE_HEADER_SIZE + PSX_IMAGE_SIZE)) fatal_error(kWrongDisc, disc, "its executable is far too large");
  std::vector<u8> exe(size);
  if (!cd_read_image_file(lba, size, exe.data())) fatal_error(kWrongDisc, disc, "its executable cannot be read");
  const char* why = nullptr;
  if (!game_image_place(exe.data(), exe.size(), &why)) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "its executable %s %s", boot, why);
    fatal_error(kWrongDisc, disc, reason);
  }
}
