// CD.HED, the PS1 disc's directory of CD.WAD: entries, names and their targets.
#include <vector>

#include "media/data/cd_hed.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size > CD_HED_SIZE_MAX) return 0;
  std::vector<WadEntry> entries;
  fuzz_run([&] { cd_hed_parse(data, static_cast<u32>(size), &entries); });
  return 0;
}
