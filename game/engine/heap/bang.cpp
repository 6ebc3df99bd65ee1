// Bang, the game's fatal stop. The host's version reports the free lists (the usual cause is
// an exhausted heap), a backtrace and ends the process; the game's own body stays bound for
// c_implementation_of.
#include <cstdio>

#include "game/engine/heap/heap.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/log/log.h"

namespace {

// The game's own Bang never returns: the console stops there for good.
[[noreturn]] void game_Bang(u8, u8, u8) {
  for (;;) vblank_pump();
}

// A list link is followed only while it points at a header inside PS1 RAM, so a corrupted
// list cannot turn the report into a crash.
bool header_in_ram(u32 at) { return at >= PSX_KSEG0 && at <= PSX_KSEG0 + PSX_RAM_SIZE - heap_header_size; }

HeapShortage shortage{0, nullptr};

}  // namespace

HeapShortage heap_shortage() { return shortage; }
void heap_note_shortage(u32 size) { shortage.size = size; }
HeapFileScope::HeapFileScope(const char* file) : outer_(shortage.file) { shortage.file = file; }
HeapFileScope::~HeapFileScope() { shortage.file = outer_; }
PSX_C(0x8004ce28, "Bang", game_Bang);

void Bang(u8 r, u8 g, u8 b) {
  log_line("Bang(%d, %d, %d): the game hit a fatal error (out of memory if from Mem_New*)", r, g, b);
  for (u32 heap = 0; heap < heap_count; ++heap) {
    u32 blocks = 0, bytes = 0, largest = 0;
    for (u32 at = FreeLists[heap]; at && header_in_ram(at) && blocks < 100000; at = psx_ref<SBlockHeader>(at).word0) {
      u32 size = block_size(psx_ptr<SBlockHeader>(at));
      ++blocks;
      bytes += size;
      if (size > largest) largest = size;
    }
    log_line("  heap %u: %u free blocks, %u bytes free, largest %u; used %d", heap, blocks, bytes, largest,
             HeapUsed[heap]);
  }
  // What ran out, and for which file.
  char what[160] = "";
  if (shortage.size) {
    const int n = std::snprintf(what, sizeof what, ": the game heap is full: no free block of %u bytes is left",
                                shortage.size);
    if (shortage.file && n > 0 && std::size_t(n) < sizeof what)
      std::snprintf(what + n, sizeof what - std::size_t(n), " for what %s asks for", shortage.file);
    shortage.size = 0;
  }
  print_backtrace("Bang");
  fatal_error("Bang(%d, %d, %d)%s", r, g, b, what);
}
PSX_OVERRIDE(0x8004ce28, "Bang", Bang);
