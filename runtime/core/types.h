// Fixed-width types shared by host and game code.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// PS1 addresses are native pointers: the program is a 32-bit process.
static_assert(sizeof(void*) == 4, "the program must be built for 32-bit x86");

// Checks the layout of a game record where it is declared. Records of derived classes
// (CBody : CItem) are not standard-layout, but a base without virtual functions and without
// tail padding is laid out first, so offsetof is exact for them.
#define ZEPT_OFFSET(type, field, offset)                                                      \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")    \
  static_assert(offsetof(type, field) == (offset), #type "::" #field " is not at " #offset); \
  _Pragma("GCC diagnostic pop") static_assert(true, "")
#define ZEPT_SIZE(type, size) static_assert(sizeof(type) == (size), "sizeof(" #type ") is not " #size)

#define ZEPT_CAT2(a, b) a##b
#define ZEPT_CAT(a, b) ZEPT_CAT2(a, b)
#define ZEPT_UNIQUE(prefix) ZEPT_CAT(prefix, __COUNTER__)
