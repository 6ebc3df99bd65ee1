// What every fuzz target shares: PS1 memory mapped once, a folder of its own for the files it
// writes (the input and a Data folder, nothing else), and fatal errors that end one input
// instead of the process (a fatal error is the program's sound answer to bad input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/types.h"

// The fuzzing process's own folder; the Data folder (ZEPT_DATA_DIR) is its "Data".
const std::string& fuzz_folder();
const std::string& fuzz_data_folder();
// Writes the input into the fuzz folder under `name`; its full path.
std::string fuzz_write_input(const char* name, const u8* data, std::size_t size);
// A raw disc image (2352-byte sectors) as an intact image would be: every whole sector whose
// first byte is 0 (the sync pattern's) gets the error-detection code its mode gives it (a Form 2
// sector keeps a code of 0), so that the readers behind the sector check are reached; a sector
// whose first byte is not 0 keeps its bytes, a damaged sector.
std::string fuzz_write_sealed_image(const char* name, const u8* data, std::size_t size);
// The game's file module serves `size` bytes of `file` under `name` (padded with zeros to whole
// 2048-byte sectors, as a file of the disc is loaded) and nothing else: asking for another file
// ends the input. The bytes are copied.
void fuzz_serve_file(const char* name, const u8* file, std::size_t size);
// The sectors' bytes a file of `size` bytes is loaded into.
inline u32 fuzz_sectors_bytes(std::size_t size) { return u32((size + 2047) & ~std::size_t{2047}); }

// Empties the Data folder (and makes it again).
void fuzz_reset_data_folder();
// Traps when the fuzz folder holds anything but the Data folder and the input files written so
// far: a reader or extraction that wrote outside the Data folder fails the run.
void fuzz_check_nothing_written_outside();

// A fresh game heap over [start, start + size): heap 0 its first 16 bytes, heap 1 the rest, all
// of it and `guard` bytes behind it unpoisoned.
void fuzz_reset_heap(u32 start, u32 size, u32 guard = 0);
// Video memory cleared, with its packer and palettes as at a restart.
void fuzz_reset_video();
// Poisons [from, to) for AddressSanitizer (from rounded up to its 8-byte granule): any read or
// write there is reported.
void fuzz_poison(u32 from, u32 to);
void fuzz_unpoison(u32 from, u32 to);

struct FuzzStop {};  // thrown by fatal_error inside a fuzz target

// Runs `body`; a fatal error in it ends the body only.
template <class Body>
void fuzz_run(Body&& body) {
  try {
    body();
  } catch (const FuzzStop&) {
  }
}
