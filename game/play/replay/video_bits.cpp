// The frame-record stream: 32-bit little-endian words filled from bit 0 upwards, each field
// lowest bit first, running on into the next word; class prefixes of one-bits.
#include "game/play/replay/replay.h"

namespace {

constexpr s32 kWordBits = 32;
constexpr s32 kLongestPrefix = 6;

// The end of the player's buffer: playback never reads a word from beyond it.
u32 buffer_end(const SVideoInfo* info) { return info->buffer + REPLAY_BUFFER_SIZE; }

}  // namespace

void PutNBits(SVideoInfo* info, s32 value, s32 n) {
  u32 v = static_cast<u32>(value);
  while (n > 0) {
    const s32 used = kWordBits - info->bits_free;
    const s32 take = n < info->bits_free ? n : info->bits_free;
    const u32 mask = take == kWordBits ? 0xFFFFFFFFu : (1u << take) - 1;
    info->bits |= (v & mask) << used;
    v = take == kWordBits ? 0 : v >> take;
    n -= take;
    info->bits_free -= take;
    if (info->bits_free == 0) {
      psx_ref<u32>(info->cursor) = info->bits;
      info->cursor += 4;
      info->bits = 0;
      info->bits_free = kWordBits;
    }
  }
}

void FlushBits(SVideoInfo* info) {
  if (info->bits_free < kWordBits) psx_ref<u32>(info->cursor) = info->bits;
}

bool video_stream_overrun(const SVideoInfo* info) { return info->cursor > buffer_end(info); }

u32 GetBit(SVideoInfo* info) {
  if (info->bits_free == 0) {
    // Past the buffer's end every bit reads 0 and the cursor stays beyond it, which playback
    // takes as the end of the replay.
    if (info->cursor + 4 > buffer_end(info)) {
      info->cursor = buffer_end(info) + 4;
      return 0;
    }
    info->bits = psx_ref<u32>(info->cursor);
    info->cursor += 4;
    info->bits_free = kWordBits;
  }
  const u32 bit = info->bits & 1;
  info->bits >>= 1;
  --info->bits_free;
  return bit;
}

u32 GetNBitsUnsigned(SVideoInfo* info, s32 n) {
  u32 v = 0;
  for (s32 i = 0; i < n; ++i) v |= GetBit(info) << i;
  return v;
}

s32 GetNBitsSigned(SVideoInfo* info, s32 n) {
  if (n <= 0) return 0;
  const u32 v = GetNBitsUnsigned(info, n);
  if (n >= kWordBits) return static_cast<s32>(v);
  const u32 sign = 1u << (n - 1);
  return static_cast<s32>((v ^ sign) - sign);
}

s32 BitsRequired(s32 v) {
  s32 n = 2;
  while (n < kWordBits && (v < -(1 << (n - 1)) || v > (1 << (n - 1)) - 1)) ++n;
  return n;
}

void PutPrefix(SVideoInfo* info, s32 k) { PutNBits(info, VideoPrefixCodes[k], VideoPrefixLengths[k]); }

s32 GetPrefix(SVideoInfo* info) {
  s32 k = 0;
  while (k < kLongestPrefix && GetBit(info)) ++k;
  return k;
}
