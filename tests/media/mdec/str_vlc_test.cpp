// STR frame bit-stream decoding on hand-made bit streams and on frames of the test encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/engine/str/str_vlc.h"
#include "media/stream/stream_ring.h"
#include "runtime/bios/libc_replacements.h"
#include "tests/support/psx_test_memory.h"
#include "tools/str_encode/str_movie.h"

namespace {

constexpr u32 kFrame = 0x80100000, kOut = 0x80140000;

struct Bits {
  std::vector<u16> halfwords;
  u32 current = 0;
  int used = 0;
  Bits& put(const std::string& text) {
    for (char ch : text) {
      if (ch == ' ') continue;
      current = current << 1 | (ch == '1');
      if (++used == 16) {
        halfwords.push_back(static_cast<u16>(current));
        current = used = 0;
      }
    }
    return *this;
  }
  std::vector<u16> done() {
    std::vector<u16> h = halfwords;
    if (used) h.push_back(static_cast<u16>(current << (16 - used)));
    return h;
  }
};

// Places a frame of N MDEC words, quantiser q and version at kFrame.
void put_frame(u32 words, u32 q, u32 version, const std::vector<u16>& bits) {
  psx_test_clear(kFrame, 0x10000);
  psx_ref<u32>(kFrame) = words | 0x3800u << 16;
  psx_ref<u32>(kFrame + 4) = q | version << 16;
  std::memcpy(psx_ptr<u16>(kFrame + 8), bits.data(), bits.size() * 2);
}

std::vector<u16> output_codes(u32 words) {
  std::vector<u16> codes(words * 2);
  std::memcpy(codes.data(), psx_ptr<u16>(kOut + 4), codes.size() * 2);
  return codes;
}

u32 decode(u32 frame, u32 bytes = 0x10000) {
  StrVlcOutputLimit = 0x00FFFFFF;
  psx_test_clear(kOut, 0x20000);
  return str_vlc_decode(frame, bytes, kOut);
}

TEST(StrVlc, CoefficientCodes) {
  // Version 2: DC of 10 bits, one AC code, end of block, and the end mark 0x1ff.
  struct Case {
    const char* bits;
    u16 code;
  } cases[] = {
      {"110", 0x0001},
      {"111", 0x03ff},
      {"0110", 0x0401},
      {"0111", 0x07ff},
      {"000001 0000 0100 0000 0101", 0x0405},  // escape: 6-bit run 1, 10-bit level 5
      {"0000 0001 1101 0", 0x0008},             // run 0 level 8 (13 bits)
      {"0000 0000 0001 0000 1", 0x07ee},        // run 1 level -18 (17 bits)
      {"0000 0000 0011 000 0", 0x0020},         // run 0 level 32
      {"0000 0000 1101 1 1", 0x6800 | (-1 & 0x3ff)},  // run 26 level -1
  };
  for (const Case& c : cases) {
    put_frame(4, 5, 2, Bits().put("0000000011").put(c.bits).put("10").put("0111111111").done());
    EXPECT_EQ(decode(kFrame), 0u);
    EXPECT_EQ(psx_ref<u32>(kOut), 4u | 0x3800u << 16);
    EXPECT_EQ(output_codes(4), (std::vector<u16>{5 << 10 | 3, c.code, 0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00}))
        << c.bits;
  }
}

TEST(StrVlc, Version3DcPredictionAndEndMark) {
  // Two macroblocks at q 1. First: Cr size 0; Cb size 2 "11" (+3); Y0 size 1 "1" (+1); Y1
  // size 1 "0" (-1); Y2 size 0; Y3 size 3 "010" (2 - 7 = -5). Second: Cr size 1 "1" (+1), Cb
  // size 0, Y0 size 2 "00" (-3, from -5: -8), the rest size 0. Then ten ones end the frame.
  Bits b;
  b.put("00 10").put("10 11 10").put("00 1 10").put("00 0 10").put("100 10").put("101 010 10");
  b.put("01 1 10").put("00 10").put("01 00 10").put("100 10").put("100 10").put("100 10");
  b.put("1111111111");
  put_frame(12, 1, 3, b.done());
  EXPECT_EQ(decode(kFrame), 0u);
  const u16 e = 0xFE00;
  EXPECT_EQ(output_codes(12), (std::vector<u16>{0x0400, e, 0x0400 | 12, e, 0x0404, e, 0x0400, e, 0x0400, e,
                                                static_cast<u16>(0x0400 | (-20 & 0x3ff)), e, 0x0404, e, 0x040c, e,
                                                static_cast<u16>(0x0400 | (-32 & 0x3ff)), e,
                                                static_cast<u16>(0x0400 | (-32 & 0x3ff)), e,
                                                static_cast<u16>(0x0400 | (-32 & 0x3ff)), e,
                                                static_cast<u16>(0x0400 | (-32 & 0x3ff)), e}));
}

TEST(StrVlc, Version2EndsAtTheMarkAndPadsToTheFrameLength) {
  put_frame(6, 2, 2, Bits().put("0000000001").put("110").put("10").put("0111111111").put("0000000001 10").done());
  EXPECT_EQ(decode(kFrame), 0u);
  const std::vector<u16> out = output_codes(6);
  EXPECT_EQ(out[0], 2 << 10 | 1);
  EXPECT_EQ(out[1], 0x0001);
  for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0xFE00) << i;
  EXPECT_EQ(psx_ref<u32>(kOut + 4 + 6 * 4), 0u);  // nothing past N words
}

TEST(StrVlc, StopsAtTheEndOfItsInputAndOfItsOutput) {
  // A bit stream with no end: "110" (level 1) for ever, in the frame and in the memory after it.
  Bits endless;
  endless.put("0000000000");
  for (int i = 0; i < 6000; ++i) endless.put("110");
  put_frame(0xFFFF, 1, 2, endless.done());
  // Input: 16 bytes of bit stream after the 8-byte header hold 10 + 3 x 39 bits.
  EXPECT_EQ(decode(kFrame, 8 + 16), 0u);
  std::vector<u16> out = output_codes(60);
  EXPECT_EQ(out[0], 1 << 10);
  for (int i = 1; i <= 39; ++i) ASSERT_EQ(out[i], 0x0001) << i;
  EXPECT_EQ(out[40], 0xFE00);  // the input ended: the frame is padded to its length
  // Output: a header of 8 words takes 16 codes however much the stream holds.
  psx_ref<u32>(kFrame) = 8 | 0x3800u << 16;
  EXPECT_EQ(decode(kFrame), 0u);
  out = output_codes(8);
  for (int i = 1; i < 16; ++i) ASSERT_EQ(out[i], 0x0001) << i;
  EXPECT_EQ(psx_ref<u32>(kOut + 4 + 8 * 4), 0u);

  // A frame of the St ring ends with its slot (one sector: 2016 bytes), whatever its header says.
  constexpr u32 kRing = 0x801A0000;
  psx_test_clear(kRing, 16 * 2048);
  StSetRing(kRing, 16);
  u8 sector[2352] = {};
  sector[15] = 2;
  StrSectorHeader h = {STR_VIDEO_MAGIC, 0x8001, 0, 1, 1, {}};
  std::memcpy(sector + STR_HEADER_OFFSET, &h, sizeof h);
  psx_ref<u32>(kFrame) = 0xFFFF | 0x3800u << 16;
  std::memcpy(sector + STR_PAYLOAD_OFFSET, psx_ptr<u8>(kFrame), STR_PAYLOAD_BYTES);
  stream_ring_store_sector(sector);
  u32 data = 0, header = 0;
  ASSERT_EQ(StGetNext(psx_addr(&data), psx_addr(&header)), 0u);
  std::memcpy(psx_ptr<u8>(data + STR_PAYLOAD_BYTES), psx_ptr<u8>(kFrame + STR_PAYLOAD_BYTES), 2048);  // more stream after it
  StrVlcOutputLimit = 0x00FFFFFF;
  psx_test_clear(kOut, 0x20000);
  EXPECT_EQ(DecDCTvlc3(data, kOut), 0u);
  const int codes = ((STR_PAYLOAD_BYTES - 8) * 8 - 10) / 3;
  out = output_codes(codes / 2 + 4);
  EXPECT_EQ(out[codes], 0x0001);
  EXPECT_EQ(out[codes + 1], 0xFE00);
  StUnSetRing();
}

// A bit stream that breaks off inside a frame (its input ends inside a code, or it holds a code
// no table holds) ends the frame's blocks there, pads the frame to its length, reads nothing past
// its input and says so in the log, once for each place it breaks.
TEST(StrVlc, AStreamThatBreaksOffIsPaddedAndReported) {
  struct Case {
    const char* what;
    u32 version;
    const char* bits;  // whole halfwords: the input ends with them
    std::vector<u16> codes;  // before the padding
  } cases[] = {
      {"the input ends inside a DC value", 3, "00 10 11111110 1010", {0x0400, 0xFE00}},
      {"a code no table holds", 2, "0000000011 0000000000000000 1111111111111111 000000", {0x0403}},
      {"the input ends inside an escape", 2, "0000000011 110 000001 0000010000000", {0x0403, 0x0001}},
      {"the input ends where a DC value should follow", 2, "0000000011 10 0000", {0x0403, 0xFE00}},
  };
  constexpr u32 kWords = 4;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::vector<u16> bits = Bits().put(c.bits).done();
    const u32 frame = kFrame + 0x1000 * static_cast<u32>(i);
    psx_test_clear(frame, 0x1000);
    psx_ref<u32>(frame) = kWords | 0x3800u << 16;
    psx_ref<u32>(frame + 4) = 1 | c.version << 16;
    std::memcpy(psx_ptr<u16>(frame + 8), bits.data(), bits.size() * 2);
    std::memset(psx_ptr<u8>(frame + 8 + bits.size() * 2), 0xFF, 64);  // more stream past the input
    for (int pass = 0; pass < 2; ++pass) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(decode(frame, static_cast<u32>(8 + bits.size() * 2)), 0u);
      const std::string log = testing::internal::GetCapturedStderr();
      std::vector<u16> expected = c.codes;
      expected.resize(kWords * 2, 0xFE00);
      EXPECT_EQ(output_codes(kWords), expected);
      EXPECT_EQ(psx_ref<u32>(kOut + 4 + kWords * 4), 0u);  // nothing past N words
      if (pass == 0) {
        EXPECT_NE(log.find("movie: a frame's bit stream breaks off before"), std::string::npos) << log;
        EXPECT_NE(log.find(", " + std::to_string(kWords * 2 - c.codes.size()) + " codes short of the frame's end"),
                  std::string::npos)
            << log;
      } else {
        EXPECT_EQ(log, "") << "the same break is reported once";
      }
    }
  }
}

TEST(StrVlc, LimitStopsAndResumesToTheSameCodes) {
  for (int version : {2, 3}) {
    const std::vector<uint8_t> picture = str_test_picture(48, 32, 0);
    const std::vector<uint8_t> frame = str_encode_frame(picture.data(), 48, 32, version, 3);
    psx_test_clear(kFrame, 0x10000);
    std::memcpy(psx_ptr<u8>(kFrame), frame.data(), frame.size());
    const u32 words = frame[0] | frame[1] << 8;
    ASSERT_EQ(decode(kFrame, static_cast<u32>(frame.size())), 0u);
    const std::vector<u16> whole = output_codes(words);

    for (u32 limit : {37u, 200u}) {
      psx_test_clear(kOut, 0x20000);
      StrVlcOutputLimit = limit;
      u32 result = str_vlc_decode(kFrame, static_cast<u32>(frame.size()), kOut);
      int calls = 1;
      u32 before = kOut + 4;
      while (result == 1) {
        ASSERT_LE(StrVlcState.output - before, limit * 2) << "a call wrote past its limit";
        before = StrVlcState.output;
        result = DecDCTvlc3(0, 0);
        ASSERT_LT(++calls, 10000);
      }
      EXPECT_GT(calls, 2);
      EXPECT_EQ(output_codes(words), whole) << "version " << version << " limit " << limit;
    }
  }
}

// Frames of the test encoder with flipped bits, cut short, with random tails or random headers:
// a decode stopped by a small limit and resumed call after call writes the codes of one call
// with no limit, and leaves the same state of the frame.
TEST(StrVlc, DamagedStreamsResumedAtAnyLimitGiveTheWholeCallsCodes) {
  std::mt19937 rng(70);
  std::vector<std::vector<u8>> frames;
  for (int version : {2, 3})
    for (int q : {1, 2, 12, 40}) {
      const std::vector<uint8_t> picture = str_test_picture(64, 48, q);
      frames.push_back(str_encode_frame(picture.data(), 64, 48, version, q));
    }
  auto decode_at = [&](u32 bytes, u32 limit, u32 out) {
    psx_test_clear(out, 0x20000);
    StrVlcOutputLimit = limit;
    u32 result = str_vlc_decode(kFrame, bytes, out);
    for (int calls = 1; result == 1; ++calls) {
      if (calls > 100000) ADD_FAILURE() << "endless resumption";
      if (calls > 100000) break;
      result = DecDCTvlc3(0, 0);
    }
    StrVlcSaved state = StrVlcState;
    state.output -= out;
    state.output_end -= out;
    return std::pair{std::vector<u8>(psx_ptr<u8>(out), psx_ptr<u8>(out) + 0x20000), state};
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<u8> frame = frames[rng() % frames.size()];
    const size_t body = frame.size() - 8;
    switch (round % 4) {
      case 0: for (int k = 0; k < 1 + round % 7; ++k) frame[8 + rng() % body] ^= static_cast<u8>(1 << rng() % 8); break;
      case 1: frame.resize(8 + rng() % body); break;
      case 2: for (size_t i = 8 + rng() % body; i < frame.size(); ++i) frame[i] = static_cast<u8>(rng()); break;
      case 3: frame[0] = static_cast<u8>(rng()), frame[1] = static_cast<u8>(rng() % 8); break;
    }
    psx_test_clear(kFrame, 0x10000);
    std::memcpy(psx_ptr<u8>(kFrame), frame.data(), frame.size());
    const u32 bytes = static_cast<u32>(frame.size());
    testing::internal::CaptureStderr();
    const auto whole = decode_at(bytes, 0x00FFFFFF, kOut);
    const auto resumed = decode_at(bytes, 1 + rng() % 300, kOut + 0x20000);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(resumed.first, whole.first) << "round " << round;
    ASSERT_EQ(std::memcmp(&resumed.second, &whole.second, sizeof(StrVlcSaved)), 0) << "round " << round;
  }
}

// A decode goes on from the 13 words it left in PS1 memory; a state that no call leaves there (the
// game's memory written over) ends the frame with a line in the log, and the call reads and
// writes nothing. Without the check each of these reads or writes outside PS1 memory, or decodes
// on from bits and places that are not the frame's.
TEST(StrVlc, ASavedStateThatNoCallLeavesEndsTheFrame) {
  constexpr u32 kMemoryEnd = PSX_KSEG0 + PSX_RAM_SIZE;  // nothing mapped after it
  constexpr u32 kUnmapped = 0x7fff0000;
  ASSERT_EQ(psx_room_from(kMemoryEnd), 0u);
  ASSERT_EQ(psx_room_from(kUnmapped), 0u);
  const std::vector<uint8_t> picture = str_test_picture(64, 48, 3);
  const std::vector<uint8_t> frame = str_encode_frame(picture.data(), 64, 48, 3, 3);
  Bits codes;  // "110" for ever (a coefficient of level 1), to the memory's end
  for (int i = 0; i < 43; ++i) codes.put("110");
  const std::vector<u16> endless = codes.done();
  struct Case {
    const char* what;
    const char* fault;  // as the log names it
    void (*corrupt)(StrVlcSaved&);
  } cases[] = {
      {"input outside PS1 memory", "its input", [](StrVlcSaved& s) { s.input = kUnmapped, s.input_end = kUnmapped + 256; }},
      {"input running past the end of PS1 memory", "its input",
       [](StrVlcSaved& s) {
         s.input = kMemoryEnd - 16, s.input_end = kMemoryEnd + 256;  // (codes there up to the end)
         s.window = 0, s.window_bits = 0;
       }},
      {"input of an odd count of bytes up to the end of PS1 memory", "its input",
       [](StrVlcSaved& s) { s.input = kMemoryEnd - 15, s.input_end = kMemoryEnd; }},
      {"input ending before its position", "its input", [](StrVlcSaved& s) { s.input_end = s.input - 2; }},
      {"output outside PS1 memory", "its output",
       [](StrVlcSaved& s) { s.output = kUnmapped, s.output_end = kUnmapped + 256; }},
      {"output running past the end of PS1 memory", "its output",
       [](StrVlcSaved& s) { s.output = kMemoryEnd - 256, s.output_end = kMemoryEnd + 256, s.phase = STR_VLC_PAD; }},
      {"output ending one byte past a halfword", "its output",
       [](StrVlcSaved& s) { s.output_end += 1, s.phase = STR_VLC_PAD; }},
      {"a window holding bits past its count", "its window",
       [](StrVlcSaved& s) { s.window = 0xffffffff, s.window_bits = 16; }},
      {"a window said to hold more than 32 bits", "its window", [](StrVlcSaved& s) { s.window_bits = 40; }},
      {"a version-3 block past the six of a macroblock", "its block", [](StrVlcSaved& s) { s.block = 6; }},
      {"a phase the decoder does not have", "its phase", [](StrVlcSaved& s) { s.phase = STR_VLC_DONE + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    psx_test_clear(kMemoryEnd - 0x1000, 0x1000);
    std::memcpy(psx_ptr<u8>(kMemoryEnd - 16), endless.data(), 16);
    psx_test_clear(kFrame, 0x10000);
    std::memcpy(psx_ptr<u8>(kFrame), frame.data(), frame.size());
    psx_test_clear(kOut, 0x20000);
    StrVlcOutputLimit = 37;
    ASSERT_EQ(str_vlc_decode(kFrame, static_cast<u32>(frame.size()), kOut), 1u);
    ASSERT_EQ(StrVlcState.phase, STR_VLC_AC);
    c.corrupt(StrVlcState);
    const std::vector<u8> output(psx_ptr<u8>(kOut), psx_ptr<u8>(kOut + 0x20000));
    const std::vector<u8> memory_end(psx_ptr<u8>(kMemoryEnd - 0x1000), psx_ptr<u8>(kMemoryEnd));
    StrVlcOutputLimit = 0x00FFFFFF;
    str_vlc_forget_reports();
    testing::internal::CaptureStderr();
    EXPECT_EQ(DecDCTvlc3(0, 0), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("movie: a frame's decode cannot go on: ") + c.fault + " in its saved state at 800a6354"),
              std::string::npos)
        << log;
    EXPECT_EQ(StrVlcState.phase, STR_VLC_DONE);
    EXPECT_TRUE(std::vector<u8>(psx_ptr<u8>(kOut), psx_ptr<u8>(kOut + 0x20000)) == output) << "codes written";
    EXPECT_TRUE(std::vector<u8>(psx_ptr<u8>(kMemoryEnd - 0x1000), psx_ptr<u8>(kMemoryEnd)) == memory_end)
        << "memory written";
    testing::internal::CaptureStderr();
    EXPECT_EQ(DecDCTvlc3(0, 0), 0u);  // the frame has ended: nothing more to say
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  psx_test_clear(kMemoryEnd - 0x1000, 0x1000);
}

// The fast road that takes a frame's interior against the general road alone: frames of the test
// encoder of both versions at fine and coarse quantisers (many escapes and long codes at the
// fine ones), whole and damaged (flipped bits, cut short, random tails, random bit streams,
// random headers), read from random input sizes and stopped by random limits: every call gives
// the same result and leaves the same saved state, and the frame the same codes and log lines.
TEST(StrVlc, TheFastRoadGivesTheGeneralRoadsCodesResultsAndState) {
  std::vector<std::vector<u8>> frames;
  for (int version : {2, 3})
    for (int q : {1, 2, 3, 6, 12, 40, 63}) {
      const std::vector<uint8_t> small = str_test_picture(64, 48, q);
      frames.push_back(str_encode_frame(small.data(), 64, 48, version, q));
      const std::vector<uint8_t> large = str_test_picture(160, 112, q + 1);
      frames.push_back(str_encode_frame(large.data(), 160, 112, version, q));
    }
  struct Run {
    u32 codes = 0;  // a hash of them
    std::vector<u32> results;
    std::vector<StrVlcSaved> states;  // after each call, the addresses taken from the output's
    bool operator==(const Run& o) const {
      return codes == o.codes && results == o.results && states.size() == o.states.size() &&
             std::memcmp(states.data(), o.states.data(), states.size() * sizeof(StrVlcSaved)) == 0;
    }
  };
  // Round r's frame, damage, input size and limit, decoded on one road.
  auto decode_round = [&](int round, bool fast) {
    std::mt19937 rng(static_cast<u32>(round));
    std::vector<u8> frame = frames[rng() % frames.size()];
    const size_t body = frame.size() - 8;
    switch (round % 6) {
      case 0: break;
      case 1: for (int k = 0; k < 1 + round % 5; ++k) frame[8 + rng() % body] ^= static_cast<u8>(1 << rng() % 8); break;
      case 2: frame.resize(8 + rng() % body); break;
      case 3: for (size_t i = 8 + rng() % body; i < frame.size(); ++i) frame[i] = static_cast<u8>(rng()); break;
      case 4: for (size_t i = 8; i < frame.size(); ++i) frame[i] = static_cast<u8>(rng()); break;
      case 5: frame[0] = static_cast<u8>(rng()), frame[1] = static_cast<u8>(rng() % 16); break;
    }
    psx_test_clear(kFrame, 0x10000);
    std::memcpy(psx_ptr<u8>(kFrame), frame.data(), frame.size());
    const u32 words = frame[0] | frame[1] << 8;
    // The input as the frame's own size, less, or more (the memory after it is zeros).
    const u32 bytes = round % 3 == 0 ? static_cast<u32>(frame.size())
                                     : static_cast<u32>(8 + rng() % (frame.size() + 64));
    const u32 limit = round % 4 == 0 ? 0x00FFFFFF : 1 + rng() % (round % 4 == 1 ? 40 : 2000);
    str_vlc_set_fast_road(fast);
    str_vlc_forget_reports();
    psx_test_clear(kOut, words * 4 + 16);
    StrVlcOutputLimit = limit;
    Run run;
    u32 result = str_vlc_decode(kFrame, bytes, kOut);
    for (;;) {
      StrVlcSaved state = StrVlcState;
      state.output -= kOut;
      state.output_end -= kOut;
      run.results.push_back(result);
      run.states.push_back(state);
      if (result != 1 || run.results.size() > 100000) break;
      result = DecDCTvlc3(0, 0);
    }
    run.codes = 2166136261u;
    for (u32 i = 0; i < words * 4 + 16; ++i) run.codes = (run.codes ^ psx_ref<u8>(kOut + i)) * 16777619u;
    str_vlc_set_fast_road(true);
    return run;
  };
  // Every round on the general road, then on the fast one, each with its log.
  constexpr int kRounds = 3000;
  std::vector<Run> general;
  testing::internal::CaptureStderr();
  for (int round = 0; round < kRounds; ++round) general.push_back(decode_round(round, false));
  const std::string general_log = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  for (int round = 0; round < kRounds; ++round) {
    const Run fast = decode_round(round, true);
    if (!(fast == general[round])) {
      testing::internal::GetCapturedStderr();
      FAIL() << "round " << round;
    }
  }
  const std::string fast_log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fast_log, general_log);
  EXPECT_NE(general_log.find("movie: a frame's bit stream breaks off before"), std::string::npos);
}

TEST(StrVlc, BuildExpandsThePairsIntoTheScratchpad) {
  for (int i = 0; i < STR_VLC_PAIRS_EXPANDED; ++i) StrVlcPairs[i] = {static_cast<u8>(i % 32), static_cast<u8>(i + 1)};
  std::memset(psx_ptr<u8>(PSX_SCRATCHPAD), 0xAA, 512);
  DecDCTvlcBuild3();
  const u16* s = psx_ptr<u16>(PSX_SCRATCHPAD);
  for (int i = 0; i < STR_VLC_PAIRS_EXPANDED; ++i) {
    ASSERT_EQ(s[i * 2], (i % 32) << 10 | (i + 1)) << i;
    ASSERT_EQ(s[i * 2 + 1], (i % 32) << 10 | (-(i + 1) & 0x3ff)) << i;
  }
  for (u32 i = STR_VLC_SCRATCH_BYTES; i < 512; ++i) ASSERT_EQ(psx_ref<u8>(PSX_SCRATCHPAD + i), 0xAA) << i;
}

}  // namespace
