// The ZEPT_ environment switches. Each switch names its own test.
#pragma once

#include <cstdlib>

// Set at all, with any value (also empty).
inline bool env_present(const char* name) { return std::getenv(name) != nullptr; }
// A number read with atoi; unset gives `fallback`.
inline int env_int(const char* name, int fallback = 0) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}
// atoi of the value is non-zero.
inline bool env_number_on(const char* name) { return env_int(name) != 0; }
// Set, not empty, and not beginning with the digit zero.
inline bool env_on(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] && v[0] != '0';
}
// Set and not empty.
inline const char* env_value(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] ? v : nullptr;
}
