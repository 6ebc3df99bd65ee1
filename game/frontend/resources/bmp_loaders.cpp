// The front end's 8-bit BMP loaders: a picture's pixels with a palette row of their own, a
// full-screen background drawn line-doubled into the frame buffer, and a picture put at the
// frame buffer's origin or shown at its layout size by the host.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/engine/bmp/bmp.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/palette/palette.h"
#include "game/frontend/resources/resources.h"
#include "gpu/libgpu/libgpu.h"
#include "media/dreamcast/dreamcast.h"
#include "media/fileio/file_module.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/clock/vsync.h"
#include "runtime/log/log.h"

namespace {

u16 le16(const u8* p) { return u16(p[0] | p[1] << 8); }

// What the loaders read of a picture, checked against its block.
struct BmpView {
  const u8* image;
  u32 width, height, colours;
  const u8* rows;  // bottom row first, each `row` bytes
  u32 row;
  u32 stride;      // the width padded to a multiple of 4
};

void refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
void refuse(const char* format, ...) {
  if (!LOG_SITE_SPEAKS(16)) return;
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_line("frontend: a BMP picture is refused: %s", text);
}

// The bytes of the heap block a picture was loaded into; 0 for what is not a block.
u32 bmp_block_bytes(const void* bmp) {
  return bmp && Mem_IsValidBlock(const_cast<void*>(bmp)) ? block_size(block_of(const_cast<void*>(bmp))) : 0;
}

// The layout size that the file module marked in a picture's block, checked against the block.
bool layout_size(const void* bmp, int* width, int* height) {
  return bmp && bmp_layout_size(static_cast<const u8*>(bmp), bmp_block_bytes(bmp), width, height);
}

// The picture in a heap block, or false (with its message) when it is not an 8-bit picture
// whose header, palette and rows lie in the block.
bool view_bmp(const void* bmp, const char* depth_message, BmpView* v) {
  const u8* image = static_cast<const u8*>(bmp);
  const u32 size = bmp_block_bytes(bmp);
  if (size < bmp_palette_at) {
    refuse("its %u bytes hold no header", size);
    return false;
  }
  const u32 bits = le16(image + bmp_bits_at);
  if (bits != 8) {
    psx::printf(depth_message, bits);
    return false;
  }
  v->image = image;
  v->width = le16(image + bmp_width_at);
  v->height = le16(image + bmp_height_at);
  v->colours = le16(image + bmp_colours_at);
  if (v->colours == 0) v->colours = 256;
  if (v->colours > 256) {
    refuse("%u palette colours, more than the 256 of a palette row", v->colours);
    return false;
  }
  if (v->width == 0 || v->height == 0) {
    refuse("it is %ux%u", v->width, v->height);
    return false;
  }
  v->row = (v->width + 3) & ~3u;
  v->stride = v->row;
  const u64 rows_at = bmp_palette_at + 4ull * v->colours;
  if (rows_at + u64(v->row) * v->height > size) {
    refuse("its rows run past its %u bytes (height %u)", size, v->height);
    return false;
  }
  v->rows = image + rows_at;
  return true;
}

// The picture as 16-bit pixels, top row first, each row `copies` times, padded to the stride
// with the transparent colour.
u16* expand_15(const BmpView& v, u32 copies) {
  u16 palette[256];
  const u32 pad = bmp_palette_15(v.image + bmp_palette_at, v.colours, palette);
  u16* out = static_cast<u16*>(at::Mem_NewX(v.stride * v.height * copies * 2, 1, 1));
  u16* line = out;
  for (u32 y = 0; y < v.height; ++y) {
    const u8* in = v.rows + u64(v.row) * (v.height - 1 - y);
    for (u32 c = 0; c < copies; ++c, line += v.stride) {
      for (u32 x = 0; x < v.width; ++x) line[x] = palette[in[x]];
      for (u32 x = v.width; x < v.stride; ++x) line[x] = palette[pad];
    }
  }
  return out;
}

bool fits_frame_buffer(const BmpView& v, u32 lines) {
  if (v.stride <= 1024 && lines <= 512) return true;
  refuse("%u words by %u lines does not fit video memory", v.stride, lines);
  return false;
}

void free_background() {
  if (BackgroundPicture) at::Mem_Delete(psx_ptr<void>(BackgroundPicture));
  BackgroundPicture = 0;
}

bool has_free_palette_row() {
  for (u32 r = 1; r < pal256_rows; ++r)
    if (Pal256Free[r]) return true;
  return false;
}

}  // namespace

s32 Load8BitBMP(const char* file, u8** pixels, s32* width, s32* height, u16* clut) {
  const s32 size = at::FileIO_Open(file);
  if (size < 1) {
    psx::printf("\nFile %s not found", file);
    return 0;
  }
  void* block = at::Mem_NewX(u32(size), 1, 1);
  if (!block) {
    psx::printf("\nNot enough memory to load %s", file);
    return 0;
  }
  at::FileIO_Load(block);
  at::FileIO_Sync();
  return Load8BitBMP2(block, pixels, width, height, clut);
}

s32 Load8BitBMP2(void* bmp, u8** pixels, s32* width, s32* height, u16* clut) {
  BmpView v;
  if (!view_bmp(bmp, "\nNot 8 bits per pixel, is %d bits per pixel", &v)) {
    at::Mem_Delete(bmp);
    return 0;
  }
  if (!has_free_palette_row()) {
    refuse("every palette row is taken");
    at::Mem_Delete(bmp);
    return 0;
  }
  u16 palette[256];
  const u8 pad = u8(bmp_palette_15(v.image + bmp_palette_at, v.colours, palette));
  const s32 slot = GetFree256Slot();
  const RECT row{s16(Pal256X), s16(Pal256Y + slot), 256, 1};
  at::LoadImage(&row, reinterpret_cast<const u32*>(palette));
  at::DrawSync(0);

  u8* out = static_cast<u8*>(at::Mem_NewX(v.stride * v.height, 1, 1));
  for (u32 y = 0; y < v.height; ++y) {
    u8* line = out + v.stride * y;
    std::memcpy(line, v.rows + u64(v.row) * (v.height - 1 - y), v.width);
    std::memset(line + v.width, pad, v.stride - v.width);
  }
  at::Mem_Delete(bmp);
  *pixels = out;
  *width = s32(v.stride);
  *height = s32(v.height);
  *clut = at::GetClut(Pal256X, Pal256Y + slot);
  return 1;
}

void LoadBMPToScreen(void* bmp) {
  int layout_w = 0, layout_h = 0;
  if (layout_size(bmp, &layout_w, &layout_h) &&
      int(le16(static_cast<const u8*>(bmp) + bmp_height_at)) == layout_h) {
    LoadBMPToDisplay(bmp);
    at::VSync(0);
    return;
  }
  free_background();
  BmpView v;
  if (!bmp || !view_bmp(bmp, "\nNot 8 bits per pixel", &v) || !fits_frame_buffer(v, 2 * v.height)) {
    at::Mem_Delete(bmp);
    return;
  }
  u16* pixels = expand_15(v, 2);
  at::Mem_Delete(bmp);
  at::DrawSync(0);
  const RECT area{0, 0, s16(v.stride), s16(2 * v.height)};
  at::LoadImage(&area, reinterpret_cast<const u32*>(pixels));
  at::DrawSync(0);
  at::VSync(0);
  at::Mem_Delete(pixels);
}

void LoadBMPToDisplay(void* bmp) {
  int layout_w = 0, layout_h = 0;
  bool relaid = false;
  if (layout_size(bmp, &layout_w, &layout_h)) {
    const u8* image = static_cast<const u8*>(bmp);
    relaid = int(le16(image + bmp_width_at)) != layout_w || int(le16(image + bmp_height_at)) != layout_h;
  }
  free_background();
  BmpView v;
  if (!bmp || !view_bmp(bmp, "\nNot 8 bits per pixel", &v) || (!relaid && !fits_frame_buffer(v, v.height))) {
    at::Mem_Delete(bmp);
    return;
  }
  u16* pixels = expand_15(v, 1);
  at::Mem_Delete(bmp);
  if (relaid) {
    gpu_blit_image15(0, 0, layout_w, layout_h, pixels, s32(v.stride), s32(v.height));
  } else {
    const RECT area{0, 0, s16(v.stride), s16(v.height)};
    at::LoadImage(&area, reinterpret_cast<const u32*>(pixels));
  }
  at::DrawSync(0);
  at::Mem_Delete(pixels);
}
