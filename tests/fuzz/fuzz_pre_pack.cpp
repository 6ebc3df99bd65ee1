// The front end's resource pack (.pre): loaded into the pack manager from a heap block of
// exactly its bytes at the very top of the heap, with the bytes behind it poisoned so that any
// read past the pack is reported; then every name it holds (and a few it does not) is looked up
// as the file module asks for files, and the pack unloaded.
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/frontend/resources/resources.h"
#include "runtime/bind/psx_bind.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x100000, kGuard = 0x1000;
constexpr std::size_t kInputMax = 256 * 1024;

// The names a pack of these bytes may hold: every NUL-ended run of up to 31 printable bytes.
std::vector<std::string> candidate_names(const u8* data, std::size_t size) {
  std::vector<std::string> names = {"", "select_c.bmp", "Sprites.pre", "x"};
  std::string run;
  for (std::size_t i = 0; i < size && names.size() < 64; ++i) {
    if (data[i] == 0) {
      if (!run.empty()) names.push_back(run);
      run.clear();
    } else if (data[i] >= 0x20 && data[i] < 0x7f && run.size() < 31) {
      run.push_back(char(data[i]));
    } else {
      run.clear();
    }
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool bound = (bindings_install(), true);
  (void)bound;
  if (size > kInputMax) return 0;
  const u32 block = (u32(size) + 3) & ~3u;

  fuzz_reset_heap(kHeap, kHeapSize, kGuard);
  fuzz_run([&] {
    u8* pack = static_cast<u8*>(Mem_NewTop(block ? block : 4));
    if (psx_addr(pack) + (block ? block : 4) != kHeap + kHeapSize) __builtin_trap();
    std::memcpy(pack, data, size);
    PREManager manager{};
    manager.packs[3] = pack;
    std::strcpy(manager.names[3], "FUZZ.PRE");
    // The pack is as long as its block says: poison behind the bytes the input gave.
    fuzz_poison(psx_addr(pack) + u32(size), kHeap + kHeapSize + kGuard);
    for (const std::string& name : candidate_names(data, size)) {
      s32 bytes = -1;
      if (const u8* file = static_cast<const u8*>(PREManager_getFile(&manager, name.c_str(), &bytes))) {
        if (bytes < 0 || psx_addr(file) < psx_addr(pack) || psx_addr(file) + u32(bytes) > psx_addr(pack) + block)
          __builtin_trap();  // a file that is not inside the pack
        u32 sum = 0;
        for (s32 i = 0; i < bytes; ++i) sum += file[i];
        (void)sum;
      }
    }
    fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
    PREManager_unloadPRE(&manager, "FUZZ.PRE");
  });
  fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
  return 0;
}
