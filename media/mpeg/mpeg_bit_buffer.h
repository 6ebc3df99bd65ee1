// A byte buffer read bit by bit, most significant bit first, filled on demand through a load
// callback. Films use it in ring mode: every append first drops the bytes already read.
#pragma once

#include <cstring>

#include "runtime/core/types.h"

struct MpegBitBuffer;
inline constexpr u32 MPEG_BUFFER_MAX_BYTES = 0x10000000;
using MpegLoadCallback = void (*)(MpegBitBuffer* buffer, void* user);

struct MpegBitBuffer {
  u8* bytes;
  u32 capacity;
  u32 length;          // bytes held
  u32 bit_index;       // next bit, counted from bytes[0]
  u32 total_size;      // the stream's size when known, else 0
  bool has_ended;      // no more data will come
  bool discard;        // read bytes may be dropped before an append
  bool ring;
  bool owns_bytes;
  MpegLoadCallback load;
  void* load_user;
};

// An empty buffer of `capacity` bytes (ring mode also sets the discard flag).
MpegBitBuffer* mpeg_buffer_create(u32 capacity, bool ring);
// A buffer holding a copy of a whole stream (its total size known).
MpegBitBuffer* mpeg_buffer_create_with_bytes(const u8* bytes, u32 length);
void mpeg_buffer_destroy(MpegBitBuffer* buffer);
void mpeg_buffer_set_load_callback(MpegBitBuffer* buffer, MpegLoadCallback load, void* user);

bool mpeg_buffer_has(MpegBitBuffer* buffer, u32 bits);
u32 mpeg_buffer_read(MpegBitBuffer* buffer, u32 bits);
void mpeg_buffer_skip(MpegBitBuffer* buffer, u32 bits);
int mpeg_buffer_next_start_code(MpegBitBuffer* buffer);
// Repeats the search until `code` or the end (-1).
int mpeg_buffer_find_start_code(MpegBitBuffer* buffer, int code);
// Whether `code` follows, without moving the read position.
bool mpeg_buffer_has_start_code(MpegBitBuffer* buffer, int code);
u32 mpeg_buffer_append(MpegBitBuffer* buffer, const u8* bytes, u32 length);
void mpeg_buffer_discard_read_bytes(MpegBitBuffer* buffer);
bool mpeg_buffer_load_more(MpegBitBuffer* buffer, u32 bits);

inline u32 mpeg_buffer_available_bits(const MpegBitBuffer* b) {
  const u32 total = b->length * 8;
  return b->bit_index < total ? total - b->bit_index : 0;
}

// ---- the decoder's reads within data already held: no loading; bits past the end read as 0
// The 32 bits from bit `index` of `bytes` (`length` held).
inline u32 mpeg_bits_peek32_at(const u8* bytes, u32 length, u32 index) {
  const u32 byte = index >> 3;
  u64 v = 0;
  if (byte + 8 <= length) {
    std::memcpy(&v, bytes + byte, 8);
    v = __builtin_bswap64(v);
  } else {
    for (u32 i = 0; i < 8; ++i) v = (v << 8) | (byte + i < length ? bytes[byte + i] : 0);
  }
  return u32((v << (index & 7)) >> 32);
}
// The same, with only the first 25 bits sure to be the stream's (one 32-bit read).
inline u32 mpeg_bits_peek25_at(const u8* bytes, u32 length, u32 index) {
  const u32 byte = index >> 3;
  if (byte + 4 > length) return mpeg_bits_peek32_at(bytes, length, index);
  u32 v;
  std::memcpy(&v, bytes + byte, 4);
  return __builtin_bswap32(v) << (index & 7);
}
inline u32 mpeg_bits_peek32(const MpegBitBuffer* b) { return mpeg_bits_peek32_at(b->bytes, b->length, b->bit_index); }
inline u32 mpeg_bits_peek(const MpegBitBuffer* b, u32 n) { return n ? mpeg_bits_peek32(b) >> (32 - n) : 0; }
inline void mpeg_bits_advance(MpegBitBuffer* b, u32 n) { b->bit_index += n; }
inline u32 mpeg_bits_get(MpegBitBuffer* b, u32 n) {
  const u32 v = mpeg_bits_peek(b, n);
  b->bit_index += n;
  return v;
}
