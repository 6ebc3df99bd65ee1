// .kat sound banks as VAB images. A .kat file is a u32 record count and 44-byte sample records
// (kind 1, data offset and size, rate, loop flag, bits 8 or 16, id = program x 1000 + tone, loop
// start and end in bytes); the samples are registered as host PCM once per bank and the VAB
// built from the bank names them through placeholder sample bodies.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/data/data_index.h"
#include "media/dreamcast/dreamcast.h"
#include "media/fileio/dreamcast_assets.h"
#include "media/spu/spu.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

namespace {

struct SoundBank {
  char name[64];                           // the .kat name as looked up
  u16 slots[VAB_PROGRAMS][VAB_TONES];      // host sample number + 1, 0 = none
};
// Filled from the front: entries 0 to bank_count - 1 hold loaded banks, and load_bank appends
// behind them without evicting one.
SoundBank banks[KAT_BANKS_MAX];
int bank_count = 0;

// No bank of the game comes near this; anything larger is not a sound bank.
constexpr u64 kKatSizeMax = 64u << 20;
constexpr u32 kVabHeader = 2080;
constexpr u32 kBodySize = 32;

// The top byte is widened to u32 first, because a byte of 128 or more shifted left by 24 does not
// fit a signed int.
u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
void put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void put32(u8* p, u32 v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // At least one name has ended here, so they match only if both have; a name that is merely the
  // start of the other does not.
  return *a == *b;
}

// The .kat name of a requested .vab ("\SOUNDS\SKATE2.VAB;1" gives "SKATE2.kat").
bool bank_name_of(const char* requested, char* out, int size) {
  const char* base = requested;
  for (const char* p = requested; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  std::size_t n = std::strcspn(base, ";");
  // The stem may have at most 59 characters: with ".kat" and the terminating null that fills the
  // 64-byte name buffer of kat_to_vab.
  if (n < 4 || n - 4 > 59) return false;
  const char* ext = base + n - 4;
  if (ext[0] != '.' || std::tolower(static_cast<unsigned char>(ext[1])) != 'v' ||
      std::tolower(static_cast<unsigned char>(ext[2])) != 'a' || std::tolower(static_cast<unsigned char>(ext[3])) != 'b')
    return false;
  std::snprintf(out, static_cast<std::size_t>(size), "%.*s.kat", static_cast<int>(n - 4), base);
  return true;
}

// Loads and registers a bank; null when it cannot be had.
SoundBank* load_bank(const char* name) {
  char path[HOST_PATH_MAX];
  std::vector<u8> data;
  if (!data_lookup(name, path, sizeof path)) return nullptr;
  if (!file_read_whole(path, kKatSizeMax, &data)) {
    if (file_size(path) > kKatSizeMax) log_line("%s is too large for a sound bank", path);
    return nullptr;
  }
  if (data.size() < 4) return nullptr;
  std::vector<KatTake> takes;
  if (!kat_read(data.data(), static_cast<u32>(data.size()), name, &takes)) {
    log_line("%s is damaged", path);
    return nullptr;
  }
  // The entry is claimed only after the file has parsed, so a failed load uses up no entry and a
  // later request tries again. The caller has already checked that one is left.
  SoundBank& bank = banks[bank_count++];
  std::memset(&bank, 0, sizeof bank);
  std::snprintf(bank.name, sizeof bank.name, "%s", name);
  for (const KatTake& t : takes) {
    int number = spu_register_pcm(t.pcm.data(), static_cast<int>(t.pcm.size()), static_cast<int>(t.rate), t.loop,
                                  t.loop_start, t.loop_end);
    // The bank stays cached with the sounds registered so far; slots not reached keep 0, which
    // vab_build points at the silent sample.
    if (number < 0) {
      log_line("%s: too many samples", name);
      break;
    }
    bank.slots[t.program][t.tone] = static_cast<u16>(number + 1);
  }
  trace_line("%s: %u sounds", name, le32(data.data()));
  return &bank;
}

}  // namespace

// A record table that does not fit the file fails the whole bank, while a single unusable record
// is only skipped, so true can come with no takes at all.
bool kat_read(const u8* data, u32 size, const char* bank, std::vector<KatTake>* takes) {
  takes->clear();
  if (!data || size < 4) return false;
  const u32 count = le32(data);
  // Dividing the size avoids the 32-bit overflow that count x 44 could have: 92 bytes have room
  // for (92 - 4) / 44 = 2 records, so a count of 3 is refused.
  if ((size - 4) / KAT_RECORD_SIZE < count) return false;
  bool taken[VAB_PROGRAMS][VAB_TONES] = {};
  for (u32 i = 0; i < count; ++i) {
    const u8* r = data + 4 + KAT_RECORD_SIZE * i;
    const u32 kind = le32(r), offset = le32(r + 4), bytes = le32(r + 8), rate = le32(r + 12), loop = le32(r + 16);
    const u32 bits = le32(r + 20), id = le32(r + 24), loop_start = le32(r + 28), loop_end = le32(r + 32);
    if (kind != 1 || (bits != 8 && bits != 16) || static_cast<u64>(offset) + bytes > size || rate == 0) continue;
    // Id 5003 is program 5, tone 3; id 5016 is skipped because a program has only tones 0 to 15.
    if (id > 127999 || id % 1000 > 15) {
      trace_line("%s: sound %u has no place in a VAB", bank, id);
      continue;
    }
    const int program = static_cast<int>(id / 1000), tone = static_cast<int>(id % 1000);
    if (taken[program][tone]) continue;
    // Sample 1 of the VAB is the silent one and its size table has 256 entries.
    if (takes->size() == VAB_SAMPLES_MAX) {
      log_line("%s: too many samples", bank);
      break;
    }
    taken[program][tone] = true;
    KatTake t;
    t.program = program;
    t.tone = tone;
    t.rate = rate;
    t.loop = loop != 0;
    const u32 width = bits / 8;
    // Loop points turn from bytes into samples: in a 16-bit sound, byte 8000 is sample 4000.
    t.loop_start = static_cast<int>(loop_start / width);
    t.loop_end = static_cast<int>(loop_end / width);
    const u8* pcm = data + offset;
    t.pcm.resize(bytes / width);
    // Signed 8-bit samples are scaled to the 16-bit range, -128 becoming -32768; 16-bit ones are
    // put together low byte first.
    for (std::size_t k = 0; k < t.pcm.size(); ++k)
      t.pcm[k] = bits == 8 ? static_cast<s16>(static_cast<s8>(pcm[k]) * 256)
                           : static_cast<s16>(pcm[2 * k] | pcm[2 * k + 1] << 8);
    takes->push_back(std::move(t));
  }
  return true;
}

// Lays out, in order, the 2080 bytes of header and program table, 512 bytes of tones per program,
// the 512-byte size table and the 32-byte bodies. With 3 programs and 5 samples the size table is
// at 2080 + 1536 = 3616 and the image has 3616 + 512 + 32 x 6 = 4320 bytes, the sixth body being
// the silent one.
u8* vab_build(const u16 (*slots)[VAB_TONES], u32* out_size) {
  int tones[VAB_PROGRAMS] = {};
  int programs = 1, samples = 0;
  for (int p = 0; p < VAB_PROGRAMS; ++p)
    for (int t = 0; t < VAB_TONES; ++t)
      if (slots[p][t]) {
        // This is the highest used tone plus one, not the number used: tones 0 and 5 alone give 6,
        // so the gap between them counts too.
        tones[p] = t + 1;
        if (p + 1 > programs) programs = p + 1;
        ++samples;
      }
  const u32 tables = kVabHeader + 512 * static_cast<u32>(programs);  // the size table's offset
  const u32 size = tables + 512 + kBodySize * static_cast<u32>(samples + 1);
  u8* v = static_cast<u8*>(std::calloc(size, 1));
  if (!v) return nullptr;
  std::memcpy(v, "pBAV", 4);
  v[4] = 7;
  put32(v + 12, size);
  put16(v + 18, static_cast<u32>(programs));
  int tone_sum = 0;
  for (int p = 0; p < programs; ++p) tone_sum += tones[p];
  put16(v + 20, static_cast<u32>(tone_sum));
  put16(v + 22, static_cast<u32>(samples + 1));
  v[24] = 127;
  v[25] = 64;
  u8* body = v + tables + 512;
  body[17] = 1;  // sample 1: two silent blocks, the second ends the sample
  int next_sample = 2;
  for (int p = 0; p < programs; ++p) {
    u8* program = v + 32 + 16 * p;
    program[0] = static_cast<u8>(tones[p]);
    program[1] = 127;
    program[4] = 64;
    for (int t = 0; t < VAB_TONES; ++t) {
      u8* tone = v + kVabHeader + 512 * p + 32 * t;
      tone[2] = 127;
      tone[3] = 64;
      tone[4] = 60;
      tone[7] = 127;
      // An empty slot gives -1 here and keeps sample number 1 below, so unused tones are silent
      // instead of naming a missing sample.
      const int host = slots[p][t] - 1;
      const bool loops = host >= 0 && spu_pcm_flag(host);
      put16(tone + 16, loops ? 0xA9FF : 0x80FF);
      put16(tone + 18, loops ? 0x5FCC : 0x1FC0);
      put16(tone + 20, static_cast<u32>(p));
      int number = 1;
      if (host >= 0) {
        // Numbers follow program and tone order, and body number - 1 belongs to each: the first
        // real sample is number 2, at 32 bytes into the bodies.
        number = next_sample++;
        spu_pcm_placeholder(host, body + kBodySize * (number - 1));
      }
      put16(tone + 22, static_cast<u32>(number));
    }
  }
  // The table counts in units of 8 bytes, so each 32-byte body is entered as 4; entry 0 stays
  // zero.
  for (int k = 1; k <= samples + 1; ++k) put16(v + tables + 2 * k, kBodySize / 8);
  *out_size = size;
  return v;
}

u8* kat_to_vab(const char* requested, u32* out_size) {
  char name[64];
  if (!requested || !bank_name_of(requested, name, sizeof name)) return nullptr;
  SoundBank* bank = nullptr;
  for (int i = 0; i < bank_count && !bank; ++i)
    if (same_name(banks[i].name, name)) bank = &banks[i];
  if (!bank) {
    // A full cache refuses new banks but still serves those it holds.
    if (bank_count == KAT_BANKS_MAX) return nullptr;
    bank = load_bank(name);
    if (!bank) return nullptr;
  }
  return vab_build(bank->slots, out_size);
}

// The entries need no clearing, since load_bank zeroes one before reusing it.
void kat_banks_forget() { bank_count = 0; }

ZEPT_FILL_HOOK(fileio_kat_to_vab, kat_to_vab);
