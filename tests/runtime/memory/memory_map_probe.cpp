// memory_map_probe PIECE...: occupies the given KUSEG pieces (hex addresses), then maps PS1
// memory as start-up does and prints what became of it.
#include <cstdio>
#include <cstdlib>

#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

int main(int argc, char** argv) {
  trace_enabled = env_number_on("ZEPT_TRACE") ? 1 : 0;
  for (int i = 1; i < argc; ++i) {
    u32 error = 0;
    if (!host_alloc_fixed(static_cast<u32>(std::strtoul(argv[i], nullptr, 16)), 0x10000, &error)) return 2;
  }
  PsxMapResult map = psx_memory_map();
  psx_ref<u8>(0x80050000) = 0xA5;
  std::printf("kseg0=%d kseg1=%d scratchpad=%d failed=%u mirror50000=%d\n", map.kseg0, map.kseg1, map.scratchpad,
              map.kuseg_failed, psx_ref<u8>(0x00050000) == 0xA5);
  return 0;
}
