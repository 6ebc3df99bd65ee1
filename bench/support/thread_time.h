// This thread's processor time, in seconds: what a piece of work costs, which other programs on
// a busy machine do not stretch by preempting it (on Windows, the C library's clock()).
#pragma once

#include <time.h>

inline double bench_thread_seconds() {
#if defined(_WIN32)
  return static_cast<double>(clock()) / CLOCKS_PER_SEC;
#else
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
#endif
}
