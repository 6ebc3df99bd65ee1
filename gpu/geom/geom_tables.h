// The lookup tables of the geometry library, where they lie in the game's PS1 image (its
// initialised data). The port carries no copies: they come with the executable.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct SinCosEntry {
  s16 sin;  // 4096 x sin(2 pi i / 4096)
  s16 cos;
};
ZEPT_SIZE(SinCosEntry, 4);

inline constexpr u32 sin_cos_entries = 4096;  // one turn; angles index it & 0xFFF
PSX_VAR(SinCosEntry[sin_cos_entries], SinCosTable, 0x800c9670);

// 4096 / sqrt(i / 64) and 4096 * sqrt(i / 64) for a normalised argument i of 64..255; the
// library stores only those 192 entries, the first for i = 64.
inline constexpr u32 sqrt_table_first = 64;
inline constexpr u32 sqrt_table_entries = 192;
PSX_VAR(s16[sqrt_table_entries], ReciprocalSqrtTable, 0x800ce4c8);
PSX_VAR(s16[sqrt_table_entries], SqrtTable, 0x800d0a1c);

// atan(2^-i) in 4096 per turn, the steps of catan's rotation.
inline constexpr u32 atan_steps = 12;
PSX_VAR(s32[atan_steps], AtanStepTable, 0x800ce6d4);

// atan(i / 1024) in 4096 per turn for i = 0..1024 (entry 1024 = 512).
inline constexpr u32 atan_table_entries = 1025;
PSX_VAR(s16[atan_table_entries], AtanTable, 0x800ce704);

// Sine and cosine of any angle: a negative angle reads the entry of its magnitude with the
// sine negated, as the library does.
inline SinCosEntry sin_cos_of(s32 angle) {
  if (angle >= 0) return SinCosTable[angle & 0xFFF];
  SinCosEntry e = SinCosTable[static_cast<u32>(-static_cast<s64>(angle)) & 0xFFF];
  e.sin = static_cast<s16>(-e.sin);
  return e;
}
