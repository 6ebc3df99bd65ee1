// One compressed animation channel.
#include <cstdint>
#include <limits>

#include "game/engine/anim/anim.h"

namespace {

s16 s16_at(const u8* p) { return s16(p[0] | p[1] << 8); }

// Bytes from p up to end (0 when p is at or past it).
std::uintptr_t left(const u8* p, const u8* end) {
  // The comparison is on integers because the unbounded end is the highest address and not a
  // pointer into the data.
  auto a = reinterpret_cast<std::uintptr_t>(p), b = reinterpret_cast<std::uintptr_t>(end);
  return a < b ? b - a : 0;
}

// Signed bit fields, most significant bit first.
struct BitReader {
  const u8* at;
  const u8* end;
  // The count runs opposite to the shift: 0 is the top bit of the byte, reached with a shift by 7.
  u32 bit = 0;  // next bit within *at, from 7 down
  bool ok = true;
  s32 take(u32 bits) {
    u32 v = 0;
    for (u32 i = 0; i < bits; ++i) {
      if (!left(at, end)) {
        ok = false;
        return 0;
      }
      v = v << 1 | ((*at >> (7 - bit)) & 1);
      if (++bit == 8) bit = 0, ++at;
    }
    // Sign-extends by moving the field's top bit to bit 31 and back: the 3 bits 110 give -2. The
    // caller passes mode + 1, so bits is at least 1 and the shift stays below 32.
    return s32(v << (32 - bits)) >> (32 - bits);
  }
  // A partly read byte belongs to this channel, so the next one starts on the byte after it.
  const u8* byte_end() const { return bit ? at + 1 : at; }
};


}  // namespace

// Returns where the next channel starts, or null when the data ends early. The first byte holds n,
// the frames interpolated between two keys, above the mode: 15 is all zero, 14 one constant, 0 raw
// 16-bit keys, and others signed differences of mode + 1 bits.
u8* decompress_channel(u8* data, const u8* end, s16* out, s32 stride, s32 count) {
  if (!left(data, end)) return nullptr;
  u32 n = data[0] >> 4, mode = data[0] & 15;
  if (mode == 15) {
    for (s32 i = 0; i < count; ++i) out[i * stride] = 0;
    return data + 1;
  }
  if (left(data, end) < 3) return nullptr;
  s16 first = s16_at(data + 1);
  if (mode == 14) {
    for (s32 i = 0; i < count; ++i) out[i * stride] = first;
    return data + 3;
  }
  if (count <= 0) return data + 3;
  s32 d = s32(n) + 1;
  // Splits the frames after the first into c full spans of d and a shorter one of e: count 10 with
  // n 3 gives d 4, c 2 and e 1.
  s32 c = count - 1, e = 0;
  if (n > 0) {
    e = c % d;
    c /= d;
  }
  const u8* raw = data + 3;
  BitReader bits{data + 3, end};
  s32 k = first;
  auto next_key = [&](bool& ok) -> s32 {
    if (mode == 0) {
      if (left(raw, end) < 2) {
        ok = false;
        return k;
      }
      s32 v = s16_at(raw);
      raw += 2;
      return v;
    }
    s32 v = k + bits.take(mode + 1);
    ok = bits.ok;
    return v;
  };
  s32 frame = 0;
  out[0] = s16(k);
  bool ok = true;
  for (s32 i = 0; i < c; ++i) {
    s32 next = next_key(ok);
    if (!ok) return nullptr;
    // The division drops the remainder, so the key itself is stored at the span's end: from 0 to
    // 10 with d 4, the frames are 2, 4, 6, 10.
    s32 step = (next - k) / d;
    for (s32 j = 1; j <= s32(n); ++j) out[++frame * stride] = s16(k + j * step);
    out[++frame * stride] = s16(next);
    k = next;
  }
  if (e > 0) {
    s32 next = next_key(ok);
    if (!ok) return nullptr;
    // The last key falls on the last frame, so this step is spread over e frames, not d.
    s32 step = (next - k) / e;
    for (s32 j = 1; j < e; ++j) out[++frame * stride] = s16(k + j * step);
    out[++frame * stride] = s16(next);
  }
  // Both readers start after the first value, but only the one the mode uses has moved.
  return const_cast<u8*>(mode == 0 ? raw : bits.byte_end());
}

u8* DecompressStream(u8* data, s16* out, s32 stride, s32 count) {
  // Without a bound: the caller vouches for the channel.
  const u8* unbounded = reinterpret_cast<const u8*>(std::numeric_limits<std::uintptr_t>::max());
  return decompress_channel(data, unbounded, out, stride, count);
}
