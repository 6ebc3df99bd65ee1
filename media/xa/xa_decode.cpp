// CD-ROM XA ADPCM: 18 sound groups of 128 bytes per sector, each of 8 four-bit or 4 eight-bit
// sound units of 28 samples, predicted from the channel's last two output samples.
#include "media/xa/xa_decode.h"

namespace {

// Predictor weights in 64ths, chosen by bits 4 and 5 of a unit's header.
constexpr s32 kK0[4] = {0, 60, 115, 98};
constexpr s32 kK1[4] = {0, 0, -52, -55};

s32 history[2][2];  // per channel: previous, the one before

inline s32 clamp16(s32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

}  // namespace

void xa_reset() { history[0][0] = history[0][1] = history[1][0] = history[1][1] = 0; }

int xa_decode_sector(const u8* sector, s16* frames, int* rate) {
  if (!sector || sector[15] != 2 || !(sector[18] & 4)) return 0;
  const u8 coding = sector[19];
  const bool stereo = (coding & 3) == 1;
  const bool eight_bit = ((coding >> 4) & 3) == 1;
  if (rate) *rate = ((coding >> 2) & 3) == 0 ? 37800 : 18900;
  const int units = eight_bit ? 4 : 8;
  // A 4-bit group gives 8 * 28 = 224 mono frames, or 112 in stereo, where two units share the same
  // frames.
  const int group_frames = (units * 28) / (stereo ? 2 : 1);
  for (int g = 0; g < 18; ++g) {
    const u8* group = sector + 24 + g * 128;
    s16* out = frames + 2 * g * group_frames;
    for (int u = 0; u < units; ++u) {
      const int channel = (stereo && (u & 1)) ? 1 : 0;
      // In stereo, units 2 and 3 both start at frame 28, one per channel; in mono, unit 3 starts
      // at 84.
      const int first = stereo ? (u / 2) * 28 : u * 28;
      const u8 header = group[4 + u];
      s32 shift = header & 0x0F;
      if (shift >= 13) shift = 9;
      const int f = (header >> 4) & 3;
      s32 previous = history[channel][0], before = history[channel][1];
      for (int j = 0; j < 28; ++j) {
        s32 raw;
        if (eight_bit) {
          raw = static_cast<s16>(static_cast<u16>(group[16 + 4 * j + u] << 8));
        } else {
          const u8 byte = group[16 + 4 * j + u / 2];
          const s32 nibble = (u & 1) ? byte >> 4 : byte & 0x0F;
          // Moving the nibble to the top of 16 bits gives it its sign: 0xF becomes -4096, which a
          // shift of 12 turns into -1.
          raw = static_cast<s16>(static_cast<u16>(nibble << 12));
        }
        // Adding 32 rounds the prediction to the nearest whole. With raw 4096, shift 4, filter 1
        // and previous 100, this is 256 + (6032 >> 6) = 350. The clamped value feeds the next
        // prediction.
        const s32 sample = clamp16((raw >> shift) + ((kK0[f] * previous + kK1[f] * before + 32) >> 6));
        before = previous;
        previous = sample;
        s16* frame = out + 2 * (first + j);
        if (stereo) {
          frame[channel] = static_cast<s16>(sample);
        } else {
          frame[0] = frame[1] = static_cast<s16>(sample);
        }
      }
      // Stored after each unit, since the channel's next unit, in this group or a later one,
      // continues from it.
      history[channel][0] = previous;
      history[channel][1] = before;
    }
  }
  return 18 * group_frames;
}
