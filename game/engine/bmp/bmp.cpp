// Board bitmaps: reading the file and uploading its palette and pixels over a level texture.
#include "game/engine/bmp/bmp.h"

#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/texture/texture.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

u16 u16_at(const u8* p) { return u16(p[0] | p[1] << 8); }

// The packer's used rectangle at a texture's position, or null.
const TSPack* used_rect_at(s32 x, s32 y) {
  // Links are PS1 addresses, with 0 ending the list, so each is converted before use.
  for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next) {
    const TSPack* u = psx_ptr<TSPack>(at);
    if (u->x == x && u->y == y) return u;
  }
  return nullptr;
}

}  // namespace

u32 bmp_palette_15(const u8* entries, u32 colours, u16 row[256]) {
  u32 transparent = 0;
  for (u32 i = 0; i < 256; ++i) row[i] = 0;
  for (u32 i = 0; i < colours && i < 256; ++i) {
    const u8* e = entries + 4 * i;
    const u8 b = e[0], g = e[1], r = e[2];
    if (b >= 248 && g == 0 && r >= 248) {
      transparent = i;
      continue;
    }
    // Keeps the top five bits of each component with red lowest: pure red (255) gives 0x001F, pure
    // blue 0x7C00.
    const u16 c = u16((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
    row[i] = c ? c : 0x8000;
  }
  return transparent;
}

bool bmp_download(const u8* image, u32 size, s32 x, s32 y, s32 palette_x, s32 palette_y, s32 max_words,
                  s32 max_lines) {
  // The size test comes first, so the header fields read here and below lie inside the image.
  if (size < bmp_palette_at || u16_at(image + bmp_bits_at) != 8) {
    log_line("bmp: not an 8-bit BMP image");
    return false;
  }
  u32 width = u16_at(image + bmp_width_at), height = u16_at(image + bmp_height_at);
  u32 colours = u16_at(image + bmp_colours_at);
  // A BMP header may give 0 for the full 256 colours of an 8-bit image.
  if (colours == 0) colours = 256;
  // One pixel is one byte, and BMP rows are padded to 4 bytes: a width of 5 takes 8.
  u32 row = (width + 3) & ~3u;
  if (colours > 256) {
    log_line("bmp: the image has %u colours, more than a palette holds", colours);
    return false;
  }
  u64 pixels_at = bmp_palette_at + 4ull * colours;
  if (pixels_at + u64(row) * height > size) {
    log_line("bmp: the image's rows run past its file (%ux%u, %u bytes)", width, height, size);
    return false;
  }
  // A video-memory word holds two 8-bit pixels, so 64 words accept a width of up to 128. The
  // unpadded width is tested; padding that sticks out is cut off further down.
  if (s32(width) > 2 * max_words || s32(height) > max_lines) {
    log_line("bmp: a %ux%u image is larger than its texture (%dx%d)", width, height, 2 * max_words, max_lines);
    return false;
  }

  u16 palette[256];
  const u32 transparent = bmp_palette_15(image + bmp_palette_at, colours, palette);
  RECT pal_rect{s16(palette_x), s16(palette_y), 256, 1};
  at::LoadImage(&pal_rect, reinterpret_cast<const u32*>(palette));
  // LoadImage only queues the transfer, so the source must stay intact until this wait ends. The
  // same holds for the pixel buffer, which is freed after its own wait.
  at::DrawSync(0);

  u8* buffer = static_cast<u8*>(at::Mem_NewX((row + 3) * height, 1, 1));
  const u8* source = image + pixels_at;
  for (u32 r = 0; r < height; ++r) {
    u8* dest = buffer + row * (height - 1 - r);
    std::memcpy(dest, source + row * r, width);
    // The file's padding bytes can hold anything, so they are replaced by the transparent index.
    std::memset(dest + width, int(transparent), row - width);
  }
  // Rows are padded to 4 pixels; the padding that lies beyond the texture is not uploaded.
  s32 words = s32(row / 2) < max_words ? s32(row / 2) : max_words;
  if (words != s32(row / 2))
    for (u32 r = 1; r < height; ++r) std::memmove(buffer + 2 * words * r, buffer + row * r, 2 * words);
  RECT rect{s16(x), s16(y), s16(words), s16(height)};
  at::LoadImage(&rect, reinterpret_cast<const u32*>(buffer));
  at::DrawSync(0);
  at::Mem_Delete(buffer);
  return true;
}

void DownloadBMP(char* image, s32 x, s32 y, s32 palette_x, s32 palette_y) {
  const TSPack* rect = used_rect_at(x, y);
  // The length comes from the heap block's header, so image must be the start of a heap block.
  // Without a used rectangle the limits are 0, and an image with any pixels is refused.
  u32 size = block_size(block_of(image));
  bmp_download(reinterpret_cast<const u8*>(image), size, x, y, palette_x, palette_y, rect ? rect->w : 0,
               rect ? rect->h : 0);
}

void ReplaceTexture(u32 checksum, char* name) {
  Texture* t = Spool_FindTextureEntry(checksum);
  if (!t) return;
  const tag_S_Pal* pal = texture_palette(t);
  const TSPack* rect = used_rect_at(t->x, t->y);
  // The texture's state, palette and rectangle are all checked before the file is opened, so a
  // refusal costs no load and leaves nothing to free.
  if ((t->state & texture_state_mask) != texture_in_vram) {
    log_line("bmp: texture %08x is not in video memory; %s is not shown on it", checksum, name);
    return;
  }
  if (texture_is_dreamcast(t) || !pal || !rect) {
    log_line("bmp: texture %08x has no palette in video memory; %s is not shown on it", checksum, name);
    return;
  }
  if (!(pal->flags & pal_256)) {
    log_line("bmp: texture %08x has 16 colours; %s is not shown on it", checksum, name);
    return;
  }
  s32 size = at::FileIO_Open(name);
  u8* image = static_cast<u8*>(at::Mem_NewX(u32(size), 1, 1));
  at::FileIO_Load(image);
  // The load has to finish before the header and pixels are read.
  at::FileIO_Sync();
  // The palette goes over the texture's own row in the 256-colour area, so whatever else uses that
  // row changes colour too.
  bmp_download(image, u32(size), t->x, t->y, Pal256X, Pal256Y + pal->row, rect->w, rect->h);
  at::Mem_Delete(image);
}
