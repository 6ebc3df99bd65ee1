// ZEPT_GPUDUMP: a frame range ("first-last") in which the GTE writes its depth and culling
// traces to standard error.
#include <cstdio>

#include "gpu/gte/gte.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"

s8 gte_dump_state = -1;

namespace {
s64 dump_first = -1, dump_last = -1;
}  // namespace

bool gte_dump_frame_in_range() {
  if (gte_dump_state < 0) {
    gte_dump_state = 0;
    int first = 0, last = 0;
    const char* v = env_value("ZEPT_GPUDUMP");
    if (v && std::sscanf(v, "%d-%d", &first, &last) == 2) {
      gte_dump_state = 1;
      dump_first = first;
      dump_last = last;
    }
  }
  if (gte_dump_state == 0) return false;
  s64 f = frame_number;
  return f >= dump_first && f <= dump_last;
}
