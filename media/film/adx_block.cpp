/*
 * Turns ADX audio bytes into 16-bit samples. The header parser yields the block layout plus the
 * high-pass value and rate from which the coefficients are computed; the block decoder then needs
 * those coefficients and a history that the caller carries from one block of a channel to the
 * next.
 */
#include "media/film/adx_block.h"

#include <cmath>

constexpr double kPi = 3.14159265358979323846;

static u32 be16(const u8* p) { return (u32(p[0]) << 8) | p[1]; }
static u32 be32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; }

bool adx_parse_header(const u8* bytes, u32 size, AdxHeader* header, const char** why) {
  const char* reason = nullptr;
  if (size < ADX_HEADER_MIN_BYTES) reason = "header too short";
  else if (be16(bytes) != 0x8000) reason = "no ADX signature";
  else if (bytes[4] != 3) reason = "encoding type is not 3";
  else if (bytes[5] < ADX_BLOCK_READ_BYTES) reason = "block size below 18";
  else if (bytes[6] != 4) reason = "not 4 bits per sample";
  else if (bytes[7] != 1 && bytes[7] != 2) reason = "channel count is not 1 or 2";
  if (why) *why = reason;
  if (reason) return false;
  header->data_start = be16(bytes + 2) + 4;
  header->block_size = bytes[5];
  header->channels = bytes[7];
  header->sample_rate = be32(bytes + 8);
  header->total_samples = be32(bytes + 12);
  header->highpass = be16(bytes + 16);
  return true;
}

void adx_coefficients(u32 highpass, u32 sample_rate, s32* coef1, s32* coef2) {
  const double rate = sample_rate ? double(sample_rate) : 1.0;
  const double a = std::sqrt(2.0) - std::cos(2.0 * kPi * double(highpass) / rate);
  const double b = std::sqrt(2.0) - 1.0;
  // The results are scaled by 4096: coef1 holds 2c and coef2 holds -c*c. With highpass 500 and
  // rate 44100, c is about 0.8953, giving 7334 and -3283.
  const double c = (a - std::sqrt((a + b) * (a - b))) / b;
  *coef1 = s32(c * 8192.0);
  *coef2 = s32(c * c * -4096.0);
}

bool adx_decode_block(const u8* block, s32 coef1, s32 coef2, s32 history[2], s16* out, u32 step) {
  const u32 scale = be16(block);
  if (scale & 0x8000) return false;
  const s32 gain = s32(scale) + 1;
  s32 h1 = history[0], h2 = history[1];
  for (u32 j = 0; j < ADX_SAMPLES_PER_BLOCK; ++j) {
    const u8 byte = block[2 + j / 2];
    s32 nibble = (j & 1) ? (byte & 15) : (byte >> 4);
    // Sign-extends the four bits: 15 becomes -1, 8 becomes -8.
    if (nibble & 8) nibble -= 16;
    s32 sample = nibble * gain + ((coef1 * h1) >> 12) + ((coef2 * h2) >> 12);
    if (sample > 32767) sample = 32767;
    if (sample < -32768) sample = -32768;
    h2 = h1;
    // The prediction feeds on the clamped sample, so clamping later or elsewhere would change the
    // samples that follow.
    h1 = sample;
    out[j * step] = s16(sample);
  }
  history[0] = h1;
  history[1] = h2;
  return true;
}
