// The PS1 C library's string, memory and formatted-output functions. Their names clash with the
// host C library, so they live in psx:: and are bound under the PS1 names.
#pragma once

#include <cstddef>

#include "runtime/core/types.h"

namespace psx {
// Formats into the caller's buffer. A buffer inside PS1 memory is cut at the end of PS1 RAM (or
// of the mapped region it lies in); returns the length stored.
int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Silent unless trace logging is on: then standard output, flushed; returns the count written.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* text);
char* strcpy(char* to, const char* from);
std::size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, std::size_t n);
void* memcpy(void* to, const void* from, std::size_t n);
void* memset(void* to, int value, std::size_t n);
void* memmove(void* to, const void* from, std::size_t n);
void* memchr(const void* from, int value, std::size_t n);
void bzero(void* to, s32 n);
}  // namespace psx

// How many bytes from `address` to the end of the PS1 region holding it (RAM up to psx_ram_end
// through KSEG0, KSEG1 or KUSEG, or the scratchpad); 0 when the address is not PS1 memory.
u32 psx_room_from(u32 address);
