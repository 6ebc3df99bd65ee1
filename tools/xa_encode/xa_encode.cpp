// Writes a small STR-style file of raw 2352-byte Mode 2 sectors holding CD-ROM XA ADPCM audio
// (4-bit sound units), for the decoder's tests and benchmarks.
//
//   xa_encode OUT --channels 1|2 --rate 37800|18900 --sectors N [--mode search|cycle|mixed]
//             [--pcm input.s16le] [--lba first]
//
// The signal is a full-scale sweep with noise (or interleaved s16le PCM from --pcm). "search"
// picks each unit's filter and range by the smallest error; "cycle" forces filters 0-3 and
// ranges 0-12 in turn so that every pair is used; "mixed" alternates the two by sector.
#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSector = 2352;
constexpr int kK0[4] = {0, 60, 115, 98};
constexpr int kK1[4] = {0, 0, -52, -55};

int clamp16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

struct History {
  int previous = 0, before = 0;
};

// Encodes 28 samples with one filter and range; returns the squared error and the nibbles, and
// advances the history as a decoder would.
double encode_unit(const int* x, int filter, int range, History& h, uint8_t* nibbles) {
  double error = 0;
  const int step = 1 << (12 - range);
  for (int j = 0; j < 28; ++j) {
    const int predicted = (kK0[filter] * h.previous + kK1[filter] * h.before + 32) >> 6;
    const int residual = x[j] - predicted;
    int n = static_cast<int>(std::lround(static_cast<double>(residual) / step));
    n = n < -8 ? -8 : (n > 7 ? 7 : n);
    const int sample = clamp16((static_cast<int16_t>(static_cast<uint16_t>(n << 12)) >> range) + predicted);
    error += static_cast<double>(x[j] - sample) * (x[j] - sample);
    h.before = h.previous;
    h.previous = sample;
    nibbles[j] = static_cast<uint8_t>(n & 0xF);
  }
  return error;
}

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

void usage() {
  std::fprintf(stderr,
               "usage: xa_encode OUT --channels 1|2 --rate 37800|18900 --sectors N "
               "[--mode search|cycle|mixed] [--pcm input.s16le] [--lba first]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  const char* out_path = argv[1];
  int channels = 2, rate = 37800, sectors = 8, lba = 0;
  std::string mode = "mixed", pcm_path;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--channels") channels = std::atoi(value);
    else if (key == "--rate") rate = std::atoi(value);
    else if (key == "--sectors") sectors = std::atoi(value);
    else if (key == "--mode") mode = value;
    else if (key == "--pcm") pcm_path = value;
    else if (key == "--lba") lba = std::atoi(value);
    else {
      usage();
      return 2;
    }
  }
  if ((channels != 1 && channels != 2) || (rate != 37800 && rate != 18900) || sectors <= 0 ||
      sectors > 100000 || (mode != "search" && mode != "cycle" && mode != "mixed")) {
    usage();
    return 2;
  }

  // The signal, per channel, for every sample the sectors hold.
  const int per_sector = 18 * 224 / channels;  // samples per channel
  const size_t total = static_cast<size_t>(per_sector) * sectors;
  std::vector<int> signal[2];
  for (int c = 0; c < channels; ++c) signal[c].assign(total, 0);
  if (!pcm_path.empty()) {
    std::FILE* in = std::fopen(pcm_path.c_str(), "rb");
    if (!in) {
      std::fprintf(stderr, "xa_encode: cannot read %s\n", pcm_path.c_str());
      return 1;
    }
    std::vector<int16_t> frame(channels);
    for (size_t i = 0; i < total && std::fread(frame.data(), 2, channels, in) == static_cast<size_t>(channels); ++i)
      for (int c = 0; c < channels; ++c) signal[c][i] = frame[c];
    std::fclose(in);
  } else {
    uint32_t noise = 12345;
    for (int c = 0; c < channels; ++c)
      for (size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = 100.0 + 3000.0 * t + 700.0 * c;
        noise = noise * 1664525u + 1013904223u;
        const double v = 36000.0 * std::sin(2 * std::numbers::pi * f * t) + static_cast<int>(noise >> 20) - 2048;
        signal[c][i] = clamp16(static_cast<int>(v));
      }
  }

  std::FILE* out = std::fopen(out_path, "wb");
  if (!out) {
    std::fprintf(stderr, "xa_encode: cannot create %s\n", out_path);
    return 1;
  }
  History history[2];
  uint8_t sector[kSector];
  for (int s = 0; s < sectors; ++s) {
    std::memset(sector, 0, sizeof sector);
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    const int address = lba + s + 150;
    sector[12] = bcd(address / 4500);
    sector[13] = bcd(address / 75 % 60);
    sector[14] = bcd(address % 75);
    sector[15] = 2;
    const uint8_t coding = static_cast<uint8_t>((channels == 2 ? 1 : 0) | (rate == 18900 ? 4 : 0));
    for (int k = 0; k < 2; ++k) {
      sector[16 + 4 * k] = 1;        // file
      sector[17 + 4 * k] = 0;        // channel
      sector[18 + 4 * k] = 0x64;     // audio, form 2, real time
      sector[19 + 4 * k] = coding;
    }
    const bool cycle = mode == "cycle" || (mode == "mixed" && (s & 1));
    for (int g = 0; g < 18; ++g) {
      uint8_t* group = sector + 24 + g * 128;
      for (int u = 0; u < 8; ++u) {
        const int c = channels == 2 ? (u & 1) : 0;
        const size_t first = static_cast<size_t>(s) * per_sector + static_cast<size_t>(g) * (224 / channels) +
                             static_cast<size_t>(channels == 2 ? (u / 2) * 28 : u * 28);
        const int* x = signal[c].data() + first;
        uint8_t nibbles[28];
        int filter = 0, range = 0;
        if (cycle) {
          filter = (u + g) % 4;
          range = (s * 144 + g * 8 + u) % 13;
          encode_unit(x, filter, range, history[c], nibbles);
        } else {
          double best = -1;
          for (int f = 0; f < 4; ++f)
            for (int r = 0; r < 13; ++r) {
              History trial = history[c];
              uint8_t trial_nibbles[28];
              const double e = encode_unit(x, f, r, trial, trial_nibbles);
              if (best < 0 || e < best) {
                best = e;
                filter = f;
                range = r;
              }
            }
          encode_unit(x, filter, range, history[c], nibbles);
        }
        const uint8_t header = static_cast<uint8_t>(filter << 4 | range);
        group[4 + u] = header;
        // The first four header bytes and the last four repeat the eight in the CD-ROM XA layout.
        if (u < 4) group[u] = header;
        else group[8 + u] = header;
        for (int j = 0; j < 28; ++j) {
          uint8_t& byte = group[16 + 4 * j + u / 2];
          byte = static_cast<uint8_t>((u & 1) ? (byte & 0x0F) | (nibbles[j] << 4) : (byte & 0xF0) | nibbles[j]);
        }
      }
    }
    if (std::fwrite(sector, 1, kSector, out) != static_cast<size_t>(kSector)) {
      std::fclose(out);
      std::remove(out_path);
      std::fprintf(stderr, "xa_encode: cannot write %s\n", out_path);
      return 1;
    }
  }
  if (std::fclose(out) != 0) {
    std::remove(out_path);
    std::fprintf(stderr, "xa_encode: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}
