/*
 * Holds stream bytes in a heap block and hands them out by bit position, asking a load callback
 * for more when a request outruns them. Reads, skips and start-code searches pass through the same
 * availability check, which may run the callback; appended data can then move or reallocate the
 * block. A byte pointer or bit position kept across such a check may therefore be stale.
 */
#include "media/mpeg/mpeg_bit_buffer.h"

#include <emmintrin.h>

#include <cstdlib>

#include "runtime/log/log.h"

MpegBitBuffer* mpeg_buffer_create(u32 capacity, bool ring) {
  MpegBitBuffer* b = static_cast<MpegBitBuffer*>(std::calloc(1, sizeof(MpegBitBuffer)));
  if (!b) return nullptr;
  // Append grows the block by doubling, which would never get past a capacity of 0.
  if (capacity == 0) capacity = 1;
  b->bytes = static_cast<u8*>(std::malloc(capacity));
  if (!b->bytes) {
    std::free(b);
    return nullptr;
  }
  b->capacity = capacity;
  b->ring = ring;
  b->discard = ring;
  b->owns_bytes = true;
  return b;
}

MpegBitBuffer* mpeg_buffer_create_with_bytes(const u8* bytes, u32 length) {
  MpegBitBuffer* b = mpeg_buffer_create(length, false);
  if (!b) return nullptr;
  mpeg_buffer_append(b, bytes, length);
  b->total_size = b->length;
  return b;
}

void mpeg_buffer_destroy(MpegBitBuffer* b) {
  if (!b) return;
  if (b->owns_bytes) std::free(b->bytes);
  std::free(b);
}

void mpeg_buffer_set_load_callback(MpegBitBuffer* b, MpegLoadCallback load, void* user) {
  b->load = load;
  b->load_user = user;
}

bool mpeg_buffer_load_more(MpegBitBuffer* b, u32 bits) {
  // The callback runs once per call, so a refill that is still too short gives false without
  // has_ended being set, unless the known total size is already held.
  if (b->load) b->load(b, b->load_user);
  if (mpeg_buffer_available_bits(b) >= bits) return true;
  if (b->total_size != 0 && b->total_size == b->length) b->has_ended = true;
  return false;
}

bool mpeg_buffer_has(MpegBitBuffer* b, u32 bits) {
  if (mpeg_buffer_available_bits(b) >= bits) return true;
  return mpeg_buffer_load_more(b, bits);
}

u32 mpeg_buffer_read(MpegBitBuffer* b, u32 bits) {
  // A refused read returns 0 and leaves the position alone, so the result looks the same as zero
  // bits in the stream.
  if (bits == 0 || bits > 32 || !mpeg_buffer_has(b, bits)) return 0;
  return mpeg_bits_get(b, bits);
}

void mpeg_buffer_skip(MpegBitBuffer* b, u32 bits) {
  if (mpeg_buffer_has(b, bits)) b->bit_index += bits;
}

int mpeg_buffer_next_start_code(MpegBitBuffer* b) {
  b->bit_index = (b->bit_index + 7) & ~7u;
  // A code is looked for where 5 bytes are held, as far as the bytes held allow, then more
  // are asked for. A third byte above 1 rules out the code there and at the next two bytes; a
  // code starts at a zero byte, so sixteen bytes without one are passed at once, and where
  // there is one the search goes on from the first.
  const __m128i zero = _mm_setzero_si128();
  while (mpeg_buffer_has(b, 5 * 8)) {
    // Pointer, end and index are taken afresh on each pass because the check above may have loaded
    // data and shifted or reallocated the bytes.
    const u8* bytes = b->bytes;
    const u32 end = b->length - 4;
    u32 i = b->bit_index >> 3;
    while (i < end) {
      if (i + 16 <= end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero));
        if (zeros == 0) {
          i += 16;
          continue;
        }
        i += u32(__builtin_ctz(unsigned(zeros)));
      }
      const u8 third = bytes[i + 2];
      if (third > 1) {
        i += 3;
      } else if (third == 0) {
        i += 1;
      } else if (bytes[i] == 0 && bytes[i + 1] == 0) {
        // For bytes 00 00 01 B3 at i, the position moves just past B3 and 0xB3 is returned.
        b->bit_index = (i + 4) * 8;
        return bytes[i + 3];
      } else {
        i += 3;
      }
    }
    // Storing the scanned position lets the next load drop those bytes.
    b->bit_index = i * 8;
  }
  return -1;
}

int mpeg_buffer_find_start_code(MpegBitBuffer* b, int code) {
  for (;;) {
    const int found = mpeg_buffer_next_start_code(b);
    if (found == code || found == -1) return found;
  }
}

bool mpeg_buffer_has_start_code(MpegBitBuffer* b, int code) {
  const u32 saved_index = b->bit_index;
  const bool saved_discard = b->discard;
  // With discarding off, a load during the search cannot shift the bytes, so the saved position
  // still fits afterwards.
  b->discard = false;
  const int found = mpeg_buffer_find_start_code(b, code);
  b->bit_index = saved_index;
  b->discard = saved_discard;
  return found != -1;
}

void mpeg_buffer_discard_read_bytes(MpegBitBuffer* b) {
  const u32 read = b->bit_index >> 3;
  if (read >= b->length) {
    b->length = 0;
    b->bit_index = 0;
  } else if (read > 0) {
    std::memmove(b->bytes, b->bytes + read, b->length - read);
    b->length -= read;
    // A partly read byte stays: at bit 19, two bytes go and the position becomes 3.
    b->bit_index -= read * 8;
  }
}

u32 mpeg_buffer_append(MpegBitBuffer* b, const u8* bytes, u32 length) {
  if (b->discard) {
    mpeg_buffer_discard_read_bytes(b);
    if (b->ring) b->total_size = 0;
  }
  // Bit positions are 32-bit: a buffer stays below 2^31 bits.
  if (u64(b->length) + length > MPEG_BUFFER_MAX_BYTES) {
    log_line("mpeg: bit buffer would exceed %u bytes; %u bytes dropped", MPEG_BUFFER_MAX_BYTES, length);
    return 0;
  }
  u32 capacity = b->capacity;
  while (capacity < b->length + length) capacity *= 2;
  if (capacity != b->capacity) {
    u8* grown = static_cast<u8*>(std::realloc(b->bytes, capacity));
    // On failure the old block and its contents remain in use.
    if (!grown) {
      log_line("mpeg: out of memory growing the bit buffer to %u bytes", capacity);
      return 0;
    }
    b->bytes = grown;
    b->capacity = capacity;
  }
  std::memcpy(b->bytes + b->length, bytes, length);
  b->length += length;
  b->has_ended = false;
  return length;
}
