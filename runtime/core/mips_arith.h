// The MIPS processor's integer results where C++ would leave them undefined or trap: division
// by zero, the one overflowing division, shift counts of 32 and more, and wrapping sums. Game
// and library code that relies on them goes through these helpers.
#pragma once

#include "runtime/core/types.h"

// Signed division: by zero the quotient is -1 for a dividend of 0 or more and +1 for a
// negative one; INT_MIN / -1 stays INT_MIN.
inline s32 mips_div(s32 a, s32 b) {
  if (b == 0) return a >= 0 ? -1 : 1;
  if (b == -1) return static_cast<s32>(0u - static_cast<u32>(a));
  return a / b;
}
// Signed remainder: by zero it is the dividend; INT_MIN % -1 is 0.
inline s32 mips_rem(s32 a, s32 b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}
inline u32 mips_divu(u32 a, u32 b) { return b == 0 ? 0xFFFFFFFFu : a / b; }
inline u32 mips_remu(u32 a, u32 b) { return b == 0 ? a : a % b; }

// Shifts use the low five bits of the count.
inline s32 mips_sll(s32 v, s32 n) { return static_cast<s32>(static_cast<u32>(v) << (n & 31)); }
inline s32 mips_sra(s32 v, s32 n) { return v >> (n & 31); }
inline u32 mips_srl(u32 v, s32 n) { return v >> (n & 31); }

// Sums and products that wrap at 32 bits.
inline s32 mips_add(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }
inline s32 mips_sub(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }
inline s32 mips_mul(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)); }
inline s32 mips_neg(s32 a) { return static_cast<s32>(0u - static_cast<u32>(a)); }
// The magnitude as the game's negate-if-negative gives it (-2^31 stays -2^31).
inline s32 mips_abs(s32 a) { return a < 0 ? mips_neg(a) : a; }
