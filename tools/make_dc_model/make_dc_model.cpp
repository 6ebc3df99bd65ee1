// make_dc_model OUTPUT.psx
// A version-6 model of the Dreamcast edition with four textures: a 16 x 16 twiddled, a 32 x 32
// VQ and a 16 x 8 rectangle PowerVR texture (ids 0xDC000001-0xDC000003, plain pictures: a
// gradient, checks and bars) and an 8-bit paletted record.
#include <cstdio>

#include "tools/make_dc_model/dc_model_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_dc_model OUTPUT.psx\n");
    return 2;
  }
  auto picture = [](std::uint32_t w, std::uint32_t h, int kind) {
    std::vector<std::uint16_t> p(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        int r = kind == 0 ? 255 * x / w : kind == 1 ? ((x / 4 + y / 4) % 2) * 255 : (x / 4 % 2) * 255;
        int g = kind == 0 ? 255 * y / h : 64, b = kind == 2 ? 200 : 32;
        p[std::size_t{y} * w + x] = pvr_argb1555(r, g, b, true);
      }
    return p;
  };
  DcModelSpec spec;
  spec.texture_ids = {0xDC000001, 0xDC000002, 0xDC000003};
  DcTextureRecordSpec twiddled{0x10000, 0, 16, 16, 0, 1, pvr_twiddled(16, 16, picture(16, 16, 0), false), -1};
  DcTextureRecordSpec vq{0x10000, 1, 32, 32, 0, 3, pvr_vq(32, picture(32, 32, 1), false), -1};
  DcTextureRecordSpec rectangle{0x10000, 2, 16, 8, 0, 9, pvr_rectangle(picture(16, 8, 2)), -1};
  DcTextureRecordSpec paletted{256, 0, 6, 4, 0, 0, std::vector<std::uint8_t>(dc_paletted_row_bytes(256, 6) * 4, 7), -1};
  spec.textures = {twiddled, vq, rectangle, paletted};
  std::vector<std::uint8_t> file = dc_model_build(spec).bytes;
  std::FILE* f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "make_dc_model: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
