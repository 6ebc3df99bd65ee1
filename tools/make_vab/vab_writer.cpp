/*
 * Builds whole sound bank files in memory and encodes or decodes the ADPCM bodies inside them.
 * vab_build sizes the file first, fills it with zeros and then writes each table at a computed
 * offset, so fields that are not set stay 0. For a built-in bank, vab_game_bank looks up the name
 * in a constant table, makes each waveform with vab_square, compresses it with adpcm_encode and
 * passes the result to vab_build. adpcm_decode turns a body back into samples.
 */
#include "tools/make_vab/vab_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// 32 header bytes plus 128 records of 16: the program table keeps its full size however few
// programs there are.
constexpr std::uint32_t kToneTable = 2080;
constexpr std::uint32_t kBlockSamples = 28;

void put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// Filter-0 block: the smallest step 2^k (k = 12 - shift) that holds every sample as a nibble.
void encode_block(const std::int16_t* s, std::uint8_t flags, std::uint8_t* out) {
  // Samples are divided by the step and rounded to nearest, halves away from zero. In a block of
  // +-8192, step 1024 gives +8, which is out of range, so k becomes 11: nibbles 4 and -4, shift 1.
  // When no k below 12 fits, k ends at 12 and the clamp further down turns an 8 into 7.
  int k = 0;
  for (; k < 12; ++k) {
    bool fits = true;
    for (std::uint32_t i = 0; i < kBlockSamples && fits; ++i) {
      const int step = 1 << k;
      const int n = (s[i] >= 0 ? s[i] + step / 2 : s[i] - step / 2) / step;
      fits = n >= -8 && n <= 7;
    }
    if (fits) break;
  }
  out[0] = static_cast<std::uint8_t>(12 - k);  // filter 0
  out[1] = flags;
  for (std::uint32_t i = 0; i < kBlockSamples; ++i) {
    const int step = 1 << k;
    int n = (s[i] >= 0 ? s[i] + step / 2 : s[i] - step / 2) / step;
    n = std::clamp(n, -8, 7);
    // The even sample overwrites the byte and the odd one keeps that low nibble, so they must be
    // written in order.
    std::uint8_t& byte = out[2 + i / 2];
    byte = static_cast<std::uint8_t>(i % 2 ? (byte & 0x0F) | (n & 0xF) << 4 : (n & 0xF));
  }
}

struct GameSample {
  std::uint32_t period;
  std::uint32_t count;
};
struct GameBank {
  const char* name;
  std::uint32_t id;
  std::vector<std::vector<std::uint16_t>> programs;  // sample number of each tone
  std::vector<GameSample> samples;
};

// Built on the first call and kept, so pointers from game_bank stay valid. 4480 samples are
// exactly 160 blocks and need no padding.
const std::vector<GameBank>& game_banks() {
  // About a tenth of a second of each tone at the SPU's 44100 Hz.
  static const std::vector<GameBank> banks = {
      {"SHELL.VAB", 1, {{1, 2}, {3, 1}}, {{32, 4480}, {64, 4480}, {16, 4480}}},
      {"SKATE2.VAB", 2, {{1, 2}, {3, 1}}, {{40, 4480}, {80, 4480}, {20, 4480}}},
      {"LEV1.VAB", 3, {{1}}, {{48, 4480}}},
  };
  return banks;
}

const GameBank* game_bank(const std::string& name) {
  for (const GameBank& b : game_banks())
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace

std::uint32_t vab_body_offset(std::uint32_t programs) { return kToneTable + 512 * programs + 512; }

std::string vab_build(const VabBankSpec& bank) {
  const std::uint32_t ps = static_cast<std::uint32_t>(bank.programs.size());
  const std::uint32_t sizes = kToneTable + 512 * ps;
  std::uint32_t size = vab_body_offset(ps);
  for (const std::string& body : bank.bodies) size += static_cast<std::uint32_t>(body.size());
  std::string b(size, '\0');
  std::memcpy(&b[0], "pBAV", 4);
  put32(b, 4, 7);
  put32(b, 8, bank.id);
  put32(b, 12, size);
  put16(b, 18, ps);
  std::uint32_t tones = 0;
  for (const VabProgramSpec& p : bank.programs) tones += static_cast<std::uint32_t>(p.tones.size());
  put16(b, 20, tones);
  put16(b, 22, static_cast<std::uint32_t>(bank.bodies.size()));
  b[24] = 127;
  b[25] = 64;
  for (std::uint32_t p = 0; p < ps; ++p) {
    const std::size_t program = 32 + 16 * p;
    b[program] = static_cast<char>(bank.programs[p].tones.size());
    b[program + 1] = 127;
    b[program + 4] = 64;
    // A program owns 512 bytes of tones; a 17th record would land in the next program's area.
    for (std::uint32_t t = 0; t < bank.programs[p].tones.size() && t < 16; ++t) {
      const VabToneSpec& spec = bank.programs[p].tones[t];
      const std::size_t tone = kToneTable + 512 * p + 32 * t;
      b[tone + 2] = 127;
      b[tone + 3] = 64;
      b[tone + 4] = static_cast<char>(spec.centre_note);
      b[tone + 5] = static_cast<char>(spec.fine_tune);
      b[tone + 7] = 127;
      put16(b, tone + 16, spec.adsr1);
      put16(b, tone + 18, spec.adsr2);
      put16(b, tone + 20, p);
      put16(b, tone + 22, spec.sample);
    }
  }
  std::size_t at = vab_body_offset(ps);
  for (std::size_t k = 0; k < bank.bodies.size() && k < 255; ++k) {
    // Body k goes to entry k + 1, which leaves room for 255 bodies. A 2560-byte body is stored as
    // 320.
    put16(b, sizes + 2 * (k + 1), static_cast<std::uint32_t>(bank.bodies[k].size() / 8));
    std::memcpy(&b[at], bank.bodies[k].data(), bank.bodies[k].size());
    at += bank.bodies[k].size();
  }
  return b;
}

std::string adpcm_encode(const std::vector<std::int16_t>& samples, bool loop) {
  // At least one block even without samples, so that there is one to carry the end flag. 29
  // samples make 2 blocks.
  const std::size_t blocks = std::max<std::size_t>(1, (samples.size() + kBlockSamples - 1) / kBlockSamples);
  std::vector<std::int16_t> padded(samples);
  padded.resize(blocks * kBlockSamples, 0);
  std::string out(blocks * 16, '\0');
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint8_t flags = 0;
    if (loop && i == 0) flags |= 4;
    if (i + 1 == blocks) flags |= loop ? 3 : 1;
    encode_block(&padded[i * kBlockSamples], flags, reinterpret_cast<std::uint8_t*>(&out[i * 16]));
  }
  return out;
}

std::vector<std::int16_t> adpcm_decode(const std::string& body) {
  static const int f0[5] = {0, 60, 115, 98, 122}, f1[5] = {0, 0, -52, -55, -60};
  std::vector<std::int16_t> out;
  int h1 = 0, h2 = 0;
  for (std::size_t at = 0; at + 16 <= body.size(); at += 16) {
    const std::uint8_t* b = reinterpret_cast<const std::uint8_t*>(&body[at]);
    int shift = b[0] & 0xF;
    if (shift > 12) shift = 9;
    const int filter = std::min(b[0] >> 4, 4);
    for (int i = 0; i < 28; ++i) {
      int n = (b[2 + i / 2] >> (i % 2 ? 4 : 0)) & 0xF;
      if (n >= 8) n -= 16;
      // Nibble 4 with shift 1 gives 16384 >> 1 = 8192. The prediction from the last two clamped
      // outputs is in 64ths, hence the rounding 32 and the shift by 6.
      int s = ((n << 12) >> shift) + ((f0[filter] * h1 + f1[filter] * h2 + 32) >> 6);
      s = std::clamp(s, -32768, 32767);
      h2 = h1;
      h1 = s;
      out.push_back(static_cast<std::int16_t>(s));
    }
    // Flags 3 contain this bit too, so a looped body is decoded once.
    if (b[1] & 1) break;
  }
  return out;
}

// An odd period has the longer half low: 5 gives 2 high and 3 low. Period 0 gives a constant
// -amplitude.
std::vector<std::int16_t> vab_square(std::uint32_t period, std::uint32_t count, std::int16_t amplitude) {
  std::vector<std::int16_t> s(count);
  for (std::uint32_t i = 0; i < count; ++i)
    s[i] = (period && i % period < period / 2) ? amplitude : static_cast<std::int16_t>(-amplitude);
  return s;
}

std::string vab_game_bank(const std::string& name) {
  const GameBank* g = game_bank(name);
  if (!g) return {};
  VabBankSpec spec;
  spec.id = g->id;
  for (const auto& program : g->programs) {
    VabProgramSpec p;
    for (std::uint16_t sample : program) {
      VabToneSpec t;
      t.sample = sample;
      p.tones.push_back(t);
    }
    spec.programs.push_back(p);
  }
  for (const GameSample& s : g->samples) spec.bodies.push_back(adpcm_encode(vab_square(s.period, s.count, 8192), false));
  return vab_build(spec);
}

std::uint32_t vab_game_bank_period(const std::string& name, std::uint32_t sample) {
  const GameBank* g = game_bank(name);
  // Sample numbers start at 1, so 0 is refused before the subtraction below could wrap.
  if (!g || sample == 0 || sample > g->samples.size()) return 0;
  return g->samples[sample - 1].period;
}
