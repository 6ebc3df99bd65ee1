// Upward calls that have no PS1 address: a lower floor (the platform, or a lower floor of the
// game) owns a hook, a function pointer that a module above fills from a static object, so the
// lower one never includes the higher. Game code calls game code through its PS1 binding or
// directly; a hook is only for a call that can go neither way. The definition names the filler,
// and start-up checks that every hook is filled (runtime/startup/hook_check.h): an empty hook is
// a fatal error, but for the few that are optional by design.
//
//   // caller's header:   ZEPT_HOOK(void, startup_open_window, int scale);
//   // caller's source:   ZEPT_HOOK_DEFINE(startup_open_window, video_open_window);
//   //                    ...  zept_call(startup_open_window, 3);
//   // called module:     ZEPT_FILL_HOOK(startup_open_window, video_open_window);
#pragma once

#include <type_traits>

#include "runtime/core/types.h"

#define ZEPT_HOOK(ret, name, ...) \
  using name##_fn = ret (*)(__VA_ARGS__); \
  extern name##_fn name
// filler: the function that fills the hook, as its ZEPT_FILL_HOOK names it.
#define ZEPT_HOOK_DEFINE(name, filler) \
  name##_fn name = nullptr;            \
  static const ::HookDeclaration ZEPT_UNIQUE(zept_hook_)(#name, #filler, [] { return name != nullptr; })
#define ZEPT_FILL_HOOK(name, fn) \
  static const bool ZEPT_CAT(name##_filled_, __COUNTER__) = (name = &(fn), ::hook_filled(#name, #fn), true)

// Calls a hook when it is filled; an empty hook does nothing (and gives a default result).
template <class Fn, class... Args>
inline auto zept_call(Fn fn, Args... args) -> decltype(fn(args...)) {
  using R = decltype(fn(args...));
  if (fn) return fn(args...);
  if constexpr (!std::is_void_v<R>) return R{};
}

// ---- the declared hooks and their fills ----------------------------------------------------
struct HookDeclaration {
  HookDeclaration(const char* name, const char* filler, bool (*filled)());
};
void hook_filled(const char* name, const char* filler);

struct HookRecord {
  const char* name;
  const char* filler;  // as the definition names it
  bool (*filled)();    // whether the hook holds a function now
};
struct HookFill {
  const char* name;
  const char* filler;  // as ZEPT_FILL_HOOK names it
};
// In the order the static objects were made.
const HookRecord* hooks_declared(u32* count);
const HookFill* hook_fills(u32* count);
