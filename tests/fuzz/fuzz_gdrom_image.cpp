// A GD-ROM image's high-density data track (2048-byte sectors from LBA 45000): its ISO 9660 file
// system, the directory walk, and reads of every file it lists.
#include <vector>

#include "media/gdrom/gdi_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
void read_head(const char*, u32 lba, u32 size, void* user) {
  auto* count = static_cast<int*>(user);
  if (++*count > 4096) return;
  std::vector<u8> head(size < 8192 ? size : 8192);
  gdi_read(lba, static_cast<u32>(head.size()), head.data());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const char list[] = "1\n1 45000 4 2048 track.bin 0\n";
  fuzz_write_input("track.bin", data, size);
  std::string gdi = fuzz_write_input("disc.gdi", reinterpret_cast<const u8*>(list), sizeof list - 1);
  fuzz_run([&] {
    if (!gdi_open(gdi.c_str())) return;
    int count = 0;
    gdi_list_files(read_head, &count);
    count = 0;
    gdi_list_files(read_head, &count, true);
    gdi_close();
  });
  return 0;
}
