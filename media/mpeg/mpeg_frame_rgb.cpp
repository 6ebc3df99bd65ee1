#include "media/mpeg/mpeg_frame.h"

static inline u8 clamp_byte(int v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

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
    for (u32 col = 0; col < cols; col += 2) {
      const int vcr = cr[col >> 1] - 128, vcb = cb[col >> 1] - 128;
      const int r = (vcr * 104597) >> 16;
      const int g = (vcb * 25674 + vcr * 53278) >> 16;
      const int b = (vcb * 132201) >> 16;
      const int ys[4] = {y0[col], y0[col + 1], y1[col], y1[col + 1]};
      u8* ds[4] = {d0 + col * 3, d0 + col * 3 + 3, d1 + col * 3, d1 + col * 3 + 3};
      for (int i = 0; i < 4; ++i) {
        const int y = ((ys[i] - 16) * 76309) >> 16;
        ds[i][0] = clamp_byte(y + r);
        ds[i][1] = clamp_byte(y - g);
        ds[i][2] = clamp_byte(y + b);
      }
    }
  }
}
