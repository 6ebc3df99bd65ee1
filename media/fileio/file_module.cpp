/*
 * Serves the game's file requests in two steps: FileIO_Open finds the data and returns a size,
 * then FileIO_Load copies the data to the destination. An open asks the game's pack manager first,
 * then the data folder, and for a missing .vab of the Dreamcast edition it builds a bank in
 * memory. What it finds outside the pack is kept in `current`, either as a host path to read or as
 * a pending image that the next load copies and frees. Pack hits bypass `current` and travel
 * through the FileIO_Pack words, so a load depends on the open before it.
 */
#include "media/fileio/file_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/data_names.h"
#include "media/data/manifest.h"
#include "media/fileio/dreamcast_assets.h"
#include "media/playlist/stream_words.h"
#include "runtime/bind/psx_call.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

ZEPT_HOOK_DEFINE(fileio_kat_to_vab, kat_to_vab);
ZEPT_HOOK_DEFINE(fileio_dc_is_model_v6, dc_is_model_v6);
ZEPT_HOOK_DEFINE(fileio_dc_convert_model, dc_convert_model);

namespace {

// Game code: the front end's pack manager, and the in-game movie player that a load stops and
// whose words it resets.
PSX_FN_ABOVE(0x800663d8, PREManager_getFile, u32(u32 manager, const char* name, u32 size_out));
PSX_FN_ABOVE(0x800233d0, GameFMV_StopFMV, void());

// No file the game loads can be larger than its RAM.
constexpr u32 FILE_SIZE_MAX = PSX_RAM_SIZE;

struct OpenFile {
  char requested[64];
  std::string path;  // host path, or a description of a built image
  u32 size;
  u8* pending;       // an image the next load copies and frees
  u32 pending_size;
};
OpenFile current;
// Unlike current.size this is also set on a pack hit, and it is never rounded to sectors here.
u32 opened_size = 0;  // the bytes of the file the last open found

// Clearing the pointer after the free lets this be called again, or with nothing pending, without
// a double free.
void drop_pending() {
  std::free(current.pending);
  current.pending = nullptr;
  current.pending_size = 0;
}

// A .vab request, also with the disc's version suffix (\SOUNDS\SKATE2.VAB;1): the bank
// builder takes both spellings, so both reach it.
bool names_a_vab(const char* name) {
  char base[HOST_PATH_MAX];
  base_name(name, base, sizeof base);
  return std::strlen(base) > 3 && name_ends_with(base, ".vab");
}

// Rounds up to whole 2048-byte sectors: 2049 gives 4096, while 2048 and 0 stay as they are.
u32 rounded(u32 size) { return (size + 2047) & ~2047u; }

u8* read_whole(const char* path, u32 size) {
  std::FILE* f = file_open_read(path);
  if (!f) fatal_error("cannot open %s", path);
  // One byte is requested for an empty file, because malloc(0) may return null and that would
  // count as a failed read.
  u8* data = static_cast<u8*>(std::malloc(size ? size : 1));
  bool ok = data && std::fread(data, 1, size, f) == size;
  std::fclose(f);
  if (!ok) {
    std::free(data);
    fatal_error("cannot read %s", path);
  }
  return data;
}

u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
void put_le32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
void put_le16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

// Fills an image of 32 programs with 16 tones each, 512 in all, every one naming the single silent
// sample. The tones begin at 2080, the size table at 2080 + 512 x 32 = 18464 and the sample body
// 512 bytes later, at 18976. Tone byte 2, the volume, stays 0 from the memset, where vab_build
// writes 127.
void soundless_vab(u8* v) {
  std::memset(v, 0, SOUNDLESS_VAB_SIZE);
  std::memcpy(v, "pBAV", 4);
  v[4] = 7;
  put_le32(v + 12, SOUNDLESS_VAB_SIZE);
  put_le16(v + 18, 32);
  put_le16(v + 20, 512);
  put_le16(v + 22, 1);
  v[24] = 127;
  v[25] = 64;
  for (u32 p = 0; p < 32; ++p) {
    u8* program = v + 32 + 16 * p;
    program[0] = 16;
    program[1] = 127;
    program[4] = 64;
    for (u32 t = 0; t < 16; ++t) {
      u8* tone = v + 2080 + 512 * p + 32 * t;
      tone[3] = 64;
      tone[4] = 60;
      tone[7] = 127;
      put_le16(tone + 16, 0x80FF);
      put_le16(tone + 18, 0x5FC0);
      put_le16(tone + 20, static_cast<u16>(p));
      put_le16(tone + 22, 1);
    }
  }
  put_le16(v + 2080 + 512 * 32 + 2, 4);  // sample 1: 32 bytes
  v[18976 + 17] = 1;                      // its second block ends the sample
}

void FileIO_Init() {
  FileIO_LoadState = 0;
  FileIO_Word2258 = 0;
  FileIO_Word1b0c = 0;
}
PSX_OVERRIDE(0x8004c74c, "FileIO_Init", FileIO_Init);

// Returns the exact size for a pack hit but the size rounded up to sectors for anything else. A
// name found nowhere is fatal, except a .vab of the Dreamcast edition, which gets a bank or
// silence.
int FileIO_Open(const char* name) {
  FileIO_BytesLoaded = 0;
  FileIO_PackHit = 0;
  if (GPREManager) {
    // The pack manager gets the address of FileIO_PackSize to write the size to, so that word is
    // read only after a hit.
    u32 data = above::PREManager_getFile(GPREManager, name, FileIO_PackSize_addr);
    if (data) {
      FileIO_PackData = data;
      FileIO_PackHit = 1;
      FileIO_Busy = 1;
      opened_size = FileIO_PackSize;
      return static_cast<int>(FileIO_PackSize);
    }
  }
  // Load needs the name as the game asked for it, not the host path, to look up a bitmap's layout
  // size. Names over 63 characters are cut.
  std::snprintf(current.requested, sizeof current.requested, "%s", name);
  char path[HOST_PATH_MAX];
  if (data_lookup(name, path, sizeof path)) {
    // Opened only to find an unreadable file now; FileIO_Load opens it again to read it.
    std::FILE* f = file_open_read(path);
    if (!f) fatal_error("cannot open %s", path);
    std::fclose(f);
    u64 size = file_size(path);
    // Compared as 64 bits, before the cast below could cut a huge size down to a small one.
    if (size > FILE_SIZE_MAX) fatal_error("%s is too large for the game (%llu bytes)", path, static_cast<unsigned long long>(size));
    // An earlier open may never have been loaded; its image would leak, and the next load would
    // copy it in place of this file.
    drop_pending();
    current.path = path;
    current.size = static_cast<u32>(size);
    // More than 11 bytes means at least the 12 that the version-6 test requires.
    if (std::strlen(path) > 3 && name_ends_with(path, ".psx") && current.size > 11) {
      u8* data = read_whole(path, current.size);
      const bool v6 = zept_call(fileio_dc_is_model_v6, static_cast<const u8*>(data), current.size);
      u32 converted_size = 0;
      u8* converted = v6 ? zept_call(fileio_dc_convert_model, static_cast<const u8*>(data), current.size, &converted_size)
                         : nullptr;
      // Freed before any fatal stop too: a fuzz target's stop unwinds and goes on to the next input.
      std::free(data);
      if (v6) {
        if (!converted) fatal_error("%s is damaged", path);
        if (converted_size > FILE_SIZE_MAX) {
          std::free(converted);
          fatal_error("%s is too large for the game once converted", path);
        }
        trace_line("FileIO: %s is a Dreamcast file, %d -> %u bytes", path, static_cast<int>(current.size), converted_size);
        current.pending = converted;
        current.pending_size = converted_size;
        // The sector count and rounded size below must describe the converted image, since that is
        // what the load will copy.
        current.size = converted_size;
      }
    }
  } else if (data_is_dreamcast() && names_a_vab(name)) {
    drop_pending();
    u32 size = 0;
    u8* bank = zept_call(fileio_kat_to_vab, name, &size);
    // Without a usable bank the game gets a silent one and carries on. The path set in either case
    // is only a description for the log, as the pending image spares the load from opening it.
    if (bank && size <= FILE_SIZE_MAX) {
      current.path = std::string(name) + " (from its .kat)";
    } else {
      std::free(bank);
      bank = static_cast<u8*>(std::malloc(SOUNDLESS_VAB_SIZE));
      if (!bank) fatal_error("out of memory for %s", name);
      soundless_vab(bank);
      size = SOUNDLESS_VAB_SIZE;
      current.path = std::string(name) + " (silent)";
    }
    current.pending = bank;
    current.pending_size = size;
    current.size = size;
  } else {
    // The name may come from a damaged table of the executable: shown printable.
    char shown[64];
    printable_name(name, shown, sizeof shown);
    fatal_error("The game asked for %s, which is not in the Data folder. %s", shown, manifest_extract_again_advice());
  }
  FileIO_ReadPosition = 0;
  FileIO_FileName = psx_addr(name);
  FileIO_Busy = 1;
  // 5000 bytes take 3 sectors, a rounded size of 6144.
  FileIO_Sectors = (current.size + 2047) / 2048;
  FileIO_RoundedSize = rounded(current.size);
  opened_size = current.size;
  trace_line("FileIO_Open(%s) -> %s, %d bytes", name, current.path.c_str(), static_cast<int>(current.size));
  return static_cast<int>(FileIO_RoundedSize);
}
PSX_OVERRIDE(0x8004c8a4, "FileIO_Open", FileIO_Open);

u32 fileio_opened_size() { return opened_size; }
void fileio_set_opened_size(u32 bytes) { opened_size = bytes; }

// The destination must have room for the size rounded up to sectors, because the tail is zeroed
// too. That rounded size is returned, but a pack hit copies the exact size without padding and
// returns the destination's address.
int FileIO_Load(void* destination) {
  u8* out = static_cast<u8*>(destination);
  if (FileIO_PackHit && GPREManager) {
    std::memcpy(out, psx_ptr<const u8>(FileIO_PackData), FileIO_PackSize);
    FileIO_Busy = 0;
    return static_cast<int>(psx_addr(destination));
  }
  above::GameFMV_StopFMV();
  FileIO_Destination = psx_addr(destination);
  FmvStreamWord0 = 0;
  FmvStreamWord1 = 1;
  FmvStreamWord2 = 0;
  u32 size = current.size;
  if (current.pending) {
    std::memcpy(out, current.pending, current.pending_size);
    size = current.pending_size;
    // The image is gone after this, so each open of a built image serves one load.
    drop_pending();
  } else {
    std::FILE* f = file_open_read(current.path.c_str());
    bool ok = f && std::fread(out, 1, size, f) == size;
    if (f) std::fclose(f);
    if (!ok) fatal_error("cannot read %s", current.path.c_str());
    // At least 54 bytes, the BMP file header and info header together, so the fields read and
    // written below lie inside the data.
    if (size > 53 && out[0] == 'B' && out[1] == 'M') {
      int width = static_cast<int>(le32(out + 18)), height = static_cast<int>(le32(out + 22));
      int layout_width = 0, layout_height = 0;
      if (bmp_relayout_lookup(current.requested, width, height, &layout_width, &layout_height)) {
        // The marker and sizes go into the loaded copy only; the file on disk is unchanged.
        // bmp_layout_size reads them back from these same offsets.
        std::memcpy(out + 6, "PCLS", 4);
        put_le32(out + 38, static_cast<u32>(layout_width));
        put_le32(out + 42, static_cast<u32>(layout_height));
        trace_line("FileIO: %s (%dx%d) is laid out at %dx%d", current.requested, width, height, layout_width,
                   layout_height);
      }
    }
  }
  u32 whole = rounded(size);
  // For 5000 bytes this clears the last 1144 of the 6144, so nothing left in the buffer before
  // shows up behind the data.
  std::memset(out + size, 0, whole - size);
  FileIO_LoadState = 0;
  FileIO_BytesLoaded = whole;
  FileIO_Busy = 0;
  return static_cast<int>(whole);
}
PSX_OVERRIDE(0x8004cb10, "FileIO_Load", FileIO_Load);

// Hands out the load state once and resets it. FileIO_Load finishes its copy before returning and
// leaves 0, so no work remains to be continued here.
int FileIO_Continue() {
  u32 state = FileIO_LoadState;
  FileIO_LoadState = 0;
  FileIO_ContinueResult = state;
  return static_cast<int>(state);
}
PSX_OVERRIDE(0x8004cc18, "FileIO_Continue", FileIO_Continue);

// There is no transfer to wait for; clearing the pack hit makes a later load use `current` until
// another open hits the pack.
void FileIO_Sync() {
  FileIO_LoadState = 0;
  FileIO_PackHit = 0;
}
PSX_OVERRIDE(0x8004cdd0, "FileIO_Sync", FileIO_Sync);
