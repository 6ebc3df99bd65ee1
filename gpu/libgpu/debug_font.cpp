// The library's debug font: text printed into streams goes to the log at each flush.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

constexpr int STREAMS = 8;
constexpr u32 TEXT_MAX = 1023;  // characters a stream holds until it is flushed

struct FontStream {
  bool open;
  int x, y, w, h;
  char text[1024];
  u32 length;
  char printed[1024];
};
FontStream streams[STREAMS];
int opened = 0;
int last_opened = -1;

u32 empty_list = 0xFFFFFF;

}  // namespace

u32* libgpu_empty_list() { return &empty_list; }

void FntLoad(int x, int y) {
  for (FontStream& s : streams) s = FontStream{};
  opened = 0;
  last_opened = -1;
}
PSX_HLE(0x8009153C, "FntLoad", FntLoad);

int FntOpen(int x, int y, int w, int h, int isbg, int n) {
  if (opened >= STREAMS) return -1;
  last_opened = opened++;
  FontStream& s = streams[last_opened];
  s = FontStream{};
  s.open = true;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  return last_opened;
}
PSX_HLE(0x800915DC, "FntOpen", FntOpen);

int FntPrint(u32 id_or_format, ...) {
  va_list args;
  va_start(args, id_or_format);
  int id = last_opened;
  const char* format;
  if (id_or_format < STREAMS) {
    id = static_cast<int>(id_or_format);
    format = va_arg(args, const char*);
  } else {
    format = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id_or_format));
  }
  int added = 0;
  if (id >= 0 && id < STREAMS && streams[id].open && format && streams[id].length < TEXT_MAX) {
    FontStream& s = streams[id];
    const int room = static_cast<int>(TEXT_MAX - s.length);
    const int wanted = std::vsnprintf(s.text + s.length, static_cast<size_t>(room) + 1, format, args);
    // vsnprintf counts what it would have written; the stream keeps what fitted.
    if (wanted > 0) {
      added = wanted < room ? wanted : room;
      s.length += static_cast<u32>(added);
    }
    s.text[s.length] = '\0';
  }
  va_end(args);
  return added;
}
PSX_HLE(0x80091BB0, "FntPrint", FntPrint);

u32* FntFlush(int id) {
  if (id < 0 || id >= STREAMS) id = last_opened;
  if (id >= 0) {
    FontStream& s = streams[id];
    if (s.open && std::strcmp(s.text, s.printed) != 0) {
      // The log ends the line, so a text that ends with its own newline loses it.
      const bool newline = s.length > 0 && s.text[s.length - 1] == '\n';
      log_line("[fnt%d] %.*s", id, static_cast<int>(newline ? s.length - 1 : s.length), s.text);
      std::memcpy(s.printed, s.text, s.length + 1);
    }
    s.length = 0;
    s.text[0] = '\0';
  }
  return &empty_list;
}
PSX_HLE(0x80091894, "FntFlush", FntFlush);
