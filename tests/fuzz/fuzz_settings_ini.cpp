// Settings.ini: the [Video] section and the control sections.
#include "runtime/settings/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::string path = fuzz_write_input("Settings.ini", data, size);
  settings_use_path(path.c_str());
  fuzz_run([] { settings_read(); });
  return 0;
}
