// Log lines, trace lines and fatal errors: one printf-style line to the log stream (standard
// error, or zept.log when the process has no console), written and flushed by one call.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "runtime/host/host.h"

extern int trace_enabled;  // ZEPT_TRACE

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "FATAL: %s", a message box titled "Zeptiva" unless ZEPT_HEADLESS is present, exit code 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Filled only by the fuzz targets: called with a fatal error's message first, and it does not
// return (it throws), so that bad input that ends the program ends one input of the fuzzer.
ZEPT_HOOK(void, fatal_error_stop, const char* message);
// "*** %s", then the calling thread's return addresses along the frame-pointer chain.
void print_backtrace(const char* text);

// A line that could repeat (every frame, every record of a file): each site speaks the first
// `cap` times it is reached and then holds its peace. LOG_ONCE is the usual cap of one;
// LOG_SITE_SPEAKS(cap) is the same test for a site that prints its line some other way.
#define LOG_SITE_SPEAKS(cap)                 \
  ([]() -> bool {                            \
    static u32 said_ = 0;                    \
    if (said_ >= u32(cap)) return false;     \
    ++said_;                                 \
    return true;                             \
  }())
#define LOG_UP_TO(cap, ...)                        \
  do {                                             \
    if (LOG_SITE_SPEAKS(cap)) log_line(__VA_ARGS__); \
  } while (0)
#define LOG_ONCE(...) LOG_UP_TO(1, __VA_ARGS__)

// A fixed list of sites (addresses) already reported, for lines that could repeat. No
// allocation, so the crash handler can use it.
template <u32 Capacity>
struct ReportedSites {
  u32 sites[Capacity];
  u32 count = 0;
  bool contains(u32 site) const {
    for (u32 i = 0; i < count; ++i)
      if (sites[i] == site) return true;
    return false;
  }
  bool full() const { return count >= Capacity; }
  // Adds a site when there is room; false when the list is full.
  bool add(u32 site) {
    if (full()) return false;
    sites[count++] = site;
    return true;
  }
  void clear() { count = 0; }
};

// Walks the frame-pointer chain from `ebp`: calls visit(return address) for up to `max` frames
// while each 8-byte frame record is readable and not null. Safe inside a fault handler.
template <class Visit>
inline void walk_frames(u32 ebp, int max, Visit visit) {
  for (int i = 0; i < max && ebp != 0 && memory_readable(ebp, 8); ++i) {
    const u32* record = reinterpret_cast<const u32*>(static_cast<std::uintptr_t>(ebp));
    u32 next = record[0];
    visit(record[1]);
    if (next <= ebp) break;  // frames only go up the stack
    ebp = next;
  }
}
