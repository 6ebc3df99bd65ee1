// Calls of game functions through their PS1 addresses. Game code calls another game function
// at its address, as the console's code did, so whatever is bound there runs: the game's body,
// a host override, a call counter, a test's recorder, or the missing-function stub while the
// function is not written yet. The target is declared once, in the header of the module that
// owns the function, next to its native declaration:
//
//   u32 SFX_PlayX(s32 sound, s32 volume, s32 pitch);
//   PSX_FN(0x8004b250, SFX_PlayX, u32(s32, s32, s32));
//
// and called as at::SFX_PlayX(sound, volume, pitch). Every target that code calls is recorded
// at start-up; one that no binding table implements is bound to the missing-function stub under
// its name (its call logs "missing function ..." once and returns 0). A function that returns
// a record by value cannot be stubbed (its caller expects the hidden result pointer popped): an
// unwritten one is logged at start-up and left to trap.
#pragma once

#include <cstddef>
#include <type_traits>

#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"

// A function name as a template argument.
template <std::size_t N>
struct PsxFnName {
  char text[N];
  constexpr PsxFnName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

struct PsxCallTargetRegistrar {
  // stub: the missing-function stub for the address, or null for a by-value record result.
  PsxCallTargetRegistrar(u32 address, const char* name, void* stub);
};

// The declared call targets: address, name and stub, in declaration order.
struct PsxCallTarget {
  u32 address;
  const char* name;
  void* stub;
};
const PsxCallTarget* psx_call_targets(u32* count);

template <u32 Address, PsxFnName Name, class F>
struct PsxFunction;

template <u32 Address, PsxFnName Name, class R, class... Args>
struct PsxFunction<Address, Name, R(Args...)> {
  static constexpr u32 address = Address;
  static constexpr bool by_value_record = std::is_class_v<R> || std::is_union_v<R>;
  static inline const PsxCallTargetRegistrar target{
      Address, Name.text, by_value_record ? nullptr : psx_native(&psx_stub<Address>)};
  R operator()(Args... args) const {
    (void)&target;  // records the target
    return psx_fn<R(Args...)>(Address)(args...);
  }
};

// At global scope only; the address is at::name.address.
#define PSX_FN(address, name, signature)                              \
  namespace at {                                                      \
  inline constexpr ::PsxFunction<(address), #name, signature> name{}; \
  }                                                                   \
  static_assert(true, "")
