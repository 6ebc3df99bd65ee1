/*
 * Passes the game's string, memory and formatted-output calls on to the host C library, with
 * PSX_HLE tying each function to a PS1 address. Most hand their arguments over unchanged. The
 * exception is sprintf, which first asks psx_room_from how much PS1 memory lies behind the
 * destination and limits the write to that. The two console printers give output only while
 * trace_enabled is set.
 */
#include "runtime/bios/libc_replacements.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

// Walks half-open regions in order and takes the first match, so the end address of a row never
// belongs to it. For example, psx_ram_end - 16 gives 16, while psx_ram_end itself falls to the
// second row, if the mapping goes on past the game's RAM.
u32 psx_room_from(u32 address) {
  const u32 ram_size = psx_ram_end - PSX_KSEG0;
  struct Region {
    u32 start, end;
  };
  const Region regions[] = {
      {PSX_KSEG0, psx_ram_end},
      {PSX_KSEG0 + ram_size, PSX_KSEG0 + PSX_RAM_SIZE},  // mapped beyond the game's RAM
      {PSX_KSEG1, PSX_KSEG1 + ram_size},
      {PSX_KSEG1 + ram_size, PSX_KSEG1 + PSX_RAM_SIZE},
      {PSX_KUSEG_FIRST, PSX_KUSEG_END},
      {PSX_SCRATCHPAD, PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE},
  };
  for (const Region& r : regions)
    if (address >= r.start && address < r.end) return r.end - address;
  return 0;
}

namespace psx {

int sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  u32 room = psx_room_from(psx_addr(buffer));
  int length;
  if (room == 0) {
    // A buffer of the native code (its stack or a host array): unbounded, as on the console.
    length = std::vsprintf(buffer, format, args);
  } else {
    // vsnprintf returns the length of the uncut text, so a length equal to room already means a
    // cut, because the terminator needs a byte. With room 8 and 10 characters, 7 are stored and 7
    // is returned.
    length = std::vsnprintf(buffer, room, format, args);
    if (length >= 0 && static_cast<u32>(length) >= room) {
      static ReportedSites<64> reported;
      u32 site = static_cast<u32>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
      // Keyed by the caller's return address, so a call repeated in a loop logs once.
      if (!reported.contains(site) && reported.add(site))
        log_line("bios: sprintf of %d characters at %08x cut to %u at the end of PS1 memory (called from %08x)",
                 length, psx_addr(buffer), room - 1, site);
      length = static_cast<int>(room - 1);
    }
  }
  va_end(args);
  return length;
}
PSX_HLE(0x8008b900, "sprintf", psx::sprintf);

int printf(const char* format, ...) {
  if (!trace_enabled) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
  return n;
}
PSX_HLE(0x8008c190, "printf", psx::printf);

int puts(const char* text) {
  if (trace_enabled) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 0;
}
PSX_HLE(0x80097928, "puts", psx::puts);

char* strcpy(char* to, const char* from) { return std::strcpy(to, from); }
PSX_HLE(0x8008e904, "strcpy", psx::strcpy);
std::size_t strlen(const char* text) { return std::strlen(text); }
PSX_HLE(0x8008f6ec, "strlen", psx::strlen);
int strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
PSX_HLE(0x8008f6fc, "strcmp", psx::strcmp);
int strncmp(const char* a, const char* b, std::size_t n) { return std::strncmp(a, b, n); }
PSX_HLE(0x80099188, "strncmp", psx::strncmp);

void* memcpy(void* to, const void* from, std::size_t n) { return std::memcpy(to, from, n); }
PSX_HLE(0x8009752c, "memcpy", psx::memcpy);
void* memset(void* to, int value, std::size_t n) { return std::memset(to, value, n); }
PSX_HLE(0x80099358, "memset", psx::memset);
void* memmove(void* to, const void* from, std::size_t n) { return std::memmove(to, from, n); }
PSX_HLE(0x800974ac, "memmove", psx::memmove);
// The host's overload for const memory returns a const pointer; the PS1 signature returns a plain
// one.
void* memchr(const void* from, int value, std::size_t n) { return const_cast<void*>(std::memchr(from, value, n)); }
PSX_HLE(0x8009749c, "memchr", psx::memchr);

void bzero(void* to, s32 n) {
  // The count is signed: zero or less clears nothing. Without the test, -1 would turn into a size
  // of 4294967295 bytes.
  if (n > 0) std::memset(to, 0, static_cast<std::size_t>(n));
}
PSX_HLE(0x8009ccd0, "bzero", psx::bzero);

}  // namespace psx
