// The credits and music list texts (credits.txt, music.txt): split into the scrolling screen's
// line table, which lies in a block of exactly its size, so that any write past it is reported;
// every line the split gives ends inside its slot.
#include <cstring>
#include <vector>

#include "game/frontend/credits/credits.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  std::vector<char> table(CREDITS_LINES * CREDITS_LINE_BYTES, 'x');
  // The text in a block of its own size too: a read past its end is reported.
  const std::vector<u8> text(data, data + size);
  const s32 lines = credits_split_lines(text.data(), u32(text.size()), table.data());
  if (lines < 0 || u32(lines) > CREDITS_LINES) __builtin_trap();
  for (s32 i = 0; i < lines; ++i)
    if (!std::memchr(table.data() + u32(i) * CREDITS_LINE_BYTES, 0, CREDITS_LINE_BYTES)) __builtin_trap();
  return 0;
}
