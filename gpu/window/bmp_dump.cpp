/*
 * Gathers video memory, the displayed picture or the window's last frame into a buffer of 32-bit
 * words and saves it as a 24-bit BMP. The dump functions only collect pixels; bmp_write does the
 * file work for them. Pixels come from the GPU hooks where those are set, and without the display
 * hook the picture is read back from the window. A missing source returns -1 and is logged once,
 * while a failed write is logged each time.
 */
#include "gpu/window/bmp_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu/window/gl_minimal.h"
#include "gpu/window/window.h"
#include "gpu/window/window_backend.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

// Stores the low 16 bits, low byte first as BMP requires; higher bits are dropped, which put32
// relies on for its first half.
static void put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
static void put32(u8* p, u32 v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

int bmp_write(const char* path, const u32* pixels, int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || pitch < width) {
    log_line("[video] cannot write %s", path);
    return -1;
  }
  char temp[HOST_PATH_MAX + 8];
  int n = std::snprintf(temp, sizeof temp, "%s.tmp", path);
  // snprintf returns the length it needed, so a path too long for the buffer is refused instead of
  // being opened under a shortened name.
  std::FILE* f = n > 0 && n < static_cast<int>(sizeof temp) ? std::fopen(temp, "wb") : nullptr;
  if (!f) {
    log_line("[video] cannot write %s", path);
    return -1;
  }
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, so the row is 16.
  const u32 row_size = (static_cast<u32>(width) * 3 + 3) & ~3u;
  const u32 image_size = row_size * static_cast<u32>(height);
  u8 header[54] = {'B', 'M'};
  put32(header + 2, 54 + image_size);
  put32(header + 10, 54);
  put32(header + 14, 40);
  put32(header + 18, static_cast<u32>(width));
  put32(header + 22, static_cast<u32>(height));
  put16(header + 26, 1);
  put16(header + 28, 24);
  put32(header + 34, image_size);
  put32(header + 38, 2835);
  put32(header + 42, 2835);
  bool ok = std::fwrite(header, sizeof header, 1, f) == 1;
  std::vector<u8> row(row_size, 0);
  // A positive height in the header means bottom row first, so the source is walked from its last
  // row up.
  for (int y = height - 1; ok && y >= 0; --y) {
    const u32* src = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<u8>(src[x]);
      row[x * 3 + 1] = static_cast<u8>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<u8>(src[x] >> 16);
    }
    ok = std::fwrite(row.data(), row_size, 1, f) == 1;
  }
  ok = ok && file_sync(f);
  // fclose stands on the left so that the file is closed even after a failed write. The replace
  // comes last, so the target is only touched once the new contents are complete.
  ok = (std::fclose(f) == 0) && ok;
  ok = ok && file_replace(temp, path);
  if (!ok) {
    file_delete(temp);
    log_line("[video] cannot write %s", path);
    return -1;
  }
  return 0;
}

static ReportedSites<4> missing_sources;

static void report_missing_once(u32 site, const char* text) {
  if (missing_sources.contains(site) || !missing_sources.add(site)) return;
  log_line("video: %s", text);
}

int video_dump_vram(const char* path) {
  const u16* vram = window_gpu_vram_pixels ? window_gpu_vram_pixels() : nullptr;
  if (!vram) {
    report_missing_once(1, "no video memory to dump yet (the GPU module is not built in)");
    return -1;
  }
  zept_call(window_gl_before_vram_store, 0, 0, 1024, 512);
  std::vector<u32> rgb(1024 * 512);
  for (u32 i = 0; i < rgb.size(); ++i) {
    u32 p = vram[i];
    u32 r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31;
    // Repeating the top bits in the low ones makes full scale reach 255: 31 gives 248 | 7 = 255,
    // and 16 gives 128 | 4 = 132.
    r = (r << 3) | (r >> 2);
    g = (g << 3) | (g >> 2);
    b = (b << 3) | (b >> 2);
    rgb[i] = (r << 16) | (g << 8) | b;
  }
  return bmp_write(path, rgb.data(), 1024, 1024, 512);
}

static int dump_window_picture(const char* path) {
  SDL_Window* w = video_window();
  int width = 0, height = 0;
  if (w) SDL_GL_GetDrawableSize(w, &width, &height);
  std::vector<u32> pixels(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0));
  // With no window the size stays 0 x 0 and the buffer is empty, so nothing is read.
  if (!w || pixels.empty() || !gl_minimal_read_shown(pixels.data(), width, height)) {
    report_missing_once(2, "no picture to dump (no window)");
    return -1;
  }
  return bmp_write(path, pixels.data(), width, width, height);
}

int video_dump_display(const char* path) {
  if (!window_gpu_display_to_rgba) return dump_window_picture(path);
  std::vector<u32> pixels(1024 * 512);
  int width = 0, height = 0;
  window_gpu_display_to_rgba(pixels.data(), 1024, 1024, 512, &width, &height);
  int result = bmp_write(path, pixels.data(), 1024, width, height);
  VideoDisplayArea area{0, 0, 0, 0, false, false};
  zept_call(window_gpu_display_geometry, &area);
  if (area.is_24bit || !window_gl_capture_rect) return result;
  int gw = 0, gh = 0;
  u32* gl_pixels = window_gl_capture_rect(area.x, area.y, area.width, area.height, &gw, &gh);
  if (!gl_pixels) return result;
  // The second file is an extra: its failure does not change the result, which is that of the
  // first file. For "shot.bmp" the stem is 4 characters, giving "shot_gl.bmp".
  if (gw != width || gh != height) {
    const char* dot = std::strrchr(path, '.');
    int stem = dot ? static_cast<int>(dot - path) : static_cast<int>(std::strlen(path));
    char gl_path[HOST_PATH_MAX + 8];
    std::snprintf(gl_path, sizeof gl_path, "%.*s_gl.bmp", stem, path);
    bmp_write(gl_path, gl_pixels, gw, gw, gh);
  }
  // The captured buffer belongs to this function and is released with free, whether or not it was
  // written.
  std::free(gl_pixels);
  return result;
}
