// The GTE's registers in a debug snapshot (ZEPT_SNAP), in the GteState byte layout.
#include "gpu/gte/gte.h"
#include "runtime/debug/snapshots.h"

static u32 gte_snapshot(void* buffer, u32 capacity) {
  if (capacity < gte_state_size()) return 0;
  gte_save_state(buffer);
  return gte_state_size();
}
ZEPT_FILL_HOOK(snap_save_gte, gte_snapshot);
