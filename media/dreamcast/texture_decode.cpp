// PowerVR texture data as RGBA: twiddled (Morton-ordered square blocks), VQ (a 256-entry
// codebook of 2 x 2 blocks with twiddled indices) and rectangle (rows) layouts, in ARGB1555,
// RGB565 or ARGB4444 pixels. The OpenGL back end asks for a texture by its registry number when
// it first draws with it.
#include <cstdlib>
#include <cstring>

#include "gpu/gl/gl_backend.h"
#include "media/dreamcast/dreamcast.h"
#include "runtime/log/log.h"

namespace {

constexpr u32 kCodebookBytes = 256 * 4 * 2;
// The twiddled index holds 11 bits of a column and of a row: no side is longer than 2048.
constexpr u32 kSideMax = 2048;

bool sides_decodable(u32 w, u32 h) { return w && h && w <= kSideMax && h <= kSideMax; }

u16 pixel_at(const u8* data, u64 index) { return static_cast<u16>(data[2 * index] | data[2 * index + 1] << 8); }

bool decode_twiddled(u32 w, u32 h, int format, bool mipmaps, const u8* data, u32 size, u8* rgba) {
  const u64 full = u64{w} * h * 2;
  if (size < full) return false;
  if (mipmaps) data += size - full;  // the full-size level comes last
  const u32 side = w < h ? w : h;
  const u32 blocks = (w > h ? w : h) / side;
  // Sides that are not powers of two would reach past their block.
  if (u64{blocks - 1} * side * side + dc_twiddle(side - 1, side - 1) >= u64{w} * h) return false;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const u32 block = h < w ? x / side : y / side;
      if (block >= blocks) {
        std::memset(rgba + 4 * (u64{y} * w + x), 0, 4);
        continue;
      }
      const u64 index = u64{block} * side * side + dc_twiddle(x % side, y % side);
      dc_pixel_to_rgba(rgba + 4 * (u64{y} * w + x), pixel_at(data, index), format);
    }
  return true;
}

bool decode_vq(u32 w, u32 h, int format, bool mipmaps, const u8* data, u32 size, u8* rgba) {
  if (w != h || w < 2) return false;
  u64 at = kCodebookBytes;
  if (mipmaps) {
    at += 1;
    for (u64 n = 2; n < w; n *= 2) at += (n / 2) * (n / 2);
  }
  const u32 half = w / 2;
  const u64 last = at + dc_twiddle(half - 1, half - 1);
  if (last >= size) return false;
  const u8* indices = data + at;
  for (u32 by = 0; by < half; ++by)
    for (u32 bx = 0; bx < half; ++bx) {
      const u8* entry = data + 8 * indices[dc_twiddle(bx, by)];
      const u32 px[4][2] = {{2 * bx, 2 * by}, {2 * bx, 2 * by + 1}, {2 * bx + 1, 2 * by}, {2 * bx + 1, 2 * by + 1}};
      for (int k = 0; k < 4; ++k)
        dc_pixel_to_rgba(rgba + 4 * (u64{px[k][1]} * w + px[k][0]), pixel_at(entry, static_cast<u64>(k)), format);
    }
  // An odd side leaves a last row and column that no block covers.
  if (w % 2)
    for (u32 i = 0; i < w; ++i) {
      std::memset(rgba + 4 * (u64{w - 1} * w + i), 0, 4);
      std::memset(rgba + 4 * (u64{i} * w + w - 1), 0, 4);
    }
  return true;
}

bool decode_rectangle(u32 w, u32 h, int format, const u8* data, u32 size, u8* rgba) {
  if (size < u64{w} * h * 2) return false;
  for (u64 i = 0; i < u64{w} * h; ++i) dc_pixel_to_rgba(rgba + 4 * i, pixel_at(data, i), format);
  return true;
}

u8* decode_for_the_back_end(int number, int* width, int* height) {
  u8* pixels = nullptr;
  return dc_texture_decode(number, width, height, &pixels) ? pixels : nullptr;
}

}  // namespace

u32 dc_twiddle(u32 x, u32 y) {
  u32 index = 0;
  for (u32 bit = 0; bit < 11; ++bit) index |= ((y >> bit) & 1) << (2 * bit) | ((x >> bit) & 1) << (2 * bit + 1);
  return index;
}

void dc_pixel_to_rgba(u8* out, u16 p, int pixel_format) {
  auto five = [](u32 v) { return static_cast<u8>(v << 3 | v >> 2); };
  if (pixel_format == 0) {
    out[0] = five(p >> 10 & 31);
    out[1] = five(p >> 5 & 31);
    out[2] = five(p & 31);
    out[3] = p & 0x8000 ? 255 : 0;
  } else if (pixel_format == 2) {
    out[0] = static_cast<u8>((p >> 8 & 15) * 17);
    out[1] = static_cast<u8>((p >> 4 & 15) * 17);
    out[2] = static_cast<u8>((p & 15) * 17);
    out[3] = static_cast<u8>((p >> 12 & 15) * 17);
  } else {
    const u32 g = p >> 5 & 63;
    out[0] = five(p >> 11 & 31);
    out[1] = static_cast<u8>(g << 2 | g >> 4);
    out[2] = five(p & 31);
    out[3] = 255;
  }
}

bool dc_decode_pixels(u16 width, u16 height, u8 pixel_format, u8 data_format, const u8* data, u32 size, u8* rgba) {
  if (!sides_decodable(width, height) || !data) return false;
  switch (data_format) {
    case 1:
    case 13: return decode_twiddled(width, height, pixel_format, false, data, size, rgba);
    case 2:
    case 18: return decode_twiddled(width, height, pixel_format, true, data, size, rgba);
    case 3: return decode_vq(width, height, pixel_format, false, data, size, rgba);
    case 4: return decode_vq(width, height, pixel_format, true, data, size, rgba);
    case 9: return decode_rectangle(width, height, pixel_format, data, size, rgba);
    default: return false;
  }
}

bool dc_texture_decode(int number, int* width, int* height, u8** pixels) {
  const DcTexture* t = dc_texture_get(number);
  if (!t) return false;
  // The sides come from the texture's record: longer ones than a twiddled index reaches could
  // wrap the picture's size in 32 bits.
  u8* rgba = nullptr;
  if (sides_decodable(t->width, t->height)) rgba = static_cast<u8*>(std::malloc(u64{t->width} * t->height * 4 + 1));
  if (rgba && dc_decode_pixels(t->width, t->height, t->pixel_format, t->data_format, t->data, t->size, rgba)) {
    *width = t->width;
    *height = t->height;
    *pixels = rgba;
    return true;
  }
  std::free(rgba);
  LOG_UP_TO(8, "dc: texture %08x: can't decode format %d/%#x (%dx%d, %u bytes)", t->id, t->pixel_format,
            static_cast<unsigned>(t->data_format), t->width, t->height, t->size);
  return false;
}

ZEPT_FILL_HOOK(gl_hook_dc_texture_decode, decode_for_the_back_end);
