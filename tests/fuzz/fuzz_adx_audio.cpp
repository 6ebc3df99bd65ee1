// An ADX audio stream: its header and the blocks after it.
#include "media/film/adx_block.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  fuzz_run([&] {
    AdxHeader header;
    const char* why = nullptr;
    if (!adx_parse_header(data, static_cast<u32>(size), &header, &why)) return;
    s32 c1 = 0, c2 = 0;
    adx_coefficients(header.highpass, header.sample_rate, &c1, &c2);
    s32 history[2][2] = {};
    s16 out[64 * 2];
    const u32 block = 18;  // the decoder reads 18-byte blocks whatever the header says
    for (std::size_t at = header.data_start; at + block * header.channels <= size; at += block * header.channels)
      for (u32 c = 0; c < header.channels && c < 2; ++c)
        if (!adx_decode_block(data + at + c * block, c1, c2, history[c], out + c, header.channels)) return;
  });
  return 0;
}
