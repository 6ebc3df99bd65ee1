// A start's extraction from a PS1 disc image (raw 2352-byte sectors): CD.HED and CD.WAD,
// SYSTEM.CNF and the executable, into an empty Data folder. Whatever the image holds, nothing
// is written outside the Data folder.
#include <cstdlib>

#include "media/cd/cd_drive.h"
#include "media/cd/disc_image.h"
#include "media/data/data_index.h"
#include "media/data/extract.h"
#include "media/data/movie_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::string image = fuzz_write_sealed_image("zept1.bin", data, size);
  setenv("ZEPT_DISC", image.c_str(), 1);
  cd_set_no_disc(false);
  cd_close_disc_image();
  fuzz_reset_data_folder();
  fuzz_run([] {
    DataMovieList movies{};
    extract_ps1(movies);
    data_index_build();
  });
  cd_close_disc_image();
  fuzz_check_nothing_written_outside();
  return 0;
}
