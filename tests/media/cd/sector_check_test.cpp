// The check of raw sectors' error-detection codes, against a reference worked out here bit by
// bit from the CD-ROM standard's polynomial, against the CRC catalogue's check value, and on the
// sectors of an image that xorriso made (wrapped by tools/make_ps1_disc).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/cd/disc_image.h"
#include "media/cd/sector_check.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

// The EDC by long division: the data's bits, each byte's least significant bit first, are the
// coefficients of M(x), highest degree first; the code is the remainder of M(x) x^32 divided by
// P(x) = (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), its coefficient of x^31 in bit 0.
u32 reference_edc(const u8* data, std::size_t size) {
  const u64 a = 1ull << 16 | 1ull << 15 | 1ull << 2 | 1, b = 1ull << 16 | 1ull << 2 | 1ull << 1 | 1;
  u64 p = 0;  // the product over GF(2)
  for (int i = 0; i <= 16; ++i)
    if (b >> i & 1) p ^= a << i;
  u64 remainder = 0;
  for (std::size_t i = 0; i < size; ++i)
    for (int bit = 0; bit < 8; ++bit) {
      remainder = remainder << 1 | (data[i] >> bit & 1);
      if (remainder >> 32 & 1) remainder ^= p;
    }
  for (int k = 0; k < 32; ++k) {  // times x^32
    remainder <<= 1;
    if (remainder >> 32 & 1) remainder ^= p;
  }
  u32 code = 0;
  for (int k = 0; k < 32; ++k)
    if (remainder >> (31 - k) & 1) code |= 1u << k;
  return code;
}

void put_le32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// A sector of the given mode and submode, its data a counting pattern, its EDC the reference's
// (or 0).
std::vector<u8> sector_of(u8 mode, u8 submode, bool with_edc = true) {
  std::vector<u8> s(CD_SECTOR_SIZE, 0);
  std::memset(&s[1], 0xFF, 10);
  s[12] = 0x00, s[13] = 0x02, s[14] = 0x16, s[15] = mode;
  for (u32 i = 16; i < CD_SECTOR_SIZE; ++i) s[i] = static_cast<u8>(i * 13 + 5);
  if (mode == 2) s[16] = s[20] = 1, s[17] = s[21] = 0, s[18] = s[22] = submode, s[19] = s[23] = 0;
  const u32 at = mode == 1 ? 2064 : (submode & 0x20) ? 2348 : 2072;
  const u32 from = mode == 1 ? 0 : 16;
  put_le32(&s[at], with_edc ? reference_edc(&s[from], at - from) : 0);
  return s;
}

TEST(SectorCheck, TheCodeIsTheStandardsCrc) {
  // The CRC catalogue's check value of CRC-32/CD-ROM-EDC.
  const char* check = "123456789";
  EXPECT_EQ(cd_edc(reinterpret_cast<const u8*>(check), 9), 0x6EC2EDC4u);
  EXPECT_EQ(reference_edc(reinterpret_cast<const u8*>(check), 9), 0x6EC2EDC4u);
  std::vector<u8> data(2332);
  for (std::size_t n : {0u, 1u, 2u, 7u, 2056u, 2332u}) {
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<u8>(i * 31 + n);
    EXPECT_EQ(cd_edc(data.data(), static_cast<u32>(n)), reference_edc(data.data(), n)) << n << " bytes";
  }
}

TEST(SectorCheck, DamageIsFoundWhereTheCodeCoversIt) {
  struct Case {
    const char* what;
    u8 mode, submode;
    bool with_edc;
    int flip;  // the byte flipped, -1 for none
    SectorDamage expected;
  };
  const Case cases[] = {
      {"Form 1, intact", 2, 0x08, true, -1, SectorDamage::None},
      {"Form 1, a data byte", 2, 0x08, true, 1000, SectorDamage::EdcMismatch},
      {"Form 1, the last data byte", 2, 0x08, true, 2071, SectorDamage::EdcMismatch},
      {"Form 1, the subheader's second copy", 2, 0x08, true, 21, SectorDamage::EdcMismatch},
      {"Form 1, its code", 2, 0x08, true, 2074, SectorDamage::EdcMismatch},
      {"Form 1, no code", 2, 0x08, false, -1, SectorDamage::EdcMismatch},
      {"Form 1, the address (not covered in Mode 2)", 2, 0x08, true, 13, SectorDamage::None},
      {"Form 1, past the code (the ECC)", 2, 0x08, true, 2200, SectorDamage::None},
      {"Form 2, intact", 2, 0x64, true, -1, SectorDamage::None},
      {"Form 2, a data byte", 2, 0x64, true, 2300, SectorDamage::EdcMismatch},
      {"Form 2, the last data byte", 2, 0x64, true, 2347, SectorDamage::EdcMismatch},
      {"Form 2 without a code", 2, 0x64, false, -1, SectorDamage::None},
      {"Form 2 without a code, a data byte", 2, 0x64, false, 2300, SectorDamage::None},
      {"Mode 1, intact", 1, 0, true, -1, SectorDamage::None},
      {"Mode 1, the address (covered)", 1, 0, true, 13, SectorDamage::EdcMismatch},
      {"Mode 1, a data byte", 1, 0, true, 2063, SectorDamage::EdcMismatch},
      {"Mode 0", 0, 0, true, -1, SectorDamage::NotData},
  };
  for (const Case& c : cases) {
    std::vector<u8> s = sector_of(c.mode, c.submode, c.with_edc);
    if (c.flip >= 0) s[c.flip] ^= 0x10;
    EXPECT_EQ(cd_sector_damage(s.data()), c.expected) << c.what;
  }
  const std::vector<u8> zeros(CD_SECTOR_SIZE, 0);
  EXPECT_EQ(cd_sector_damage(zeros.data()), SectorDamage::NotData) << "an empty sector of a bad dump";
}

TEST(SectorCheck, EverySectorOfAMasteredImageIsIntact) {
  const std::string dir = test_temp_dir("sector_check");
  std::string data(20000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 2048);
  // A movie of raw sectors too: its video (Form 1) gets its code when the image is made, its
  // audio (Form 2) carries none.
  const std::string movie = dir + "/movie.str";
  const ProgramRun encoded = run_program({tool_program("str_encode"), movie, "--width", "32", "--height", "32",
                                          "--frames", "3", "--audio-every", "3"});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.output;
  std::string log;
  const std::string image =
      make_test_disc(dir, {{"SYSTEM.CNF", test_system_cnf()}, {"DATA/FILE.BIN", data}, {"MOVIE.STR", read_file(movie)}}, &log);
  ASSERT_FALSE(image.empty()) << log;
  const std::string bytes = read_file(image);
  ASSERT_EQ(bytes.size() % CD_SECTOR_SIZE, 0u);
  int form1 = 0, form2 = 0;
  for (std::size_t at = 0; at < bytes.size(); at += CD_SECTOR_SIZE) {
    const u8* s = reinterpret_cast<const u8*>(bytes.data() + at);
    ASSERT_EQ(cd_sector_damage(s), SectorDamage::None) << "sector " << at / CD_SECTOR_SIZE;
    ((s[18] & 0x20) ? form2 : form1) += 1;
    const u32 edc_at = (s[18] & 0x20) ? 2348 : 2072;
    u32 stored = 0;
    std::memcpy(&stored, s + edc_at, 4);
    if (stored) {
      EXPECT_EQ(stored, reference_edc(s + 16, edc_at - 16)) << "sector " << at / CD_SECTOR_SIZE;
    }
  }
  EXPECT_GT(form1, 16);
  EXPECT_GT(form2, 0) << "the movie's audio sectors";
}

}  // namespace
