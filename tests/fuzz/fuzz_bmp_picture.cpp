// The front end's 8-bit BMP pictures: loaded from a heap block of exactly their bytes at the
// very top of the heap, with the bytes behind it poisoned so that any read past the picture is
// reported, by one of the loaders: a sprite's pixels with a palette row (Load8BitBMP2), the
// line-doubled background (LoadBMPToScreen) or the picture at the frame buffer's origin or at
// the layout size the file module marks ("PCLS", LoadBMPToDisplay). The first byte of the input
// chooses the loader (its value modulo 3); the rest is the picture.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/frontend/resources/resources.h"
#include "runtime/bind/psx_bind.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x100000, kGuard = 0x1000;
constexpr std::size_t kInputMax = 512 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool ready = [] {
    game_image_seed_all();
    bindings_install();
    return true;
  }();
  (void)ready;
  if (size < 1 || size > kInputMax) return 0;
  const u32 bytes = u32(size - 1), block = (bytes + 3) & ~3u;

  fuzz_reset_heap(kHeap, kHeapSize, kGuard);
  // The picture's block, taken first from the top, ends at the heap's end.
  void* picture = Mem_NewTop(block ? block : 4);
  if (psx_addr(picture) + (block ? block : 4) != kHeap + kHeapSize) __builtin_trap();
  fuzz_reset_video();
  BackgroundPicture = 0;

  fuzz_run([&] {
    std::memcpy(picture, data + 1, bytes);
    fuzz_poison(psx_addr(picture) + bytes, kHeap + kHeapSize + kGuard);
    // Every loader gives the picture's block back: the heap may use it again once it returns.
    switch (data[0] % 3) {
      case 0: {
        u8* pixels = nullptr;
        s32 width = 0, height = 0;
        u16 clut = 0;
        const s32 loaded = Load8BitBMP2(picture, &pixels, &width, &height, &clut);
        fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
        if (loaded) Mem_Delete(pixels);
        break;
      }
      case 1: LoadBMPToScreen(picture); break;
      default: LoadBMPToDisplay(picture); break;
    }
  });
  fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
  return 0;
}
