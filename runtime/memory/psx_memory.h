// The PS1 memory map: RAM at KSEG0 0x80000000 with its KSEG1 and KUSEG mirrors, the scratchpad,
// and typed access to game globals at their PS1 addresses.
#pragma once

#include <type_traits>

#include "runtime/bind/psx_bind.h"
#include "runtime/core/types.h"

inline constexpr u32 PSX_KSEG0 = 0x80000000u;
inline constexpr u32 PSX_KSEG1 = 0xA0000000u;
inline constexpr u32 PSX_RAM_SIZE = 0x800000u;         // 8 MB section, all of it mapped
inline constexpr u32 PSX_KUSEG_FIRST = 0x10000u;        // the first 64 KB stay unmapped
inline constexpr u32 PSX_KUSEG_PIECE = 0x10000u;
inline constexpr u32 PSX_KUSEG_PIECES = 31;             // 0x10000 .. 0x1FFFFF
inline constexpr u32 PSX_KUSEG_END = 0x200000u;
inline constexpr u32 PSX_SCRATCHPAD = 0x1F800000u;
inline constexpr u32 PSX_SCRATCHPAD_SIZE = 0x10000u;

// The game's executable image as the console loads it.
inline constexpr u32 PSX_IMAGE_BASE = 0x80010000u;
inline constexpr u32 PSX_IMAGE_SIZE = 0xCD000u;

// End of the RAM the game may use: 2 MB, or 8 MB with the Dreamcast edition's data.
extern u32 psx_ram_end;

// A PS1 address as a native pointer.
template <class T = void>
inline T* psx_ptr(u32 address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}
inline u32 psx_addr(const void* p) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(p)); }

template <class T>
inline T& psx_ref(u32 address) {
  return *psx_ptr<T>(address);
}

// A game global at its PS1 address: PSX_VAR(s32, EndCode, 0x800d16e0) declares `EndCode` (a
// reference into PS1 memory) and `EndCode_addr`, and names the address in the name table.
#define PSX_VAR(type, name, address)                                                       \
  [[maybe_unused]] inline constexpr u32 name##_addr = (address);                           \
  inline const ::PsxNameRegistrar name##_label{(address), #name, false};                   \
  inline std::type_identity_t<type>& name = ::psx_ref<std::type_identity_t<type>>(address)

// A call of a PS1 address, reaching whatever is bound there: psx_fn<int(int)>(0x8008eebc)(0).
template <class F>
inline F* psx_fn(u32 address) {
  return reinterpret_cast<F*>(static_cast<std::uintptr_t>(address));
}

struct PsxMapResult {
  bool section = false;       // the 8 MB section exists
  bool kseg0 = false;
  bool kseg1 = false;
  bool scratchpad = false;
  u32 kuseg_failed = 0;       // pieces of KUSEG that could not be mapped
  u32 section_error = 0, kseg0_error = 0, kseg1_error = 0, scratchpad_error = 0;
};

// Maps the section and its views and the scratchpad, logging the notes of the optional views.
// Does not judge the result: start-up decides what is fatal (tests take it as it is).
PsxMapResult psx_memory_map();

// True once psx_memory_map has mapped KSEG0 in this process.
bool psx_memory_mapped();
