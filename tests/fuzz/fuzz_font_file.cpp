// The font file (.fnt): loaded into a font slot from a heap block of exactly its bytes at the
// very top of the heap, with the bytes behind it poisoned so that any read past the file is
// reported; its palette and glyphs go to video memory, then its text is measured and drawn
// into a display buffer of the target's own, and the font unloaded. The first byte of the input
// chooses the loader's gap, shadow and advance (-1 or 0 for each of bits 0, 1, 2); the rest is
// the file.
#include <cstring>
#include <string>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/text/text.h"
#include "runtime/bind/psx_bind.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x80000, kGuard = 0x1000;
constexpr u32 kPrims = 0x801F0000, kPrimsEnd = 0x801F8000;
constexpr std::size_t kInputMax = 128 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool ready = [] {
    game_image_seed("text");
    bindings_install();
    return true;
  }();
  (void)ready;
  if (size < 1 || size > kInputMax) return 0;
  const s32 gap = data[0] & 1 ? 0 : -1, shadow = data[0] & 2 ? 0 : -1, advance = data[0] & 4 ? 0 : -1;
  const u32 bytes = u32(size - 1), block = (bytes + 3) & ~3u;

  fuzz_reset_heap(kHeap, kHeapSize, kGuard);
  // Heap-0 blocks come from the top: the file's block, taken first, ends at the heap's end (the
  // video memory's packer and palettes, made next, take their records below it).
  char* image = static_cast<char*>(Mem_NewTop(block ? block : 4));
  if (psx_addr(image) + (block ? block : 4) != kHeap + kHeapSize) __builtin_trap();
  fuzz_reset_video();
  std::memset(&FontSlots[0], 0, sizeof(FontSlot) * FONT_SLOTS);
  FontSlotsUsed = 0;
  CurrentFont = 0;
  UseFntFonts = 0;
  CurrentFallingText = 0;
  CurDispBuf = &DisplayBuffers[0];
  std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
  PrimPtr = kPrims;
  PrimLimit = kPrimsEnd;

  fuzz_run([&] {
    std::memcpy(image, data + 1, bytes);
    fuzz_poison(psx_addr(image) + bytes, kHeap + kHeapSize + kGuard);
    char name[] = "FUZZ.FNT";
    const s32 slot = Mess_LoadFont(name, image, gap, shadow, advance);
    // The loader has given the file's block back: the heap may use it again.
    fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
    if (slot < 0) return;
    static const char kText[] = "Score 1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz !?.,:-'\x85\xc4\xe9";
    Mess_SetCurrentFontSlot(slot);
    (void)Mess_TextWidth(kText);
    (void)Mess_TextHeightAboveBaseline(kText);
    Mess_DrawText(16, 16, kText, 1, 0, 0, false);
    Mess_UnloadAllFonts();
  });
  fuzz_unpoison(kHeap, kHeap + kHeapSize + kGuard);
  return 0;
}
