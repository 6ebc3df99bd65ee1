// The ordering table's compaction before it is drawn: the walk from the last entry down skips
// every run of empty entries in one jump.
#include "game/world/render/render.h"

s32 M3dAsm_CompactOT(u32* ot, s32 entries) {
  if (!ot || entries < 2) return 0;
  auto link = [&](s32 i) { return ot[i] & 0x00ffffffu; };
  auto empty = [&](s32 i) { return link(i) == (psx_addr(&ot[i - 1]) & 0x00ffffffu); };
  s32 i = entries - 1;
  while (i >= 1) {
    if (!empty(i)) {
      --i;
      continue;
    }
    // A run of empty entries from i down: i takes the link of the first entry below it that
    // holds packets (entry 0 at the latest).
    s32 j = i - 1;
    while (j >= 1 && empty(j)) --j;
    ot[i] = (ot[i] & 0xff000000u) | link(j);
    i = j - 1;
  }
  return 0;
}
PSX_C(0x80089ddc, "M3dAsm_CompactOT", M3dAsm_CompactOT);
