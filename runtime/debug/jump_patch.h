// The 5-byte jumps that bind PS1 addresses to native code, as the debug aids re-aim them at
// their trampolines, and the page the trampolines live in.
#pragma once

#include <cstring>

#include "runtime/core/types.h"

// Writes "jmp target" (0xE9 and a 32-bit displacement) at `at`.
inline void write_jump(u8* at, const void* target) {
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) -
                     static_cast<u32>(reinterpret_cast<std::uintptr_t>(at)) - 5;
  at[0] = 0xE9;
  std::memcpy(at + 1, &displacement, 4);
}

// Where the jump at `at` leads; null when no jump is there.
inline void* jump_target(const u8* at) {
  if (at[0] != 0xE9) return nullptr;
  u32 displacement;
  std::memcpy(&displacement, at + 1, 4);
  return reinterpret_cast<void*>(
      static_cast<std::uintptr_t>(static_cast<u32>(reinterpret_cast<std::uintptr_t>(at)) + 5 + displacement));
}

inline constexpr u32 TRAMPOLINE_SIZE = 16;
inline constexpr u8 TRAMPOLINE_FILL = 0xCC;  // int3 after the code of a trampoline
