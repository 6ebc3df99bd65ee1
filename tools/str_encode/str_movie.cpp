/*
 * Draws test pictures, compresses them and lays them out with audio as raw disc sectors.
 * str_write_movie first encodes all frames: each picture goes through the DCT, quantising and
 * variable-length coding into a BitWriter. It then cuts each frame into 2016-byte pieces for
 * str_video_sector and gives every n-th sector to str_audio_sector, with one running sector number
 * for both. Both sector writers start with sector_head, which clears the buffer, and rely on those
 * zeros. The bit writer and DC predictors last for one frame, so no frame depends on another.
 */
#include "tools/str_encode/str_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/engine/str/str_vlc_tables.h"
#include "media/mdec/mdec_tables.h"

namespace {

constexpr int kSectorBytes = 2352;
constexpr int kPayloadBytes = 2016;

// Collects bits most significant first into 16-bit halfwords: put(5, 3) appends 1, 0, 1. Bits of
// the value above `length` are ignored, and a partly filled halfword is missing from `halfwords`
// until flush pads it with zeros.
struct BitWriter {
  std::vector<uint16_t> halfwords;
  uint32_t current = 0;
  int used = 0;  // bits in `current`
  void put(uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) {
      current = current << 1 | ((bits >> i) & 1);
      if (++used == 16) {
        halfwords.push_back(static_cast<uint16_t>(current));
        current = 0;
        used = 0;
      }
    }
  }
  void flush() {
    if (used) put(0, 16 - used);
  }
};

// Orthonormal 8-point DCT basis: basis[x][u].
struct Basis {
  // With this scaling a flat block of value v has the DC coefficient 8v, which explains the DC
  // divisors in encode_block: a block of 50 gives 400, stored as 50 in version 3 and as 200 in
  // version 2.
  double t[8][8];
  Basis() {
    for (int x = 0; x < 8; ++x)
      for (int u = 0; u < 8; ++u) t[x][u] = u == 0 ? 1.0 / (2.0 * std::sqrt(2.0)) : 0.5 * std::cos((2 * x + 1) * u * M_PI / 16.0);
  }
};
const Basis basis;

// Separable transform: the first pass runs along each row, the second down the columns, 512
// products each instead of 4096 in one go. The pixels come row by row, so x is the row and u the
// vertical frequency.
void forward_dct(const double in[64], double out[64]) {
  double tmp[64];
  for (int x = 0; x < 8; ++x)
    for (int v = 0; v < 8; ++v) {
      double s = 0;
      for (int y = 0; y < 8; ++y) s += in[x * 8 + y] * basis.t[y][v];
      tmp[x * 8 + v] = s;
    }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      double s = 0;
      for (int x = 0; x < 8; ++x) s += basis.t[x][u] * tmp[x * 8 + v];
      out[u * 8 + v] = s;
    }
}

int round_to_int(double v) { return static_cast<int>(std::lround(v)); }

// Finds the entry of str_ac_codes for a run of zeros and a magnitude; -1 marks a pair without a
// code, which has to be escaped.
struct AcIndex {
  int index[32][41];
  AcIndex() {
    for (auto& row : index)
      for (int& i : row) i = -1;
    for (int i = 0; i < STR_AC_CODES; ++i) index[str_ac_codes[i].run][str_ac_codes[i].level] = i;
  }
};
const AcIndex ac_index;

// Writes one block; returns the number of MDEC codes it expands to.
int encode_block(BitWriter& w, const double pixels[64], int version, int q, bool chroma, int* predictor) {
  double c[64];
  forward_dct(pixels, c);
  // Version 3 codes the DC as the difference from the previous block of the same component, so the
  // predictor must be updated for each block in stream order. Version 2 writes the value itself
  // and leaves the predictor alone.
  if (version == 3) {
    int dc = std::clamp(round_to_int(c[0] / 8.0), -128, 127);
    int diff = dc - *predictor;
    *predictor = dc;
    int size = 0;
    for (int m = diff < 0 ? -diff : diff; m; m >>= 1) ++size;
    const StrDcSizeCode& code = chroma ? str_dc_chroma[size] : str_dc_luma[size];
    w.put(code.bits, code.length);
    // `size` is the bit length of the difference. Negative values are offset so that their top bit
    // is 0: with size 3, +5 is written as 101 and -5 as -5 + 7 = 2, or 010.
    if (size) w.put(diff >= 0 ? static_cast<uint32_t>(diff) : static_cast<uint32_t>(diff + (1 << size) - 1), size);
  } else {
    int dc = std::clamp(round_to_int(c[0] / 2.0), -512, 510);  // 511 would read as the end mark
    w.put(static_cast<uint32_t>(dc) & 0x3ff, 10);
  }
  int codes = 2;  // DC and end of block
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    const int p = mdec_zigzag[k];
    // With q 4 and a matrix entry of 16, a coefficient of 100 gives 800 / 64 = 12.5, rounded to
    // 13.
    int level = round_to_int(c[p] * 8.0 / (q * mdec_quant[p]));
    // Keeps the level within the 10 signed bits of the escape form.
    level = std::clamp(level, -511, 511);
    if (level == 0) {
      ++run;
      continue;
    }
    const int magnitude = level < 0 ? -level : level;
    // The bounds are tested first because the table ends at run 31 and level 40.
    const int i = magnitude <= 40 && run < 32 ? ac_index.index[run][magnitude] : -1;  // longer runs escape
    if (i >= 0) {
      w.put(str_ac_codes[i].bits, str_ac_codes[i].length);
      w.put(level < 0 ? 1 : 0, 1);
    } else {
      w.put(STR_ESCAPE_BITS, STR_ESCAPE_LENGTH);
      w.put(static_cast<uint32_t>(run), 6);
      w.put(static_cast<uint32_t>(level) & 0x3ff, 10);
    }
    // A run and its level make one MDEC code, whether escaped or not.
    ++codes;
    run = 0;
  }
  w.put(STR_EOB_BITS, STR_EOB_LENGTH);
  return codes;
}

void put_u16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  put_u16(p, v);
  put_u16(p + 2, v >> 16);
}
uint8_t bcd(uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

void sector_head(uint8_t* s, uint32_t lba, uint8_t submode, uint8_t coding) {
  // Clearing everything also supplies the zero bytes at both ends of the sync pattern and leaves
  // the unused tail at 0.
  std::memset(s, 0, kSectorBytes);
  std::memset(s + 1, 0xff, 10);
  // Disc addresses start 150 sectors (2 seconds) in, at 75 sectors a second. Sector 1000 becomes
  // 1150, or 00:15:25, each part in BCD.
  const uint32_t p = lba + 150;
  s[12] = bcd(p / 4500);
  s[13] = bcd(p / 75 % 60);
  s[14] = bcd(p % 75);
  s[15] = 2;
  const uint8_t sub[4] = {1, 1, submode, coding};
  std::memcpy(s + 16, sub, 4);
  std::memcpy(s + 20, sub, 4);
}

}  // namespace

std::vector<uint8_t> str_test_picture(int width, int height, int frame) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // The disc's centre steps through ten positions, from 0.3 to 0.66 of the width, then repeats.
  const double cx = width * (0.3 + 0.4 * ((frame * 7) % 10) / 10.0), cy = height * 0.5;
  const double radius = height * 0.25;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double r = 128 + 70 * std::sin((x + 3.0 * frame) / 11.0) * std::cos(y / 17.0);
      double g = 40 + 150.0 * y / height;
      double b = 200 - 150.0 * x / width;
      const double dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy < radius * radius) {  // a disc with hard edges and fine stripes
        r = 210;
        g = ((x / 2 + y / 3) & 1) ? 60 : 190;
        b = 50;
      }
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(std::clamp(round_to_int(r), 16, 235));
      p[1] = static_cast<uint8_t>(std::clamp(round_to_int(g), 16, 235));
      p[2] = static_cast<uint8_t>(std::clamp(round_to_int(b), 16, 235));
    }
  return rgb;
}

std::vector<uint8_t> str_encode_frame(const uint8_t* rgb, int width, int height, int version, int q) {
  BitWriter w;
  int predictor[3] = {0, 0, 0};  // Y, Cb, Cr
  int codes = 0;
  // Macroblocks go down each 16-pixel column, column after column.
  for (int mx = 0; mx < width / 16; ++mx)
    for (int my = 0; my < height / 16; ++my) {
      double y[4][64], cb[64] = {}, cr[64] = {};
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
          const uint8_t* p = rgb + ((static_cast<size_t>(my * 16 + r) * width) + mx * 16 + c) * 3;
          const double R = p[0], G = p[1], B = p[2];
          // Blocks 0 to 3 are top left, top right, bottom left, bottom right: row 9, column 3 goes
          // to block 2, entry 11. Subtracting 128 centres the luma on 0.
          y[(r / 8) * 2 + c / 8][(r % 8) * 8 + c % 8] = 0.299 * R + 0.587 * G + 0.114 * B - 128.0;
          // Each chroma entry sums a quarter of four pixels, a 2x2 average, so the arrays must
          // start at zero.
          cb[(r / 2) * 8 + c / 2] += (-0.168736 * R - 0.331264 * G + 0.5 * B) / 4.0;
          cr[(r / 2) * 8 + c / 2] += (0.5 * R - 0.418688 * G - 0.081312 * B) / 4.0;
        }
      // The order Cr, Cb, then four Y blocks is part of the format. The Y blocks share one
      // predictor.
      codes += encode_block(w, cr, version, q, true, &predictor[2]);
      codes += encode_block(w, cb, version, q, true, &predictor[1]);
      for (int i = 0; i < 4; ++i) codes += encode_block(w, y[i], version, q, false, &predictor[0]);
    }
  w.put(version == 3 ? STR_V3_END_MARK : STR_V2_END_MARK, 10);
  w.flush();
  if (w.halfwords.size() & 1) w.halfwords.push_back(0);
  // Two 16-bit codes fill a word, rounded up. A flat 64x48 picture has 12 macroblocks of 6 blocks
  // with 2 codes each: 144 codes, 72 words.
  const uint32_t words = static_cast<uint32_t>(codes + 1) / 2;
  std::vector<uint8_t> frame(8 + w.halfwords.size() * 2);
  put_u32(&frame[0], words | 0x3800u << 16);
  put_u32(&frame[4], static_cast<uint32_t>(q) | static_cast<uint32_t>(version) << 16);
  for (size_t i = 0; i < w.halfwords.size(); ++i) put_u16(&frame[8 + i * 2], w.halfwords[i]);
  return frame;
}

void str_video_sector(uint8_t* s, uint32_t lba, const std::vector<uint8_t>& frame, uint32_t frame_number, int index,
                      int count, int width, int height) {
  sector_head(s, lba, 0x48, 0);  // real time, data
  uint8_t* h = s + 24;
  put_u16(h + 0, 0x0160);
  put_u16(h + 2, 0x8001);
  put_u16(h + 4, static_cast<uint32_t>(index));
  put_u16(h + 6, static_cast<uint32_t>(count));
  put_u32(h + 8, frame_number);
  put_u32(h + 12, static_cast<uint32_t>(frame.size()));
  put_u16(h + 16, static_cast<uint32_t>(width));
  put_u16(h + 18, static_cast<uint32_t>(height));
  std::memcpy(h + 20, frame.data(), 8);  // the frame's two header words
  const size_t from = static_cast<size_t>(index) * kPayloadBytes;
  // The last piece may be short and the rest stays zero: a frame of 5000 bytes is split into 2016,
  // 2016 and 968.
  if (from < frame.size()) std::memcpy(s + 56, &frame[from], std::min<size_t>(kPayloadBytes, frame.size() - from));
}

int str_audio_sector(uint8_t* s, uint32_t lba, const int16_t* samples, int available, bool stereo, int rate) {
  sector_head(s, lba, 0x64, static_cast<uint8_t>((stereo ? 1 : 0) | (rate == 18900 ? 4 : 0)));
  const int channels = stereo ? 2 : 1;
  const int per_group = stereo ? 112 : 224;  // samples per channel
  for (int g = 0; g < 18; ++g) {
    uint8_t* group = s + 24 + g * 128;
    for (int u = 0; u < 8; ++u) {
      const int channel = stereo ? (u & 1) : 0;
      // In stereo, even units are left and odd ones right, and each pair covers the same 28 sample
      // times: group 1, unit 3 is the right channel from sample 140.
      const int first = g * per_group + (stereo ? u / 2 : u) * 28;
      int16_t unit[28];
      int peak = 0;
      for (int j = 0; j < 28; ++j) {
        const int i = first + j;
        unit[j] = i < available ? samples[i * channels + channel] : 0;
        peak = std::max(peak, std::abs(static_cast<int>(unit[j])));
      }
      // Takes the smallest step at which the peak is at most 7 steps. A peak of 8000 exceeds 7 x
      // 1024 but not 7 x 2048, so e is 11 and the shift 1. Above 28672 e stops at 12 and the clamp
      // below limits the nibble.
      int e = 0;  // sample = nibble << e: shift = 12 - e
      while (e < 12 && peak > 7 * (1 << e)) ++e;
      const uint8_t header = static_cast<uint8_t>(12 - e);  // filter 0
      group[4 + u] = header;
      // Each header is stored twice: units 0-3 also at bytes 0-3, units 4-7 also at 12-15.
      if (u < 4) group[u] = header;
      else group[8 + u] = header;
      for (int j = 0; j < 28; ++j) {
        const int nibble = std::clamp(round_to_int(unit[j] / static_cast<double>(1 << e)), -8, 7) & 15;
        uint8_t& b = group[16 + 4 * j + u / 2];
        // OR is enough because sector_head cleared the group.
        b = static_cast<uint8_t>((u & 1) ? (b | nibble << 4) : (b | nibble));
      }
    }
  }
  return 18 * per_group;
}

std::vector<uint8_t> str_write_movie(const StrMovieOptions& o) {
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < o.frames; ++f) {
    std::vector<uint8_t> picture = str_test_picture(o.width, o.height, f);
    frames.push_back(str_encode_frame(picture.data(), o.width, o.height, o.version, o.q));
    std::vector<uint8_t>& frame = frames.back();
    if (f == o.broken_frame) std::fill(frame.begin() + 8 + (frame.size() - 8) / 2, frame.end(), 0);
    if (f == o.oversized_frame) frame[0] = frame[1] = 0xff;
  }
  // Audio long enough for every audio sector: two tones.
  const int channels = o.stereo ? 2 : 1;
  std::vector<int16_t> audio;
  auto tone = [&](int n) {
    // Continues from the samples already made, so the tones keep their phase across sectors.
    const int base = static_cast<int>(audio.size()) / channels;
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        audio.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * (c ? 660.0 : 440.0) * (base + i) / o.audio_rate)));
  };
  std::vector<uint8_t> file;
  uint32_t lba = 0;
  int audio_taken = 0;
  auto add_sector = [&]() -> uint8_t* {
    // Growing the file may move it, so the returned pointer holds only until the next call.
    file.resize(file.size() + kSectorBytes);
    return &file[file.size() - kSectorBytes];
  };
  auto maybe_audio = [&]() {
    // With a spacing of 8, sectors 7, 15, 23 and so on are audio.
    if (o.audio_every <= 0 || lba % o.audio_every != static_cast<uint32_t>(o.audio_every - 1)) return false;
    const int want = o.stereo ? 2016 : 4032;
    // Generated before its address is taken below, as appending may move the buffer. The amount
    // equals what one sector takes.
    tone(want);
    audio_taken += str_audio_sector(add_sector(), lba++, &audio[static_cast<size_t>(audio_taken) * channels],
                                    want, o.stereo, o.audio_rate);
    return true;
  };
  for (size_t f = 0; f < frames.size(); ++f) {
    const int count = static_cast<int>((frames[f].size() + kPayloadBytes - 1) / kPayloadBytes);
    for (int i = 0; i < count; ++i) {
      // Audio due at this position goes in first and moves the video piece to a later sector.
      while (maybe_audio()) {
      }
      str_video_sector(add_sector(), lba++, frames[f], o.first_frame + static_cast<uint32_t>(f), i, count, o.width,
                       o.height);
    }
  }
  return file;
}

bool str_write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closes the file even after a short write, and counts a failed close as an error because
  // buffered data may be written only then.
  return std::fclose(f) == 0 && ok;
}
