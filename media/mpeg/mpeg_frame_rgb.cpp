#include "media/mpeg/mpeg_frame.h"

namespace {

// The per-value products of the conversion, and a clamp over every sum they can make.
struct RgbTables {
  int y[256];
  int r[256], b[256];           // by Cr and by Cb
  int g_cb[256], g_cr[256];     // the two terms of g before the shift
  u8 clamp[1280];               // clamp[v + 512] = v limited to 0..255
  RgbTables() {
    for (int v = 0; v < 256; ++v) {
      y[v] = ((v - 16) * 76309) >> 16;
      r[v] = ((v - 128) * 104597) >> 16;
      b[v] = ((v - 128) * 132201) >> 16;
      g_cb[v] = (v - 128) * 25674;
      g_cr[v] = (v - 128) * 53278;
    }
    for (int v = -512; v < 768; ++v) clamp[v + 512] = u8(v < 0 ? 0 : v > 255 ? 255 : v);
  }
};
const RgbTables tables;

inline void put_pixel(u8* d, int y, int r, int g, int b) {
  const u8* clamp = tables.clamp + 512;
  d[0] = clamp[y + r];
  d[1] = clamp[y - g];
  d[2] = clamp[y + b];
}

}  // namespace

void mpeg_frame_to_rgb(const MpegFrame* f, u8* destination, u32 stride) {
  const u32 cols = f->width & ~1u, rows = f->height & ~1u;
  const u32 yw = f->y.width, cw = f->cb.width;
  for (u32 row = 0; row < rows; row += 2) {
    const u8* y0 = f->y.bytes + row * yw;
    const u8* y1 = y0 + yw;
    const u8* cb = f->cb.bytes + (row >> 1) * cw;
    const u8* cr = f->cr.bytes + (row >> 1) * cw;
    u8* d0 = destination + row * stride;
    u8* d1 = d0 + stride;
    for (u32 col = 0; col < cols; col += 2, d0 += 6, d1 += 6) {
      const int vcb = cb[col >> 1], vcr = cr[col >> 1];
      const int r = tables.r[vcr], b = tables.b[vcb];
      const int g = (tables.g_cb[vcb] + tables.g_cr[vcr]) >> 16;
      put_pixel(d0, tables.y[y0[col]], r, g, b);
      put_pixel(d0 + 3, tables.y[y0[col + 1]], r, g, b);
      put_pixel(d1, tables.y[y1[col]], r, g, b);
      put_pixel(d1 + 3, tables.y[y1[col + 1]], r, g, b);
    }
  }
}
