// The layout size that the file module writes into a front-end bitmap of the Dreamcast
// edition: "PCLS" in the file header's reserved words and the width and height in the info
// header's resolution words.
#include <cstring>

#include "media/dreamcast/dreamcast.h"

bool bmp_layout_size(const u8* image, u32 size, int* width, int* height) {
  if (!image || size < BMP_LAYOUT_HEADER_BYTES || std::memcmp(image + 6, "PCLS", 4) != 0) return false;
  u32 w, h;
  std::memcpy(&w, image + 38, 4);
  std::memcpy(&h, image + 42, 4);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}
