// XA ADPCM audio sectors (raw 2352-byte sectors), decoded one after another.
#include "media/xa/xa_decode.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static s16 frames[XA_MAX_FRAMES * 2];
  xa_reset();
  fuzz_run([&] {
    for (std::size_t at = 0; at + 2352 <= size; at += 2352) {
      int rate = 0;
      xa_decode_sector(data + at, frames, &rate);
    }
  });
  return 0;
}
