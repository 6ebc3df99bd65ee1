// PowerVR texture encodings for the synthetic Dreamcast models.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "tools/make_dc_model/dc_model_writer.h"

namespace {

// Interleaves the low 11 bits of both coordinates, y in the even bits and x in the odd ones: (1,
// 0) gives 2, (0, 1) gives 1 and (3, 1) gives 11.
std::uint32_t twiddle(std::uint32_t x, std::uint32_t y) {
  std::uint32_t index = 0;
  for (std::uint32_t bit = 0; bit < 11; ++bit)
    index |= ((y >> bit) & 1) << (2 * bit) | ((x >> bit) & 1) << (2 * bit + 1);
  return index;
}

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

using Block = std::array<std::uint16_t, 4>;

// Sums the differences of the three 5-bit colour fields over four pixels. The top bit is not
// compared, so blocks that differ only in opacity are at distance 0.
int distance(const Block& a, const Block& b) {
  int d = 0;
  for (int k = 0; k < 4; ++k)
    for (int shift : {0, 5, 10}) d += std::abs((a[k] >> shift & 31) - (b[k] >> shift & 31));
  return d;
}

}  // namespace

std::uint16_t pvr_argb1555(int r, int g, int b, bool opaque) {
  // Each channel keeps its top five bits: opaque 255, 0, 0 gives 0xFC00. Channels must be 0 to
  // 255, as a larger value would spill into the neighbouring field.
  return static_cast<std::uint16_t>((opaque ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

std::vector<std::uint8_t> pvr_twiddled(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& pixels,
                                       bool mipmaps) {
  const std::uint32_t side = std::min(width, height);
  std::vector<std::uint8_t> levels;
  if (mipmaps) {
    // Levels 1 x 1 up to half the side: the first block's pixels taken every n-th.
    for (std::uint32_t n = 1; n < side; n *= 2) {
      std::vector<std::uint8_t> level(2 * std::size_t{n} * n);
      // With side 8 and n 2 the step is 4, so columns and rows 0 and 4 are sampled.
      const std::uint32_t step = side / n;
      for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) put16(level, 2 * twiddle(x, y), pixels[std::size_t{y} * step * width + x * step]);
      levels.insert(levels.end(), level.begin(), level.end());
    }
  }
  std::vector<std::uint8_t> full(2 * std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // In a 16 x 8 texture pixel (9, 2) lies in block 1, at index 64 + twiddle(1, 2) = 70, byte
      // 140.
      const std::uint32_t block = height < width ? x / side : y / side;
      put16(full, 2 * (std::size_t{block} * side * side + twiddle(x % side, y % side)), pixels[std::size_t{y} * width + x]);
    }
  levels.insert(levels.end(), full.begin(), full.end());
  return levels;
}

std::vector<std::uint8_t> pvr_rectangle(const std::vector<std::uint16_t>& pixels) {
  std::vector<std::uint8_t> out(2 * pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) put16(out, 2 * i, pixels[i]);
  return out;
}

// The side must be a power of two of at least 2; otherwise twiddle gives indices beyond the half x
// half table.
std::vector<std::uint8_t> pvr_vq(std::uint32_t side, const std::vector<std::uint16_t>& pixels, bool mipmaps) {
  const std::uint32_t half = side / 2;
  std::vector<Block> codebook;
  std::vector<std::uint8_t> indices(std::size_t{half} * half);
  for (std::uint32_t by = 0; by < half; ++by)
    for (std::uint32_t bx = 0; bx < half; ++bx) {
      auto at = [&](std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * side + x]; };
      // Pixels go down each column first, the same order twiddle gives a 2 x 2 square.
      const Block b = {at(2 * bx, 2 * by), at(2 * bx, 2 * by + 1), at(2 * bx + 1, 2 * by), at(2 * bx + 1, 2 * by + 1)};
      std::size_t entry = std::find(codebook.begin(), codebook.end(), b) - codebook.begin();
      if (entry == codebook.size()) {
        if (codebook.size() < 256) {
          codebook.push_back(b);
        } else {
          // The strict comparison keeps the earliest entry on a tie.
          entry = 0;
          for (std::size_t e = 1; e < codebook.size(); ++e)
            if (distance(codebook[e], b) < distance(codebook[entry], b)) entry = e;
        }
      }
      indices[twiddle(bx, by)] = static_cast<std::uint8_t>(entry);
    }
  // The codebook takes 2048 bytes however few entries are used, so what follows starts at a fixed
  // place.
  std::vector<std::uint8_t> out(256 * 8, 0);
  for (std::size_t e = 0; e < codebook.size(); ++e)
    for (int k = 0; k < 4; ++k) put16(out, 8 * e + 2 * k, codebook[e][k]);
  if (mipmaps) {
    out.push_back(0);  // the 1 x 1 level
    // Zero indices make the smaller levels show entry 0, the picture's top left block. For side 8
    // they take 1 + 1 + 4 bytes before the 16 full-size indices.
    for (std::uint32_t n = 2; n < side; n *= 2) out.insert(out.end(), std::size_t{n / 2} * (n / 2), 0);
  }
  out.insert(out.end(), indices.begin(), indices.end());
  return out;
}
