// The GPU's ordering-table walk (DrawChain) over random PS1 memory: the input fills RAM from
// 0x80010000 and its first word chooses where the walk starts; every packet it reaches is
// decoded by the command processor.
#include <cstring>

#include "gpu/command/gpu.h"
#include "runtime/memory/psx_memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr u32 kBase = 0x80010000, kSpan = 0x40000;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static bool once = (gpu_reset(), true);
  (void)once;
  if (size < 4) return 0;
  u32 start;
  std::memcpy(&start, data, 4);
  std::size_t n = size - 4 < kSpan ? size - 4 : kSpan;
  std::memcpy(psx_ptr<u8>(kBase), data + 4, n);
  fuzz_run([&] {
    gpu_reset_command_state();
    DrawChain(start & 1 ? kBase + (start >> 1) % kSpan : start);
  });
  std::memset(psx_ptr<u8>(kBase), 0, n);
  return 0;
}
