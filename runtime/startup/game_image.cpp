/*
 * Turns the bytes of a PS-X EXE into the game's image in PS1 memory, or says why they are refused.
 * The disc path gets the bytes through a hook and hands them to the placing step, which checks
 * them, copies the text and runs the table walks; a failure there ends in a fatal message. Reasons
 * travel through `why` pointers. The SYSTEM.CNF parser stands apart and works on a bounded text
 * that needs no NUL.
 */
#include "runtime/startup/game_image.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/exe_tables.h"

ZEPT_HOOK_DEFINE(startup_load_game_image_from_data, startup_image_from_data);
ZEPT_HOOK_DEFINE(startup_read_disc_executable, read_disc_executable);

// Turns a PS1 address into a file offset: 0x800d0544 - 0x80010000 + 0x800 is 0xc0d44. The read has
// no bound of its own, so the file's size must be checked first.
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
  // The order of this chain matters: the size test has to pass before text_word reads deep into
  // the file.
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
  // The walks read PS1 memory, so they run after the copy; a refused image stays there.
  if (const char* problem = exe_tables_problem()) {
    *why = problem;
    return false;
  }
  return true;
}

// The prefix must be given in lower case, as only the text's side is folded.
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
      // A line such as "BOOTX = ..." has no = here and is passed over for the next one.
      if (p < eol && *p == '=') {
        ++p;
        while (p < eol && (*p == ' ' || *p == '\t')) ++p;
        if (starts_with_nocase(p, eol, "cdrom")) {
          p += 5;
          while (p < eol && *p != ':') ++p;  // "cdrom:" or "cdrom0:"
          // Without a colon p is already at the end of the line, so the name comes out empty and
          // the result is false.
          if (p < eol) ++p;
        }
        while (p < eol && (*p == '\\' || *p == '/')) ++p;
        const char* stop = p;
        while (stop < eol && *stop != ';' && *stop != ' ' && *stop != '\t') ++stop;
        std::size_t n = static_cast<std::size_t>(stop - p);
        // A name of exactly `size` characters would leave no room for the NUL.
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
  DiscExecutable exe{};
  std::snprintf(exe.disc, sizeof exe.disc, "the disc image");
  exe.why = "this program cannot read disc images";
  if (!zept_call(startup_read_disc_executable, &exe)) {
    // This compares pointers, not texts: `why` pointing into the `damage` buffer marks a damaged
    // sector, which calls for a new image rather than another disc.
    if (exe.why == exe.damage)
      fatal_error("cannot take the game's executable from %s: %s. Make a new image of your disc, and the next start "
                  "takes it from there",
                  exe.disc, exe.why);
    fatal_error(kWrongDisc, exe.disc, exe.why);
  }
  const char* why = nullptr;
  if (!game_image_place(exe.bytes.data(), exe.bytes.size(), &why)) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "its executable %s %s", exe.boot, why);
    fatal_error(kWrongDisc, exe.disc, reason);
  }
}
