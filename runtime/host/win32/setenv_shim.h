// setenv and unsetenv for the Windows build (tests, benchmarks and tools set switches with
// them), where the C runtime has only _putenv_s. Included into every file of that build. The C runtime cannot hold an empty
// value (setting one removes the variable), so an empty value becomes a single space: the
// variable is still present, which is what the tests of "present, even empty" switches need.
#pragma once

#if defined(_WIN32)
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value && value[0] ? value : " ");
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif
