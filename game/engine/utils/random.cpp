// The game's random number generator: three words of state, 32-bit wrapping steps.
#include "game/engine/utils/utils.h"

// Steps three shared state words, so one seed followed by the same calls repeats the same numbers;
// an extra call anywhere shifts all later results.
void Redbook_InitialRand(s32 seed) {
  RandomState[0] = seed;
  RandomState[1] = 0x12B9B0A1;
  RandomState[2] = 0x0AA2FB3F;
}

s32 Redbook_Rnd(s32 n) {
  u32 s0 = static_cast<u32>(RandomState[0]), s1 = static_cast<u32>(RandomState[1]),
      s2 = static_cast<u32>(RandomState[2]);
  s32 d = static_cast<s32>(s2 + s1 * s0);
  RandomState[0] = d;
  RandomState[1] = static_cast<s32>((s1 ^ static_cast<u32>(d)) + static_cast<u32>(d >> 4));
  RandomState[2] = static_cast<s32>(s2 + static_cast<u32>(d >> 3) - 0x10101010u);
  // Scales the low 16 bits to the range: 0x8000 with n 6 gives 3.
  return static_cast<s32>((static_cast<u32>(d) & 0xFFFF) * static_cast<u32>(n)) >> 16;
}
