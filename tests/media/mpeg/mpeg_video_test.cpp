// MPEG-1 video decoding judged by ffmpeg: the same pictures in the same order, close to
// ffmpeg's own decode of films that ffmpeg encoded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "media/mpeg/mpeg_idct.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "runtime/core/simd_level.h"
#include "tests/media/mpeg/ffmpeg_tool.h"
#include "tests/support/run_program.h"

namespace {

// Holds copies, so the pictures outlive the decoder and the frames it hands out. The sizes are the
// decoder's own, in whole macroblocks, while the pictures are cropped to the film's size.
struct Decoded {
  std::vector<std::vector<u8>> pictures;  // cropped Y, Cb, Cr as ffmpeg writes yuv420p
  std::vector<double> times;
  u32 mb_width = 0, mb_height = 0, luma_width = 0;
};

// Steps through each plane by the plane's width but copies only the visible part: a film 328 wide
// has luma rows of 336 bytes, of which the last 8 are left out. Chroma sizes round up, so an odd
// width or height keeps its last half-covered column or row.
std::vector<u8> crop_yuv(const MpegFrame* f) {
  std::vector<u8> out;
  const u32 cw = (f->width + 1) / 2, ch = (f->height + 1) / 2;
  for (u32 y = 0; y < f->height; ++y) out.insert(out.end(), f->y.bytes + y * f->y.width, f->y.bytes + y * f->y.width + f->width);
  for (const MpegPlane* p : {&f->cb, &f->cr})
    for (u32 y = 0; y < ch; ++y) out.insert(out.end(), p->bytes + y * p->width, p->bytes + y * p->width + cw);
  return out;
}

// The buffer holds the whole stream from the start, so a null frame here means the end and not a
// wait for more data. The sizes have to be read before the decoder is destroyed.
Decoded decode_all(const std::vector<u8>& stream) {
  Decoded d;
  MpegVideoDecoder* dec = mpeg_video_create(mpeg_buffer_create_with_bytes(stream.data(), u32(stream.size())), true);
  while (MpegFrame* f = mpeg_video_decode(dec)) {
    d.pictures.push_back(crop_yuv(f));
    d.times.push_back(f->time);
    // Bounds the loop should a damaged stream keep yielding frames without end.
    if (d.pictures.size() > 10000) break;
  }
  d.mb_width = dec->mb_width;
  d.mb_height = dec->mb_height;
  d.luma_width = dec->luma_width;
  mpeg_video_destroy(dec);
  return d;
}

// Peak signal-to-noise ratio in dB over the first n bytes, all three planes taken together; a must
// hold at least n. A mean squared error of 6.5025 gives 10 * log10(65025 / 6.5025) = 40 dB. Equal
// pictures would divide by zero, so they count as 99, which is also where the callers' running
// minimum starts.
double psnr(const std::vector<u8>& a, const u8* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double e = double(a[i]) - double(b[i]);
    sum += e * e;
  }
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// The name becomes part of the GoogleTest name, so it must be unique and made of letters, digits
// and underscores only.
struct FilmCase {
  const char* name;
  TestFilmSpec spec;
};

// Writes 64 comma-separated entries from base to base + 22. As 7 and 23 share no factor, the
// values run through all 23 before repeating: matrix(12) begins 12,19,26,33,17. Such an uneven
// order makes an entry applied at the wrong coefficient show up in the pictures.
std::string matrix(int base) {
  std::string m;
  for (int i = 0; i < 64; ++i) m += (i ? "," : "") + std::to_string(base + (i * 7) % 23);
  return m;
}


// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FilmCase.
void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

class MpegAgainstFfmpeg : public testing::TestWithParam<FilmCase> {};

TEST_P(MpegAgainstFfmpeg, SamePicturesInTheSameOrderCloseToFfmpeg) {
  const FilmCase& c = GetParam();
  ASSERT_FALSE(ffmpeg_path().empty()) << "ffmpeg is needed";
  const std::string dir = test_temp_dir("film");
  const std::string film = dir + "/film.m1v", raw = dir + "/ref.yuv";
  ASSERT_TRUE(encode_test_film(c.spec, film));
  // With passthrough ffmpeg neither repeats nor drops pictures to even out the timing, so the raw
  // file holds one picture for each one decoded and index i means the same picture on both sides.
  ASSERT_TRUE(run_ffmpeg({"-i", film, "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw}));
  const std::string types = ffprobe_picture_types(film);
  const std::vector<u8> ref = read_bytes(raw);
  // For 320x240 this is 76800 luma bytes and 2 * 160 * 120 chroma bytes, 115200 in all. The raw
  // file has no headers, so this size alone locates picture i in it.
  const size_t picture_bytes = size_t(c.spec.width) * c.spec.height +
                               2 * size_t((c.spec.width + 1) / 2) * ((c.spec.height + 1) / 2);

  const Decoded ours = decode_all(read_bytes(film));
  ASSERT_EQ(ref.size() % picture_bytes, 0u);
  ASSERT_EQ(ours.pictures.size(), ref.size() / picture_bytes);
  ASSERT_EQ(types.size(), ours.pictures.size());
  EXPECT_EQ(ours.mb_width, u32(c.spec.width + 15) / 16);
  EXPECT_EQ(ours.mb_height, u32(c.spec.height + 15) / 16);

  double worst = 99, worst_i = 99;
  for (size_t i = 0; i < ours.pictures.size(); ++i) {
    ASSERT_EQ(ours.pictures[i].size(), picture_bytes);
    const double p = psnr(ours.pictures[i], ref.data() + i * picture_bytes, picture_bytes);
    worst = std::min(worst, p);
    if (types[i] == 'I') worst_i = std::min(worst_i, p);
    EXPECT_NEAR(ours.times[i], double(i) / 25.0, 1e-9);
  }
  EXPECT_GE(worst_i, 40.0) << "picture types " << types;
  EXPECT_GE(worst, 35.0) << "picture types " << types;
  std::printf("%s: %zu pictures (%s), worst I %.1f dB, worst %.1f dB\n", c.name, ours.pictures.size(),
              types.c_str(), worst_i, worst);
}

// Some sizes are not whole macroblocks, which exercises the cropping: 328 wide is coded as 336,
// and 200x150 as 208x160. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Films, MpegAgainstFfmpeg,
    testing::Values(
        FilmCase{"ipb_320x240", {320, 240, 30, 12, 2, 4, "testsrc2", "", ""}},
        FilmCase{"ip_328x240", {328, 240, 20, 6, 0, 5, "testsrc2", "", ""}},
        FilmCase{"fine_quant_escapes_176x120", {176, 120, 14, 7, 2, 1, "testsrc2", "", ""}},
        FilmCase{"coarse_200x150", {200, 150, 16, 8, 1, 20, "testsrc2", "", ""}},
        FilmCase{"fast_motion_640x480", {640, 480, 18, 9, 2, 4, "testsrc2", "scroll=h=0.03:v=0.02", ""}},
        FilmCase{"static_bars_320x240", {320, 240, 20, 10, 2, 4, "smptebars", "", ""}},
        FilmCase{"custom_matrices_352x240",
                 {352, 240, 16, 8, 2, 3, "testsrc2", "",
                  "-intra_matrix " + matrix(12) + " -inter_matrix " + matrix(14)}}),
    [](const testing::TestParamInfo<FilmCase>& info) { return std::string(info.param.name); });

// Offsets of the picture start codes of an elementary stream.
std::vector<size_t> picture_starts(const std::vector<u8>& s) {
  std::vector<size_t> at;
  // Adding 3 to i, and not taking 3 from the size, keeps streams shorter than 3 bytes from
  // wrapping the unsigned bound.
  for (size_t i = 0; i + 3 < s.size(); ++i)
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0) at.push_back(i);
  return at;
}

// EXPECT is used because ASSERT can only return from a void function; after a failed encoding the
// test is marked as failed but runs on with whatever could be read.
std::vector<u8> ffmpeg_film(const TestFilmSpec& spec) {
  const std::string path = test_temp_dir("film") + "/film.m1v";
  EXPECT_TRUE(encode_test_film(spec, path));
  return read_bytes(path);
}

TEST(MpegOrder, StreamCutAfterBPicturesStillShowsItsLastReference) {
  // Coded I P B B | P ...: cut before the second P, display order I B B P, as ffmpeg shows it.
  std::vector<u8> s = ffmpeg_film({160, 112, 7, 12, 2, 5, "testsrc2", "", ""});
  const std::vector<size_t> starts = picture_starts(s);
  ASSERT_GE(starts.size(), 5u);
  const Decoded whole = decode_all(s);
  // starts[4] is where the second P begins, so the bytes before it are the four whole pictures I P
  // B B. The first P is shown after both B pictures and no later reference pushes it out, so the
  // end of the data must release it.
  s.resize(starts[4]);
  const Decoded cut = decode_all(s);
  const std::string dir = test_temp_dir("cut");
  ASSERT_TRUE(write_file(dir + "/cut.m1v", std::string(s.begin(), s.end())));
  EXPECT_EQ(ffprobe_picture_types(dir + "/cut.m1v"), "IBBP");
  ASSERT_EQ(cut.pictures.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cut.pictures[i], whole.pictures[i]);
    EXPECT_DOUBLE_EQ(cut.times[i], i / 25.0);
  }
}

struct Feeder {
  const std::vector<u8>* stream;
  size_t fed = 0, chunk = 0;
  int calls = 0;
};

// Load callback: appends at most one chunk and, with the last byte, marks the end of the stream.
// total_size must be set after the append, since appending resets it to 0. It is taken from
// length, not from fed, because a ring has already dropped bytes that were read. Calls after the
// end append nothing and set the mark again.
void feed_chunk(MpegBitBuffer* b, void* user) {
  Feeder* f = static_cast<Feeder*>(user);
  ++f->calls;
  const size_t n = std::min(f->chunk, f->stream->size() - f->fed);
  if (n) mpeg_buffer_append(b, f->stream->data() + f->fed, u32(n));
  f->fed += n;
  if (f->fed == f->stream->size()) b->total_size = b->length;
}

TEST(MpegOrder, RingBufferFedInPiecesGivesTheSamePicturesWithOneOfDelay) {
  // I and P only: each picture comes out once the next one has begun; the last at the end.
  const std::vector<u8> s = ffmpeg_film({160, 112, 9, 4, 0, 6, "testsrc2", "", ""});
  const Decoded whole = decode_all(s);
  ASSERT_EQ(whole.pictures.size(), 9u);
  for (size_t chunk : {size_t(200), size_t(2048), size_t(65536)}) {
    Feeder feeder{&s, 0, chunk};
    MpegBitBuffer* b = mpeg_buffer_create(1024, true);
    mpeg_buffer_set_load_callback(b, feed_chunk, &feeder);
    MpegVideoDecoder* d = mpeg_video_create(b, true);
    ASSERT_TRUE(mpeg_video_has_header(d));
    std::vector<std::vector<u8>> got;
    int idle = 0;
    while (got.size() < 20 && idle < 100000) {
      MpegFrame* f = mpeg_video_decode(d);
      // A null frame means either that more data is needed or that the stream is over, and only
      // has_ended tells the two apart. The idle limit turns a decoder that makes no progress into
      // a failed comparison, not a hang.
      if (!f) {
        if (b->has_ended) break;
        ++idle;
        continue;
      }
      EXPECT_DOUBLE_EQ(f->time, got.size() / 25.0);
      got.push_back(crop_yuv(f));
    }
    EXPECT_EQ(got, whole.pictures) << "chunk " << chunk;
    EXPECT_LE(b->length, 65536u + 2048u + chunk) << "ring mode keeps only what is unread";
    mpeg_video_destroy(d);
  }
}

TEST(MpegOrder, WithoutTheNextPictureStartCodeNothingIsDecodedYet) {
  const std::vector<u8> s = ffmpeg_film({160, 112, 3, 12, 0, 6, "testsrc2", "", ""});
  const std::vector<size_t> starts = picture_starts(s);
  ASSERT_EQ(starts.size(), 3u);
  MpegBitBuffer* b = mpeg_buffer_create(256, true);
  MpegVideoDecoder* d = mpeg_video_create(b, true);
  mpeg_buffer_append(b, s.data(), u32(starts[2] - 10));  // second picture incomplete
  EXPECT_EQ(mpeg_video_decode(d), nullptr);  // the first reference is held back
  // The second piece starts at the very byte where the first one stopped, 10 before the third
  // picture, so the two together are the stream exactly once.
  mpeg_buffer_append(b, s.data() + starts[2] - 10, u32(s.size() - starts[2] + 10));
  MpegFrame* first = mpeg_video_decode(d);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->time, 0.0);
  EXPECT_EQ(mpeg_video_decode(d), nullptr) << "the third picture has no successor yet";
  // Marks the end where the data now stops, so the third picture no longer needs a start code
  // after it. Decoding it releases the second picture, the next call releases the third itself,
  // and then nothing is left.
  b->total_size = b->length;
  ASSERT_NE(mpeg_video_decode(d), nullptr);
  ASSERT_NE(mpeg_video_decode(d), nullptr);
  EXPECT_EQ(mpeg_video_decode(d), nullptr);
  mpeg_video_destroy(d);
}

TEST(MpegOrder, PlaneSizesAreWholeMacroblocks) {
  const Decoded d = decode_all(ffmpeg_film({328, 240, 2, 12, 0, 8, "testsrc2", "", ""}));
  EXPECT_EQ(d.mb_width, 21u);
  EXPECT_EQ(d.mb_height, 15u);
  EXPECT_EQ(d.luma_width, 336u);
}

// A hand-made stream: sequence header, one I picture of one macroblock whose blocks hold only
// a DC coefficient.
struct BitWriter {
  std::vector<u8> bytes;
  int bits = 0;
  // Writes the low n bits of value, highest first, for n up to 32; put(0b101, 3) on an empty
  // writer gives the byte 0xA0. New bytes start as zero, so only the one bits have to be set.
  void put(u32 value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= u8(0x80 >> (bits % 8));
      ++bits;
    }
  }
  // Start codes begin on a byte boundary, so the current byte is first filled with zero bits:
  // after 3 bits, 5 are added, and on a boundary none.
  void start_code(u8 code) {
    while (bits % 8) put(0, 1);
    put(0x000001, 24);
    put(code, 8);
  }
};

std::vector<u8> tiny_stream(u32 width, u32 height, u32 rate_code) {
  BitWriter w;
  w.start_code(0xB3);
  w.put(width, 12);
  w.put(height, 12);
  w.put(1, 4);
  w.put(rate_code, 4);
  w.put(0x3FFFF, 18);
  w.put(1, 1);
  w.put(10, 10);
  w.put(0, 1);
  w.put(0, 1);  // default intra matrix
  w.put(0, 1);  // default non-intra matrix
  w.start_code(0x00);
  // The picture header fields are 10 + 3 + 16 = 29 bits. The three zero bits that start_code adds
  // to fill the byte also supply the flag that says no extra information follows.
  w.put(0, 10);
  w.put(1, 3);  // I picture
  w.put(0xFFFF, 16);
  w.start_code(0x01);
  w.put(8, 5);  // quantiser scale
  w.put(0, 1);
  w.put(1, 1);  // address increment 1
  w.put(1, 1);  // type: intra
  // Four luminance blocks come first, then Cb and Cr. The two kinds use different code tables, so
  // the same DC size 0 is written 100 for luminance and 00 for chrominance.
  for (int block = 0; block < 6; ++block) {
    if (block < 4) w.put(0b100, 3);  // luminance DC size 0: the predictor 128 stays
    else w.put(0b00, 2);             // chrominance DC size 0
    w.put(0b10, 2);                  // end of block
  }
  w.start_code(0xB7);  // sequence end; the padding lets the header be read at once
  w.put(0, 32);
  w.bytes.resize(w.bytes.size() + 160, 0);
  return w.bytes;
}

TEST(MpegPicture, DcOnlyIntraBlocksFillTheirPixels) {
  const std::vector<u8> s = tiny_stream(16, 16, 3);
  MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(s.data(), u32(s.size())), true);
  MpegFrame* f = mpeg_video_decode(d);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(f->y.bytes[i], 128) << i;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(f->cb.bytes[i], 128) << i;
  EXPECT_EQ(d->picture_rate, 25.0);
  mpeg_video_destroy(d);
}

TEST(MpegPicture, BadSequenceHeadersAreHandled) {
  // Too large: refused, no pictures. Unknown rate code: finite times.
  const std::vector<u8> big = tiny_stream(4000, 16, 3);
  MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(big.data(), u32(big.size())), true);
  EXPECT_FALSE(mpeg_video_has_header(d));
  EXPECT_EQ(mpeg_video_decode(d), nullptr);
  mpeg_video_destroy(d);
  const std::vector<u8> odd_rate = tiny_stream(16, 16, 12);
  d = mpeg_video_create(mpeg_buffer_create_with_bytes(odd_rate.data(), u32(odd_rate.size())), true);
  ASSERT_NE(mpeg_video_decode(d), nullptr);
  EXPECT_GT(d->picture_rate, 0.0);
  EXPECT_TRUE(std::isfinite(d->time));
  mpeg_video_destroy(d);
}

TEST(MpegPicture, DamagedAndCutStreamsDecodeWithoutFault) {
  const std::vector<u8> s = ffmpeg_film({320, 240, 12, 6, 2, 3, "testsrc2", "scroll=h=0.02", ""});
  const size_t good = decode_all(s).pictures.size();
  u32 seed = 12345;
  for (int round = 0; round < 12; ++round) {
    std::vector<u8> bad = s;
    for (int k = 0; k < 40; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The first 64 bytes are spared so that the sequence header at the start survives and the
      // decoder gets as far as the damaged pictures. The fixed seed makes each round repeatable.
      bad[64 + (seed >> 8) % (bad.size() - 64)] ^= u8(seed >> 3);
    }
    // Rounds 2, 5, 8 and 11 are also cut short, to 3, 6, 9 and 12 thirteenths of their length.
    if (round % 3 == 2) bad.resize(bad.size() * (round + 1) / 13);
    const Decoded d = decode_all(bad);
    // Damage can forge picture start codes, so a few more pictures than in the intact film are
    // allowed. Their content is not compared; what counts is that decoding comes to an end.
    EXPECT_LE(d.pictures.size(), good + 12);
  }
}

// The integer butterfly in its plain form, for checking the decoder's faster one.
void reference_idct(int* b) {
  // One 8-point pass in place over values step apart; the input is copied to v first because the
  // outputs overwrite it. Products carry 8 fractional bits, and adding 128 before the shift rounds
  // them to the nearest.
  auto pass = [](int* x, int step, bool final) {
    int v[8];
    for (int i = 0; i < 8; ++i) v[i] = x[i * step];
    const int b1 = v[4], b3 = v[2] + v[6], b4 = v[5] - v[3], t1 = v[1] + v[7], t2 = v[3] + v[5];
    const int b6 = v[1] - v[7], b7 = t1 + t2;
    const int p = ((b6 * 473 - b4 * 196 + 128) >> 8) - b7, q = p - (((t1 - t2) * 362 + 128) >> 8);
    const int s1 = v[0] - b1, s2 = (((v[2] - v[6]) * 362 + 128) >> 8) - b3, s3 = v[0] + b1;
    const int y3 = s1 + s2, y4 = s3 + b3, y5 = s1 - s2, y6 = s3 - b3;
    const int y7 = -q - ((b4 * 473 + b6 * 196 + 128) >> 8);
    const int out[8] = {b7 + y4, p + y3, y5 - q, y6 - y7, y6 + y7, q + y5, y3 - p, y4 - b7};
    for (int i = 0; i < 8; ++i) x[i * step] = final ? (out[i] + 128) >> 8 : out[i];
  };
  // Columns come first and keep their full scale; rows follow and take off the factor of 256. Both
  // passes round inside, so their order is part of the exact result.
  for (int i = 0; i < 8; ++i) pass(b + i, 8, false);
  for (int i = 0; i < 8; ++i) pass(b + i * 8, 1, true);
}

// Every vector path this machine has (SSE2, and AVX2 where the processor offers it), each test
// of the transform, the dequantisation and the colour conversion run through each.
template <class Check>
void on_every_simd_level(Check check) {
  for (const SimdLevel level : simd_levels_of_machine()) {
    // The level is shared by the whole process, so it is checked to have taken effect; otherwise
    // one path could be run twice and pass for two. A failed ASSERT inside check leaves only
    // check, and the next level still runs.
    ASSERT_EQ(simd_level_set(level), level);
    SCOPED_TRACE(simd_level_name(level));
    check();
  }
  // Later tests run at whatever level is left here, so the machine's own is put back.
  simd_level_set(simd_level_of_machine());
}

TEST(MpegIdct, MatchesThePlainButterflyOnSparseAndDenseBlocks) {
  EXPECT_EQ((std::vector<int>(mpeg_premultiplier_table, mpeg_premultiplier_table + 8)),
            (std::vector<int>{32, 44, 42, 38, 32, 25, 17, 9}));
  on_every_simd_level([] {
    u32 seed = 99;
    for (int trial = 0; trial < 2000; ++trial) {
      int a[64] = {}, b[64];
      const int filled = 1 + trial % 40;
      for (int k = 0; k < filled; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Every third trial spreads over the whole block; the others stay within the first 8 to 31
        // positions, leaving the later rows empty. A position may be drawn twice, and the last
        // value then holds.
        const int p = trial % 3 == 0 ? (seed >> 8) % 64 : (seed >> 8) % (8 + trial % 24);
        a[p] = (int((seed >> 12) % 4095) - 2047) * mpeg_premultiplier_table[p];
      }
      if (trial % 100 == 99)  // every coefficient at the ends of its range: the sums wrap
        for (int p = 0; p < 64; ++p) {
          seed = seed * 1103515245u + 12345u;
          a[p] = ((seed >> 16) & 1 ? 2047 : -2048) * mpeg_premultiplier_table[p];
        }
      std::memcpy(b, a, sizeof a);
      s16 out[64], expected[64];
      mpeg_idct(a, out);
      reference_idct(b);
      // The plain form works in int, while the decoder's output is 16 bits wide and saturates:
      // 40000 must come out as 32767. The comparison after it is exact, with no tolerance.
      for (int p = 0; p < 64; ++p) expected[p] = s16(b[p] < -32768 ? -32768 : b[p] > 32767 ? 32767 : b[p]);
      ASSERT_EQ(0, std::memcmp(out, expected, sizeof out)) << "trial " << trial;
    }
  });
}

TEST(MpegDequantise, EveryLevelAndQuantiserFollowTheRule) {
  // Every level a block can code (-256..255, 0 = none) at every position, with every
  // quantiser scale x matrix product (up to 31 x 255), intra and not.
  const auto expected = [](int level, int q, bool intra, int position) {
    if (level == 0) return 0;
    // Level 2 with q 40, not intra: 5 * 40 = 200, >> 4 gives 12, which is even and moves toward
    // zero to 11. Level -2 gives -200 >> 4 = -13, as the shift rounds down, and stays. A result of
    // 0 counts as even and becomes 1, so a coded level never vanishes.
    int v = ((2 * level + (intra ? 0 : level < 0 ? -1 : 1)) * q) >> 4;
    if ((v & 1) == 0) v += v > 0 ? -1 : 1;
    v = v < -2048 ? -2048 : v > 2047 ? 2047 : v;
    return v * mpeg_premultiplier_table[position];
  };
  on_every_simd_level([&] {
    s16 levels[64], quantiser[64];
    int out[64];
    for (int intra = 0; intra < 2; ++intra)
      for (int q = 0; q <= 31 * 255; ++q) {
        for (int i = 0; i < 64; ++i) quantiser[i] = s16(q);
        for (int first = -256; first < 256; first += 64) {
          // As 37 is odd, i * 37 + q modulo 64 puts each of the 64 levels of this group at one
          // position. Raising q by one shifts them all, so over 64 successive q every position
          // meets every level.
          for (int i = 0; i < 64; ++i) levels[i] = s16(first + (i * 37 + q) % 64);
          s16 kept[64];
          // mpeg_dequantise clears the levels it has used, so the expected values need this copy.
          std::memcpy(kept, levels, sizeof kept);
          mpeg_dequantise(levels, quantiser, intra, out);
          for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(expected(kept[i], q, intra, i), out[i])
                << "level " << kept[i] << " q " << q << " intra " << intra;
            ASSERT_EQ(0, levels[i]);
          }
        }
      }
  });
}

TEST(MpegBlockPixels, SameAsDequantiseThenTransformThenStoreOrSum) {
  // Random blocks, sparse and dense, with levels up to their limits and every quantiser scale,
  // intra (stored, with the DC beside) and not (added to a prediction), each pixel of the
  // fused path exactly the separate steps' on every vector path.
  on_every_simd_level([] {
    u32 seed = 2024;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    s16 quantiser[64];
    for (int trial = 0; trial < 3000; ++trial) {
      const bool intra = trial & 1;
      const int scale = 1 + trial % 31;
      for (int i = 0; i < 64; ++i) quantiser[i] = s16(scale * (8 + int(next() % 248)));
      s16 levels[64] = {}, kept[64];
      const int filled = trial % 5 == 4 ? 64 : 1 + int(next() % 24);
      for (int k = 0; k < filled; ++k) {
        const int p = trial % 5 == 4 ? k : int(next() % (trial % 3 ? 64 : 10));
        const int v = trial % 7 == 6 ? (next() & 1 ? 255 : -256) : int(next() % 41) - 20;
        // An intra block's DC does not travel with the levels but in the dc argument, so its slot
        // stays zero.
        if (!(intra && p == 0)) levels[p] = s16(v);
      }
      // The factor of 256 is what the last pass takes off again: a DC of 100 * 256 alone gives 100
      // in every pixel. The range goes well beyond 0..255, so clamping is exercised too.
      const int dc = (int(next() % 2048) - 1024) * 256;
      // The block sits in columns 8 to 15 of rows 24 wide. Comparing the whole array also shows a
      // store that spills into the 8 bytes on either side.
      u8 picture[8 * 24], expected[8 * 24];
      for (u8& v : picture) v = u8(next());
      std::memcpy(expected, picture, sizeof picture);
      std::memcpy(kept, levels, sizeof kept);

      int c[64];
      s16 pixels[64];
      mpeg_dequantise(kept, quantiser, intra, c);
      // This has to follow the dequantisation, which writes all 64 coefficients and would
      // overwrite the DC.
      if (intra) c[0] = dc;
      mpeg_idct(c, pixels);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          u8& at = expected[y * 24 + 8 + x];
          const int v = pixels[y * 8 + x] + (intra ? 0 : at);
          at = u8(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      mpeg_block_pixels(levels, quantiser, intra, dc, picture + 8, 24);
      ASSERT_EQ(0, std::memcmp(picture, expected, sizeof picture)) << "trial " << trial;
      for (int i = 0; i < 64; ++i) ASSERT_EQ(0, levels[i]);
    }
  });
}

TEST(MpegRgb, EveryPixelFollowsTheFixedPointRule) {
  // 53 columns: whole runs of 32 and 16, a tail of pairs, and an odd last column left alone.
  constexpr int W = 53, H = 4, YS = 64, CS = 32, DS = W * 3 + 5;
  on_every_simd_level([] {
    u8 y[YS * H], cb[CS * H / 2], cr[CS * H / 2];
    u32 seed = 7;
    for (int trial = 0; trial < 100; ++trial) {
      for (u8& v : y) v = u8((seed = seed * 1103515245u + 12345u) >> 16);
      for (u8& v : cb) v = u8((seed = seed * 1103515245u + 12345u) >> 16);
      for (u8& v : cr) v = u8((seed = seed * 1103515245u + 12345u) >> 16);
      MpegFrame f{};
      f.width = W;
      f.height = H;
      f.y = {YS, H, y};
      f.cb = {CS, H / 2, cb};
      f.cr = {CS, H / 2, cr};
      u8 rgb[DS * H];
      // The fill value marks bytes that were never written, which is how the untouched last column
      // is recognised.
      std::memset(rgb, 0xEE, sizeof rgb);
      mpeg_frame_to_rgb(&f, rgb, DS);
      auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
      for (int row = 0; row < H; ++row)
        for (int col = 0; col < W; ++col) {
          const u8* px = rgb + row * DS + col * 3;
          if (col == W - 1) {
            ASSERT_EQ(px[0], 0xEE);
            continue;
          }
          const int vcr = cr[(row / 2) * CS + col / 2] - 128, vcb = cb[(row / 2) * CS + col / 2] - 128;
          // Each term is shifted down by itself before the sum, so the rounding is part of the
          // rule. Luma 235 gives 219 * 76309 >> 16 = 254 and 236 gives 256, clamped to 255.
          const int yy = ((y[row * YS + col] - 16) * 76309) >> 16;
          ASSERT_EQ(px[0], clamp(yy + ((vcr * 104597) >> 16))) << row << "," << col;
          ASSERT_EQ(px[1], clamp(yy - ((vcb * 25674 + vcr * 53278) >> 16))) << row << "," << col;
          ASSERT_EQ(px[2], clamp(yy + ((vcb * 132201) >> 16))) << row << "," << col;
        }
    }
  });
}

TEST(MpegRgb, StudioRangeConversion) {
  struct Case {
    u8 y, cb, cr;
    u8 r, g, b;
  };
  const Case cases[] = {{16, 128, 128, 0, 0, 0},       {235, 128, 128, 254, 254, 254},
                        {236, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0},
                        {145, 54, 34, 0, 255, 0},      {41, 240, 110, 0, 0, 255}};
  for (const Case& c : cases) {
    u8 y[4] = {c.y, c.y, c.y, c.y}, cb = c.cb, cr = c.cr;
    MpegFrame f{};
    f.width = f.height = 2;
    f.y = {2, 2, y};
    f.cb = {1, 1, &cb};
    f.cr = {1, 1, &cr};
    u8 rgb[12];
    mpeg_frame_to_rgb(&f, rgb, 6);
    // Coloured cases may differ by 2 because each term rounds down: for 81, 90, 240 red is 75 +
    // 178 = 253, not 255. Grey has no chroma term, so its value is also checked exactly below.
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(rgb[i * 3 + 0], c.r, 2) << int(c.y);
      EXPECT_NEAR(rgb[i * 3 + 1], c.g, 2) << int(c.y);
      EXPECT_NEAR(rgb[i * 3 + 2], c.b, 2) << int(c.y);
    }
    if (c.cb == 128) {
      EXPECT_EQ(rgb[0], c.r);
    }
  }
}

}  // namespace
