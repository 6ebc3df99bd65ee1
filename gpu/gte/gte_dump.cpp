// ZEPT_GPUDUMP: a frame range ("first-last") in which the GTE writes its depth and culling
// traces to standard error.
#include <cstdio>

#include "gpu/gte/gte.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"

namespace {
bool range_read = false;
bool dump_on = false;
s64 dump_first = -1, dump_last = -1;
}  // namespace

bool gte_dump_frame() {
  if (!range_read) {
    range_read = true;
    int first = 0, last = 0;
    const char* v = env_value("ZEPT_GPUDUMP");
    if (v && std::sscanf(v, "%d-%d", &first, &last) == 2) {
      dump_on = true;
      dump_first = first;
      dump_last = last;
    }
  }
  if (!dump_on) return false;
  s64 f = frame_number;
  return f >= dump_first && f <= dump_last;
}
