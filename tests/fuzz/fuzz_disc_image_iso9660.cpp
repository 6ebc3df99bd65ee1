// The PS1 disc image (raw 2352-byte sectors) and its ISO 9660 file system: lookups of files in
// the root and in folders, and reads of what they find.
#include <cstdlib>
#include <vector>

#include "media/cd/cd_drive.h"
#include "media/cd/disc_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::string image = fuzz_write_sealed_image("zept1.bin", data, size);
  setenv("ZEPT_DISC", image.c_str(), 1);
  cd_set_no_disc(false);
  cd_close_disc_image();
  fuzz_run([] {
    static const char* const names[] = {"\\SYSTEM.CNF;1", "\\CD.HED;1", "\\MOVIES\\INTRO.STR;1", "MUSIC/SONG1.STR",
                                        "\\", "\\A\\B\\C\\D\\E\\F.TXT;1"};
    std::vector<u8> file;
    for (const char* name : names) {
      u32 lba = 0, length = 0;
      if (!iso9660_find(name, &lba, &length)) continue;
      file.resize(length < (1u << 20) ? length : (1u << 20));
      cd_read_image_file(lba, static_cast<u32>(file.size()), file.data());
      u8 sector[CD_SECTOR_SIZE];
      cd_read_raw_sector(lba, sector);
    }
  });
  cd_close_disc_image();
  return 0;
}
