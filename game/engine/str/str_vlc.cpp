#include "game/engine/str/str_vlc.h"

#include <bit>
#include <cstring>

#include "game/engine/str/str_vlc_tables.h"
#include "media/mdec/mdec_tables.h"
#include "media/stream/stream_ring.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/log/log.h"

namespace {

// ---- lookup tables, built from the code lists on first use ---------------------------------
enum AcKind : u8 { AC_COEFFICIENT = 0, AC_INVALID, AC_END_OF_BLOCK, AC_ESCAPE };
struct AcEntry {
  u16 code;  // the MDEC code of a coefficient
  u8 length; // bits consumed, sign included
  u8 kind;
};
static_assert(sizeof(AcEntry) == 4);
// An entry read as one word: its top half is the length of a coefficient's code, and 256 or
// more for any other kind (more than the window ever holds).
inline u32 ac_word(const AcEntry& e) { return std::bit_cast<u32>(e); }
constexpr int AC_FIRST_BITS = 11;   // codes of up to 11 bits are found by their first 11 bits
constexpr int AC_SECOND_BITS = 10;  // the rest start with 7 zeros: found by the 10 bits after them
constexpr int AC_PEEK = 17;         // longest code with its sign
AcEntry ac_first[1 << AC_FIRST_BITS];
AcEntry ac_second[1 << AC_SECOND_BITS];
struct DcEntry {
  u8 length;  // 0 = not a code
  u8 size;
};
DcEntry dc_luma[1 << 7];
DcEntry dc_chroma[1 << 8];
bool tables_built;

ReportedSites<8> reported_broken_streams;  // by where they break
ReportedSites<8> reported_bad_states;      // by what is wrong in them

void fill(AcEntry* table, int index_bits, u32 bits, int length, AcEntry entry) {
  const int spare = index_bits - length;
  for (u32 i = 0; i < (1u << spare); ++i) table[(bits << spare) | i] = entry;
}

void put_ac(u32 bits, int length, AcEntry entry) {
  entry.length = static_cast<u8>(length);
  if (length <= AC_FIRST_BITS) {
    fill(ac_first, AC_FIRST_BITS, bits, length, entry);
  } else {
    // bits has 7 leading zeros: index by what follows them
    fill(ac_second, AC_SECOND_BITS, bits & ((1u << (length - 7)) - 1), length - 7, entry);
  }
}

void build_tables() {
  for (AcEntry& e : ac_first) e = {0, 0, AC_INVALID};
  for (AcEntry& e : ac_second) e = {0, 0, AC_INVALID};
  for (const StrVlcCode& c : str_ac_codes) {
    const u16 run = static_cast<u16>(c.run << 10);
    put_ac(static_cast<u32>(c.bits) << 1, c.length + 1, {static_cast<u16>(run | c.level), 0, AC_COEFFICIENT});
    put_ac(static_cast<u32>(c.bits) << 1 | 1, c.length + 1,
           {static_cast<u16>(run | (-c.level & 0x3ff)), 0, AC_COEFFICIENT});
  }
  put_ac(STR_EOB_BITS, STR_EOB_LENGTH, {MDEC_END_OF_BLOCK, 0, AC_END_OF_BLOCK});
  put_ac(STR_ESCAPE_BITS, STR_ESCAPE_LENGTH, {0, 0, AC_ESCAPE});
  for (int size = 0; size <= 8; ++size) {
    const StrDcSizeCode& l = str_dc_luma[size];
    for (u32 i = 0; i < (1u << (7 - l.length)); ++i)
      dc_luma[(static_cast<u32>(l.bits) << (7 - l.length)) | i] = {l.length, static_cast<u8>(size)};
    const StrDcSizeCode& c = str_dc_chroma[size];
    for (u32 i = 0; i < (1u << (8 - c.length)); ++i)
      dc_chroma[(static_cast<u32>(c.bits) << (8 - c.length)) | i] = {c.length, static_cast<u8>(size)};
  }
  tables_built = true;
}

// ---- the decoder ------------------------------------------------------------------------------
struct Decoder {
  u32 window;  // unread bits at the top; past the input it fills with zeros
  int count;   // bits of the stream in the window (at most 32)
  const u16* in;
  const u16* in_end;
  u16* out;
  u16* out_end;     // the frame's codes end here
  u16* call_limit;  // this call writes no further
  s32 predictor[3];
  u32 q, version, block, phase;

  void load(const StrVlcSaved& s) {
    window = s.window;
    count = static_cast<int>(s.window_bits);
    in = psx_ptr<const u16>(s.input);
    in_end = psx_ptr<const u16>(s.input_end);
    out = psx_ptr<u16>(s.output);
    out_end = psx_ptr<u16>(s.output_end);
    for (int i = 0; i < 3; ++i) predictor[i] = s.predictor[i];
    q = s.q;
    version = s.version;
    block = s.block;
    phase = s.phase;
  }
  void save(StrVlcSaved& s) const {
    s.window = window;
    s.window_bits = static_cast<u32>(count);
    s.input = psx_addr(in);
    s.input_end = psx_addr(in_end);
    s.output = psx_addr(out);
    s.output_end = psx_addr(out_end);
    for (int i = 0; i < 3; ++i) s.predictor[i] = predictor[i];
    s.q = q;
    s.version = version;
    s.block = block;
    s.phase = phase;
  }
};

// A version-3 DC code's difference from the `size` bits `v` after it (0 for size 0): a value
// whose top bit is clear is negative, counted down from -(2^size - 1).
inline s32 dc_difference(u32 v, u32 size) {
  return ((v << 1) >> size) ? static_cast<s32>(v) : static_cast<s32>(v) - ((1 << size) - 1);
}
// The DC code of a block whose predicted value is `p`.
inline u16 dc_code(u16 q_bits, s32 p) { return static_cast<u16>(q_bits | (static_cast<u32>(p * 4) & 0x3ff)); }

bool fast_road_on = true;  // tests hold it to the general road

// ---- the fast road over a frame's interior ----------------------------------------------------
// Away from the input's end, the stream is read by bit position from the halfwords themselves:
// `w` holds the 32 bits from the position on and `x` the bits after those (at least 17 of them:
// the halfwords from position / 16 + 2 on, shifted by position % 16), so a code of up to 17 bits
// is taken off with two shifts and no refill: w = w << length | x >> (32 - length). A block's DC
// code, its coefficients (of both tables), its escapes and its end code, and the frame's end
// mark, all stay on this road; it leaves, before the item it cannot take, at anything else (a
// code no table holds, the last halfwords of the input, the call's limit or the frame's end), in
// the window, bit count and input position that the general road keeps there, which judges the
// item as it always has.
struct Road {
  u32 window;
  int count;
  const u16* in;
  u16* out;
  u32 block, phase;
  s32 predictor[3];
};

// Two halfwords of the stream as 32 bits, the first halfword's most significant bit first.
inline u32 two_halfwords(const u16* at) {
  u32 two;
  std::memcpy(&two, at, 4);
  return std::rotl(two, 16);
}
// 32 bits of the stream from bit `pos` of the halfwords at `base` on: the two halfwords at
// pos / 16, shifted by pos % 16, so the lowest pos % 16 bits are zeros and at least 17 are the
// stream's.
inline u32 peek(const u16* base, u32 pos) { return two_halfwords(base + (pos >> 4)) << (pos & 15); }
// All 32 bits from `pos` on (four halfwords read).
inline u32 window_at(const u16* base, u32 pos) {
  const u32 shift = pos & 15;
  return two_halfwords(base + (pos >> 4)) << shift | (two_halfwords(base + (pos >> 4) + 2) >> 1) >> (31 - shift);
}

void fast_road(Road& r, const u16* in_end, u16* stop, u16 q_bits, bool v3) {
  // The general road's window after a refill holds 32 - pos % 16 bits with the next halfword to
  // read two after the one at the position: `base` is where the position counts from.
  if (r.count < 17 || in_end - r.in < 2) return;
  const u16* const base = r.in - 2;
  const u32 halfwords = static_cast<u32>(in_end - base);
  u32 pos = static_cast<u32>(32 - r.count);
  // x reads the halfwords at pos / 16 + 2 and + 3: both within the input.
  const u32 limit = (halfwords - 3) * 16;
  if (pos >= limit || psx_room_from(psx_addr(base)) < halfwords * 2) return;
  if (r.window != peek(base, pos)) return;  // (a window that memory no longer holds: the general road's)
  u32 w = window_at(base, pos);
  u16* out = r.out;
  u32 block = r.block;
  u32 phase = r.phase;
  s32 p_y = r.predictor[0], p_cb = r.predictor[1], p_cr = r.predictor[2];
  for (;;) {
    if (pos >= limit || out >= stop) break;
    u32 x = peek(base, pos + 32);
    if (phase == STR_VLC_DC) {
      u32 length;
      u16 code;
      if (v3) {
        const DcEntry e = block < 2 ? dc_chroma[w >> 24] : dc_luma[w >> 25];
        if (e.length == 0) break;  // not a DC code: the general road reports it
        const u32 size = e.size;
        const u32 v = ((w << e.length) >> 1) >> (31 - size);  // 0 for size 0
        s32& p = block == 0 ? p_cr : block == 1 ? p_cb : p_y;
        p += dc_difference(v, size);
        code = dc_code(q_bits, p);
        length = e.length + size;
      } else {
        const u32 v = w >> 22;
        if (block != 0 && v == STR_V2_END_MARK) {
          phase = STR_VLC_PAD;
          break;
        }
        code = static_cast<u16>(q_bits | v);
        length = 10;
      }
      *out++ = code;
      w = w << length | x >> (32 - length);
      pos += length;
      phase = STR_VLC_AC;
      continue;
    }
    u32 e = ac_word(ac_first[w >> (32 - AC_FIRST_BITS)]);
    if (e >> 24 != AC_COEFFICIENT) {
      if ((e >> 24) == AC_INVALID && (w >> 25) == 0) e = ac_word(ac_second[(w >> (32 - AC_PEEK)) & ((1u << AC_SECOND_BITS) - 1)]);
      const u32 kind = e >> 24;
      if (kind == AC_END_OF_BLOCK) {
        *out++ = MDEC_END_OF_BLOCK;
        w = w << STR_EOB_LENGTH | x >> (32 - STR_EOB_LENGTH);
        pos += STR_EOB_LENGTH;
        phase = STR_VLC_DC;
        if (!v3) {
          block = 1;
        } else if (++block == 6) {
          block = 0;
          if ((w >> 22) == STR_V3_END_MARK) {
            phase = STR_VLC_PAD;
            break;
          }
        }
        continue;
      }
      if (kind == AC_ESCAPE) {
        // Its 16 bits (6-bit run, 10-bit level) are the code as they stand.
        *out++ = static_cast<u16>(w >> (16 - STR_ESCAPE_LENGTH));
        pos += STR_ESCAPE_LENGTH + 16;
        if (pos < limit) w = window_at(base, pos);
        continue;
      }
      if (kind != AC_COEFFICIENT) break;  // no table holds it: the general road reports it
    }
    const u32 length = e >> 16;  // (a coefficient's kind is 0)
    *out++ = static_cast<u16>(e);
    w = w << length | x >> (32 - length);
    pos += length;
  }
  r.in = base + (pos >> 4) + 2;
  r.count = static_cast<int>(32 - (pos & 15));
  r.window = peek(base, pos);  // (within the input: the position moved at most 22 bits past the limit)
  r.out = out;
  r.block = block;
  r.phase = phase;
  r.predictor[0] = p_y;
  r.predictor[1] = p_cb;
  r.predictor[2] = p_cr;
}

// Runs until the frame is complete (0) or the limit stops it (1). The frame's codes end at word
// 1 + N (the MDEC reads no further) and a call writes no further than its limit, whatever the
// bit stream holds; a code is read only when it can be written, so a stop leaves the stream
// exactly where the next call goes on.
u32 run(Decoder& d) {
  u32 window = d.window;
  int count = d.count;
  const u16* in = d.in;
  const u16* const in_end = d.in_end;
  u16* out = d.out;
  u16* const stop = d.call_limit < d.out_end ? d.call_limit : d.out_end;
  u32 block = d.block, phase = d.phase;
  const u16 q_bits = static_cast<u16>((d.q & 63) << 10);
  const bool v3 = d.version == 3;
  u32 result = 0;

  auto refill = [&] {
    while (count <= 16 && in < in_end) {
      window |= static_cast<u32>(*in++) << (16 - count);
      count += 16;
    }
  };
  auto skip = [&](int n) {  // n < 32
    window <<= n;
    count -= n;
  };
  // The stream ends, or holds no code, before the frame's end mark: the blocks end there and the
  // rest of the frame's codes are end codes.
  auto broken = [&] {
    const u32 at = psx_addr(in);
    if (!reported_broken_streams.contains(at) && reported_broken_streams.add(at))
      log_line("movie: a frame's bit stream breaks off before %08x, %u codes short of the frame's end; the rest of "
               "its picture is blank",
               at, static_cast<u32>(d.out_end - out));
    phase = STR_VLC_PAD;
  };

  bool fast_road_left = false;  // the item it left at is the general road's
  for (;;) {
    if (phase == STR_VLC_PAD) {
      while (out < d.out_end) {
        if (out >= d.call_limit) {
          result = 1;
          goto done;
        }
        *out++ = MDEC_END_OF_BLOCK;
      }
      phase = STR_VLC_DONE;
    }
    if (phase == STR_VLC_DONE) break;
    if (out >= stop) {
      if (out >= d.out_end) {
        phase = STR_VLC_DONE;  // the codes fill the frame: the rest of the stream is not needed
      } else {
        result = 1;
      }
      break;
    }
    refill();
    if (fast_road_on && !fast_road_left) {
      Road r = {window, count, in, out, block, phase, {d.predictor[0], d.predictor[1], d.predictor[2]}};
      // The last code before a stop is the general road's: after a coefficient it looks at the
      // next code before it stops (and reports one that no table holds).
      fast_road(r, in_end, stop - 1, q_bits, v3);
      fast_road_left = r.out != out || r.phase != phase;  // (if it moved at all: else straight on)
      window = r.window, count = r.count, in = r.in, out = r.out, block = r.block, phase = r.phase;
      for (int i = 0; i < 3; ++i) d.predictor[i] = r.predictor[i];
      if (fast_road_left) continue;
    }
    fast_road_left = false;
    // From here on each item (a DC code, a coefficient, an escape, an end code) ends with the
    // window refilled in full, as the fast road leaves it.

    if (phase == STR_VLC_DC) {
      u16 code;
      if (v3) {
        const DcEntry e = block < 2 ? dc_chroma[window >> 24] : dc_luma[window >> 25];
        if (e.length == 0 || e.length + e.size > count) {
          broken();  // not a DC code, or the input ended
          continue;
        }
        skip(e.length);
        s32 diff = 0;
        if (e.size) {
          const u32 v = window >> (32 - e.size);
          skip(e.size);
          diff = dc_difference(v, e.size);
        }
        // Cr, Cb, then the four luminance blocks; the predictors are kept as Y, Cb, Cr.
        s32& p = d.predictor[block == 0 ? 2 : block == 1 ? 1 : 0];
        p += diff;
        code = dc_code(q_bits, p);
      } else {
        if (count < 10) {
          broken();
          continue;
        }
        const u32 v = window >> 22;
        if (block != 0 && v == STR_V2_END_MARK) {
          phase = STR_VLC_PAD;
          continue;
        }
        skip(10);
        code = static_cast<u16>(q_bits | v);
      }
      *out++ = code;
      refill();
      phase = STR_VLC_AC;
      continue;
    }

    // AC codes until the end of the block, the longer ones (found by the second table) too.
    AcEntry e = ac_first[window >> (32 - AC_FIRST_BITS)];
    for (;;) {
      if (e.kind != AC_COEFFICIENT) {
        if (e.kind != AC_INVALID || (window >> 25) != 0) break;
        e = ac_second[(window >> (32 - AC_PEEK)) & ((1u << AC_SECOND_BITS) - 1)];
        if (e.kind != AC_COEFFICIENT) break;
      }
      if (e.length > count || out >= stop) break;
      *out++ = e.code;
      skip(e.length);
      refill();
      e = ac_first[window >> (32 - AC_FIRST_BITS)];
    }
    if (e.kind == AC_COEFFICIENT && e.length <= count) continue;  // out of room: decided above
    if (e.kind == AC_INVALID && (window >> 25) == 0) e = ac_second[(window >> (32 - AC_PEEK)) & ((1u << AC_SECOND_BITS) - 1)];
    if (e.kind == AC_INVALID || e.length > count) {
      broken();  // a code no table holds, or the input ended
      continue;
    }
    if (out >= stop) continue;
    if (e.kind == AC_COEFFICIENT) {
      *out++ = e.code;
      skip(e.length);
      refill();
      continue;
    }
    if (e.kind == AC_ESCAPE) {
      // Its 16 bits (6-bit run, 10-bit level) are the code as they stand.
      if (count < e.length + 16) {
        const u32 w = window;
        const int c = count;
        skip(e.length);
        refill();
        if (count < 16) {
          window = w, count = c;  // (the input ended inside it)
          broken();
          continue;
        }
        *out++ = static_cast<u16>(window >> 16);
        skip(16);
      } else {
        skip(e.length);
        *out++ = static_cast<u16>(window >> 16);
        skip(16);
      }
      refill();
      continue;
    }
    // End of block.
    *out++ = MDEC_END_OF_BLOCK;
    skip(e.length);
    refill();
    bool unit_done = true;  // a macroblock (version 3) or a block (version 2)
    if (v3) {
      block += 1;
      unit_done = block == 6;
      if (unit_done) {
        block = 0;
        if ((window >> 22) == STR_V3_END_MARK) {
          phase = STR_VLC_PAD;
          continue;
        }
      }
    } else {
      block = 1;
    }
    phase = STR_VLC_DC;
    if (unit_done && out >= d.call_limit && out < d.out_end) {
      result = 1;
      break;
    }
  }
done:
  d.window = window;
  d.count = count;
  d.in = in;
  d.out = out;
  d.block = block;
  d.phase = phase;
  return result;
}

// The end of the memory holding `address`, no further than `bytes` on.
u32 end_within(u32 address, u32 bytes) {
  u32 room = psx_room_from(address);
  return address + (bytes < room ? bytes : room);
}

// What is wrong with a saved state that no call of the decoder leaves, or null: the spans it
// reads and writes lie in PS1 memory, end after they start and hold whole halfwords, the window
// holds no bits beyond its count, and the block and phase are the decoder's own. A finished
// frame uses none of it.
const char* unresumable(const StrVlcSaved& s) {
  if (s.phase > STR_VLC_DONE) return "its phase";
  if (s.phase == STR_VLC_DONE) return nullptr;
  if (s.window_bits > 32 || (s.window_bits < 32 && (s.window << s.window_bits) != 0)) return "its window";
  if (s.input_end < s.input || ((s.input_end - s.input) & 1) || psx_room_from(s.input) < s.input_end - s.input)
    return "its input";
  if (s.output_end < s.output || ((s.output_end - s.output) & 1) ||
      psx_room_from(s.output) < s.output_end - s.output)
    return "its output";
  if (s.block >= (s.version == 3 ? 6u : 2u)) return "its block";
  return nullptr;
}

}  // namespace

void str_vlc_set_fast_road(bool on) { fast_road_on = on; }
void str_vlc_forget_reports() {
  reported_broken_streams.clear();
  reported_bad_states.clear();
}

u32 str_vlc_decode(u32 frame, u32 input_bytes, u32 output) {
  if (!tables_built) build_tables();
  Decoder d;
  StrVlcSaved& saved = StrVlcState;
  if (frame != 0) {
    const u32 in_end = end_within(frame, input_bytes);
    if (in_end - frame < 8 || psx_room_from(output) < 4) {
      saved.phase = STR_VLC_DONE;  // no header: nothing to decode, and nothing to go on with
      return 0;
    }
    const u32 word0 = *psx_ptr<const u32>(frame);
    const u32 word1 = *psx_ptr<const u32>(frame + 4);
    *psx_ptr<u32>(output) = word0;
    d.window = 0;
    d.count = 0;
    d.in = psx_ptr<const u16>(frame + 8);
    d.in_end = psx_ptr<const u16>(frame + 8 + ((in_end - frame - 8) & ~1u));
    d.out = psx_ptr<u16>(output + 4);
    d.out_end = d.out + (end_within(output + 4, (word0 & 0xffff) * 4) - (output + 4)) / 2;  // whole halfwords
    d.predictor[0] = d.predictor[1] = d.predictor[2] = 0;
    d.q = word1 & 63;
    d.version = word1 >> 16;
    d.block = 0;
    d.phase = STR_VLC_DC;
  } else {
    if (const char* fault = unresumable(saved)) {
      const u32 site = psx_addr(fault);
      if (!reported_bad_states.contains(site) && reported_bad_states.add(site))
        log_line("movie: a frame's decode cannot go on: %s in its saved state at %08x is not one the decoder leaves; "
                 "the frame ends there",
                 fault, StrVlcState_addr);
      saved.phase = STR_VLC_DONE;
      return 0;
    }
    d.load(saved);
  }
  const u32 limit = StrVlcOutputLimit;
  const u32 room = static_cast<u32>(d.out_end - d.out);
  d.call_limit = d.out + (limit < room ? limit : room);
  const u32 result = run(d);
  d.save(saved);
  return result;
}

void DecDCTvlcBuild3() {
  u16* scratch = psx_ptr<u16>(PSX_SCRATCHPAD);
  for (int i = 0; i < STR_VLC_PAIRS_EXPANDED; ++i) {
    const StrVlcPair p = StrVlcPairs[i];
    const u16 run = static_cast<u16>(p.run << 10);
    scratch[i * 2] = static_cast<u16>(run | p.level);
    scratch[i * 2 + 1] = static_cast<u16>(run | (-p.level & 0x3ff));
  }
}
PSX_C(0x80022498, "DecDCTvlcBuild3", DecDCTvlcBuild3);

u32 DecDCTvlc3(u32 frame, u32 output) {
  u32 bytes = 0;
  if (frame != 0) {
    // A frame of the St ring ends with its slot; any other ends with the memory holding it.
    bytes = stream_ring_frame_bytes(frame);
    if (bytes == 0) bytes = psx_room_from(frame);
  }
  return str_vlc_decode(frame, bytes, output);
}
PSX_C(0x800224e4, "DecDCTvlc3", DecDCTvlc3);
