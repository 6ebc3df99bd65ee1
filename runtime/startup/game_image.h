// The game's PS1 executable image: taken from the user's own disc (or from the copy that
// extraction keeps in the Data folder), checked, and placed at 0x80010000.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/host/host.h"

inline constexpr u32 PSX_EXE_HEADER_SIZE = 0x800;
inline constexpr u32 PSX_STACK_SIZE_WORD = 0x800D0544;  // 0x8000 in the game's image
inline constexpr u32 PSX_RAM_SIZE_WORD = 0x800D0548;    // 0x800000 in the game's image

// The header of a PS-X EXE file.
struct PsxExeHeader {
  char magic[8];  // "PS-X EXE"
  u32 reserved0[2];
  u32 pc0;
  u32 gp0;
  u32 t_addr;  // load address of the text
  u32 t_size;  // bytes of text after the 2048-byte header
  u32 d_addr, d_size;
  u32 b_addr, b_size;
  u32 s_addr, s_size;
};
ZEPT_OFFSET(PsxExeHeader, t_addr, 0x18);
ZEPT_OFFSET(PsxExeHeader, t_size, 0x1C);
ZEPT_SIZE(PsxExeHeader, 0x38);

// Checks that `exe` is the game's executable. On failure, *why says what is wrong.
bool game_image_check(const u8* exe, std::size_t size, const char** why);
// Checks and copies the text to 0x80010000, then walks its tables (runtime/startup/exe_tables.h);
// false (with *why) when a check fails.
bool game_image_place(const u8* exe, std::size_t size, const char** why);

// The name of the boot executable in a SYSTEM.CNF text ("BOOT = cdrom:\NAME;1", spaces, case
// and the version suffix tolerated) into `name`; false when there is no BOOT line.
bool system_cnf_boot_name(const char* text, std::size_t length, char* name, std::size_t size);

// The boot executable of the user's disc image, as the disc module reads it.
struct DiscExecutable {
  char disc[HOST_PATH_MAX];  // the image's path, for messages
  char boot[64];             // the executable's name in SYSTEM.CNF
  std::vector<u8> bytes;
  const char* why;           // on failure: what is wrong with the disc ("it has no SYSTEM.CNF")
  char damage[160];          // on failure from a damaged sector: what it is (`why` points here)
};
// The disc module opens the image (ending the process with a message when there is none) and
// reads the executable that its SYSTEM.CNF names; false with `why` set when it cannot.
ZEPT_HOOK(bool, startup_read_disc_executable, DiscExecutable* out);

// Reads the executable named by the disc's SYSTEM.CNF, checks and places it; every failure is
// fatal with a message that says what to do.
void game_image_load_from_disc();

// Extraction keeps a copy of the disc's executable in the Data folder: this hook places it from
// there (true) when it exists, so that a complete Data folder needs no disc image.
ZEPT_HOOK(bool, startup_load_game_image_from_data);
