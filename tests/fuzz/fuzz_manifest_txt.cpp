// Manifest.txt of the Data folder: its first line and the files it lists.
#include <cstdio>

#include "media/data/manifest.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::FILE* f = std::fopen((fuzz_data_folder() + "/Manifest.txt").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  fuzz_run([] {
    manifest_valid();
    manifest_says_dreamcast();
  });
  return 0;
}
