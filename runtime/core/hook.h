// Calls from one module into a module that may be built later: the caller owns a hook (a
// function pointer that starts empty) and calls it when it is filled; the called module fills
// it from a static object, so neither edits the other's code.
//
//   // caller's header:   ZEPT_HOOK(void, startup_open_window, int scale);
//   // caller's source:   ZEPT_HOOK_DEFINE(startup_open_window);  ...  zept_call(startup_open_window, 3);
//   // called module:     ZEPT_FILL_HOOK(startup_open_window, window_open);
#pragma once

#include <type_traits>

#include "runtime/core/types.h"

#define ZEPT_HOOK(ret, name, ...) \
  using name##_fn = ret (*)(__VA_ARGS__); \
  extern name##_fn name
#define ZEPT_HOOK_DEFINE(name) name##_fn name = nullptr
#define ZEPT_FILL_HOOK(name, fn) \
  static const bool ZEPT_CAT(name##_filled_, __COUNTER__) = (name = &(fn), true)

// Calls a hook when it is filled; an empty hook does nothing (and gives a default result).
template <class Fn, class... Args>
inline auto zept_call(Fn fn, Args... args) -> decltype(fn(args...)) {
  using R = decltype(fn(args...));
  if (fn) return fn(args...);
  if constexpr (!std::is_void_v<R>) return R{};
}
