// Calls of game functions through their PS1 addresses. Game code calls another game function
// at its address, as the console's code did, so whatever is bound there runs: the game's body,
// a host override, a call counter, a test's recorder, or the missing-function stub while the
// function is not written yet. The target is declared once, in the header of the module that
// owns the function, next to its native declaration:
//
//   u32 SFX_PlayX(s32 sound, s32 volume, s32 pitch);
//   PSX_FN(0x8004b250, SFX_PlayX, u32(s32, s32, s32));
//
// and called as at::SFX_PlayX(sound, volume, pitch). A lower floor that calls a function of a
// higher one declares the target in its own source file with PSX_FN_ABOVE (it cannot include the
// owner's header). Every declared target names its address in the name table; one
// that no binding table implements is bound at start-up to the missing-function stub under its
// name (its call logs "missing function ..." once and returns 0). A function that returns a
// record by value cannot be stubbed (its caller expects the hidden result pointer popped): an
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

template <class R>
inline constexpr bool psx_returns_record = std::is_class_v<R> || std::is_union_v<R>;

template <u32 Address, PsxFnName Name, class F>
struct PsxFunction;

template <u32 Address, PsxFnName Name, class R, class... Args>
struct PsxFunction<Address, Name, R(Args...)> {
  using Signature = R(Args...);
  static constexpr u32 address = Address;
  static constexpr const char* name = Name.text;
  static constexpr bool by_value_record = psx_returns_record<R>;
  static inline const PsxCallTargetRegistrar target{
      Address, Name.text, by_value_record ? nullptr : psx_native(&psx_stub<Address>)};
  R operator()(Args... args) const { return psx_fn<R(Args...)>(Address)(args...); }
};

// At namespace scope only; the address is at::name.address. The declaration alone records the
// target, whether or not this program calls it.
#define PSX_FN(address, name, signature) ZEPT_PSX_FN_IN(at, address, name, signature)
// A function of a higher floor that a lower one calls (it cannot include the owner's header):
// declared in the calling source file and reached as above::name(...), apart from the owner's
// at::name.
#define PSX_FN_ABOVE(address, name, signature) ZEPT_PSX_FN_IN(above, address, name, signature)

#define ZEPT_PSX_FN_IN(space, address, name, signature)                                        \
  namespace space {                                                                            \
  inline constexpr ::PsxFunction<(address), #name, signature> name{};                          \
  namespace declared {                                                                         \
  inline const ::PsxCallTargetRegistrar* const name = &::PsxFunction<(address), #name, signature>::target; \
  }                                                                                            \
  }                                                                                            \
  static_assert(true, "")

// The game's own body at a declared target's address (also where a host override is bound
// there), found at the first call: c_implementation(above::GameFMV_PlayMovie)(n). While the game's
// body is not written it is the missing-function stub under the target's name, so an override
// that falls back on the game's code runs before that code exists.
void* c_implementation_find(u32 address);  // the game's body, or null
template <u32 Address, PsxFnName Name, class R, class... Args>
auto c_implementation(const PsxFunction<Address, Name, R(Args...)>&) -> R (*)(Args...) {
  static_assert(!psx_returns_record<R>, "a function that returns a record by value has no stub: write it");
  static void* const body = c_implementation_find(Address);
  return reinterpret_cast<R (*)(Args...)>(body ? body : psx_native(&psx_stub<Address>));
}

// The entry for a call of a PS1 address that comes from memory (a row of a virtual table, a
// callback the game registered, a constructor list): its KSEG0 address when the index binds it
// or a known function's trap fills it (a KSEG1 or low-mirror address is its KSEG0 function).
// Any other address in the PS1's ranges (RAM, its mirrors, the device and BIOS windows, all of
// KSEG0 and KSEG1, mapped or not) is the executable's own code or nothing, which never runs: the
// call is reported as a missing function and gives 0 (a function that returns a record by value
// cannot give 0: its call is fatal). This program's own code, or an address outside those
// ranges, is a native function and is called.
void* psx_bound_entry(u32 address, bool returns_record);
template <class F>
struct PsxSignature;
template <class R, class... Args>
struct PsxSignature<R(Args...)> {
  static constexpr bool returns_record = psx_returns_record<R>;
};
template <class F>
F* psx_callee(u32 address) {
  return reinterpret_cast<F*>(psx_bound_entry(address, PsxSignature<F>::returns_record));
}
