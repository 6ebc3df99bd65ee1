// Transfers between PS1 memory and video memory, texture pages and palettes.
#include "gpu/command/gpu.h"
#include "gpu/command/gpu_backend.h"
#include "gpu/command/psx_span.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

u32 rect_word(s16 a, s16 b) { return static_cast<u16>(a) | static_cast<u32>(static_cast<u16>(b)) << 16; }

ReportedSites<64> reported_transfers;

// The rows of a w x h transfer that fit in video memory and in the PS1 memory at `data`;
// 0 when none. Game data gives the sizes: a rectangle wider than video memory is refused, one
// taller is cut at 512 rows, and the rows are cut where the PS1 memory ends, so that the GPU
// consumes exactly the words sent and nothing outside RAM is read or written.
int rows_to_transfer(const char* what, const RECT& r, const void* data) {
  int rows = r.h > 512 ? 512 : r.h;
  const u32 address = psx_addr(data);
  if (r.w > 1024) {
    rows = 0;
  } else if (psx_window_address(address)) {
    const u32 halfwords = psx_bytes_from(address) / 4 * 2;
    const u32 fit = halfwords / static_cast<u32>(r.w);
    if (fit < static_cast<u32>(rows)) rows = static_cast<int>(fit);
  }
  if (rows != r.h && !reported_transfers.contains(address) && reported_transfers.add(address))
    log_line("[libgpu] %s(%d,%d %dx%d): %d rows fit in video memory and in the data at %08x", what, r.x, r.y,
             r.w, r.h, rows, address);
  return rows;
}

}  // namespace

int ClearImage(const RECT* rect, int r, int g, int b) {
  if (!rect || rect->w <= 0 || rect->h <= 0) return 0;
  gpu_clear_image(rect->x, rect->y, rect->w, rect->h,
                  static_cast<u32>(r & 0xFF) | static_cast<u32>(g & 0xFF) << 8 | static_cast<u32>(b & 0xFF) << 16);
  return 0;
}
PSX_HLE(0x8008C5EC, "ClearImage", ClearImage);

int ClearImage2(const RECT* rect, int r, int g, int b) { return ClearImage(rect, r, g, b); }
PSX_HLE(0x8008C67C, "ClearImage2", ClearImage2);

int LoadImage(const RECT* rect, const u32* data) {
  if (!rect || rect->w <= 0 || rect->h <= 0 || !data) return 0;
  if (const char* busy = gpu_pending_transfer_text())
    log_line("LoadImage(%d,%d %dx%d): GPU busy: %s", rect->x, rect->y, rect->w, rect->h, busy);
  const int rows = rows_to_transfer("LoadImage", *rect, data);
  if (rows <= 0) return 0;
  gpu_write_gp0(0x01000000u);
  gpu_write_gp0(0xA0000000u);
  gpu_write_gp0(rect_word(rect->x, rect->y));
  gpu_write_gp0(rect_word(rect->w, static_cast<s16>(rows)));
  const u32 words = (static_cast<u32>(rect->w) * static_cast<u32>(rows) + 1) / 2;
  for (u32 i = 0; i < words; ++i) gpu_write_gp0(data[i]);
  return 0;
}
PSX_HLE(0x8008C714, "LoadImage", LoadImage);

int StoreImage(const RECT* rect, u32* data) {
  if (!rect || rect->w <= 0 || rect->h <= 0 || !data) return 0;
  const int rows = rows_to_transfer("StoreImage", *rect, data);
  if (rows <= 0) return 0;
  gpu_write_gp0(0x01000000u);
  gpu_write_gp0(0xC0000000u);
  gpu_write_gp0(rect_word(rect->x, rect->y));
  gpu_write_gp0(rect_word(rect->w, static_cast<s16>(rows)));
  const u32 words = (static_cast<u32>(rect->w) * static_cast<u32>(rows) + 1) / 2;
  for (u32 i = 0; i < words; ++i) data[i] = gpu_read_gpuread();
  return 0;
}
PSX_HLE(0x8008C774, "StoreImage", StoreImage);

u16 GetTPage(int depth, int abr, int x, int y) {
  return static_cast<u16>((depth & 3) << 7 | (abr & 3) << 5 | ((x >> 6) & 15) | ((y >> 4) & 0x10) |
                          ((y << 2) & 0x800));
}
PSX_HLE(0x8008F72C, "GetTPage", GetTPage);

u16 GetClut(int x, int y) { return static_cast<u16>(((x >> 4) & 0x3F) | y << 6); }
PSX_HLE(0x8008F70C, "GetClut", GetClut);

u16 LoadTPage(const u32* data, int depth, int abr, int x, int y, int w, int h) {
  const int columns = depth == 0 ? w / 4 : depth == 1 ? w / 2 : w;
  const RECT rect{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(columns), static_cast<s16>(h)};
  LoadImage(&rect, data);
  return GetTPage(depth, abr, x, y);
}
PSX_HLE(0x80099268, "LoadTPage", LoadTPage);

u16 LoadClut2(const u32* data, int x, int y) {
  const RECT rect{static_cast<s16>(x), static_cast<s16>(y), 16, 1};
  LoadImage(&rect, data);
  return GetClut(x, y);
}
PSX_HLE(0x800991F8, "LoadClut2", LoadClut2);

void gpu_blit_image15(int x, int y, int w, int h, const u16* pixels, int picture_w, int picture_h) {
  gpu_backend().draw_picture(x, y, w, h, pixels, picture_w, picture_h);
}
