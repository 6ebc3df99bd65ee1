// The game's two string routines.
#include "game/engine/utils/utils.h"

namespace {
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

s32 Utils_CompareStrings(const char* a, const char* b, u32 n) {
  // Two nulls are equal; one null matches nothing.
  if (!a || !b) return a == b ? 1 : 0;
  u32 i = 0;
  // The first characters are compared even when n is 0.
  do {
    char ca = fold(a[i]), cb = fold(b[i]);
    if (ca != cb) return 0;
    if (ca == 0) return 1;
  } while (++i < n);
  return 1;
}

// The terminator is copied too, and destination must have room for it.
void Utils_CopyString(const char* source, char* destination) {
  do *destination++ = *source;
  while (*source++);
}
