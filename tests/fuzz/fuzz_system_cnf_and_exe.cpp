// SYSTEM.CNF (the boot line) and the PS-X EXE checks: the first byte says which one reads the
// rest.
#include "runtime/startup/game_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size == 0) return 0;
  const u8* rest = data + 1;
  std::size_t length = size - 1;
  fuzz_run([&] {
    if (data[0] & 1) {
      char name[64];
      system_cnf_boot_name(reinterpret_cast<const char*>(rest), length, name, sizeof name);
    } else {
      const char* why = nullptr;
      game_image_check(rest, length, &why);
    }
  });
  return 0;
}
