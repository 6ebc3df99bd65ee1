/*
 * Gives the fuzz targets their process-wide set-up and their shared helpers. LLVMFuzzerInitialize
 * runs once before the first input: it maps the PS1 memory, settles the folder paths that the file
 * helpers read, and installs the hook that turns a fatal error into a FuzzStop. For each input a
 * target may then write files, serve one from memory in place of the game's file module, or renew
 * the heap and video state.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "gpu/command/gpu.h"
#include "media/cd/disc_image.h"
#include "media/cd/sector_check.h"
#include "media/data/data_folder.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "tests/support/psx_redirect.h"

namespace {

std::string folder, data;
// Names are added and never removed, so a file left by an earlier input still passes the check for
// stray files.
std::set<std::string> inputs;

void stop_on_fatal(const char*) { throw FuzzStop{}; }

std::string served_name, served;

// The exact size goes to the file module, the padded one to the caller: 3000 bytes are opened as
// 3000 and returned as 4096.
int serve_open(const char* name) {
  if (served_name != name) fatal_error("the game asked for %s", name);
  fileio_set_opened_size(u32(served.size()));
  return int(fuzz_sectors_bytes(served.size()));
}
// The buffer must hold whole sectors, not just the file: 3000 bytes are followed by 1096 zeros.
int serve_load(void* to) {
  const u32 whole = fuzz_sectors_bytes(served.size());
  std::memcpy(to, served.data(), served.size());
  std::memset(static_cast<u8*>(to) + served.size(), 0, whole - served.size());
  return int(whole);
}
void serve_sync() {}

}  // namespace

const std::string& fuzz_folder() { return folder; }
const std::string& fuzz_data_folder() { return data; }

std::string fuzz_write_input(const char* name, const u8* bytes, std::size_t size) {
  std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may fail to reach the disk only there.
  if (!f || (size && std::fwrite(bytes, 1, size, f) != size) || std::fclose(f) != 0) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
  inputs.insert(name);
  return path;
}

std::string fuzz_write_sealed_image(const char* name, const u8* bytes, std::size_t size) {
  std::vector<u8> image(bytes, bytes + size);
  // A partial sector at the end is copied unchanged.
  for (std::size_t at = 0; at + CD_SECTOR_SIZE <= size; at += CD_SECTOR_SIZE) {
    u8* s = image.data() + at;
    if (s[0] != 0) continue;
    u32 from = 16, code_at = 2072;  // Mode 2 Form 1
    // In Mode 1 the code also covers the sync and header bytes, so it starts at 0 instead of 16.
    if (s[15] == 1) from = 0, code_at = 2064;
    else if (s[15] == 2 && (s[18] & 0x20)) code_at = 2348;
    if (code_at == 2348 && !(s[2348] | s[2349] | s[2350] | s[2351])) continue;
    const u32 code = cd_edc(s + from, code_at - from);
    // The code is stored low byte first.
    for (int i = 0; i < 4; ++i) s[code_at + i] = static_cast<u8>(code >> (8 * i));
  }
  return fuzz_write_input(name, image.data(), image.size());
}

void fuzz_serve_file(const char* name, const u8* file, std::size_t size) {
  served_name = name;
  served.assign(reinterpret_cast<const char*>(file), size);
  psx_test_redirect(at::FileIO_Open.address, &serve_open);
  psx_test_redirect(at::FileIO_Load.address, &serve_load);
  psx_test_redirect(at::FileIO_Sync.address, &serve_sync);
}

void fuzz_reset_heap(u32 start, u32 size, u32 guard) {
  fuzz_unpoison(start, start + size + guard);
  HeapTable[0] = {start, start + 0x10};
  HeapTable[1] = {start + 0x10, start + size};
  Mem_Init();
}

void fuzz_reset_video() {
  gpu_reset();
  PackOptionA = PackOptionB = 0;
  Pack_Init();
  Pal_Init();
}

void fuzz_poison(u32 from, u32 to) {
  // Rounding up leaves the bytes before the granule unwatched: from 0x80100003, poisoning starts
  // at 0x80100008.
  from = (from + 7) & ~7u;
  if (from < to) ASAN_POISON_MEMORY_REGION(psx_ptr(from), to - from);
}

void fuzz_unpoison(u32 from, u32 to) {
  if (from < to) ASAN_UNPOISON_MEMORY_REGION(psx_ptr(from), to - from);
}

void fuzz_reset_data_folder() {
  host_remove_tree(data.c_str());
  make_directories(data.c_str());
}

void fuzz_check_nothing_written_outside() {
  DirListing* listing = dir_open(folder.c_str());
  DirEntry e;
  while (listing && dir_next(listing, &e)) {
    if (std::string(e.name) == "Data" || inputs.count(e.name)) continue;
    std::fprintf(stderr, "fuzz: %s/%s was written outside the Data folder\n", folder.c_str(), e.name);
    __builtin_trap();
  }
  dir_close(listing);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // First, while the PS1 addresses are free.
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "fuzz: PS1 memory could not be mapped\n");
    std::abort();
  }
  setenv("ZEPT_HEADLESS", "1", 1);
  unsetenv("ZEPT_TRACE");
  const char* base = std::getenv("ZEPT_FUZZ_DIR");
  char cwd[HOST_PATH_MAX];
  if (!base) base = getcwd(cwd, sizeof cwd) ? cwd : ".";
  // The process id keeps fuzzers running side by side out of each other's files.
  folder = std::string(base) + "/fuzz-" + std::to_string(getpid());
  // Process ids are reused, so a folder of the same name may remain from an earlier run.
  host_remove_tree(folder.c_str());
  make_directories(folder.c_str());
  data = folder + "/Data";
  fuzz_reset_data_folder();
  setenv("ZEPT_DATA_DIR", data.c_str(), 1);
  data_folder_forget();
  fatal_error_stop = stop_on_fatal;
  return 0;
}
