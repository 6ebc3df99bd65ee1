// Reads back the 24-bit BMP files the dumps write, for the window tests.
#pragma once

#include <cstdint>
#include <string>

struct BmpPicture {
  bool ok = false;
  int width = 0, height = 0;
  std::string bytes;
  // 0xRRGGBB of the pixel at (x, y), y = 0 the top row.
  uint32_t pixel(int x, int y) const {
    size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    size_t at = 54 + row * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(2) << 16 | b(1) << 8 | b(0);
  }
};

inline uint32_t bmp_u32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

inline BmpPicture bmp_read(const std::string& bytes) {
  BmpPicture p;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return p;
  p.width = static_cast<int>(bmp_u32(bytes, 18));
  p.height = static_cast<int>(bmp_u32(bytes, 22));
  size_t row = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
  p.ok = bmp_u32(bytes, 10) == 54 && bmp_u32(bytes, 2) == bytes.size() && (bmp_u32(bytes, 28) & 0xFFFF) == 24 &&
         bytes.size() == 54 + row * static_cast<size_t>(p.height);
  p.bytes = bytes;
  return p;
}
