// CD.HED parsing: name lengths, duplicates, the entry limit, damage and hostile names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/data/cd_hed.h"

namespace {

// Builds CD.HED images in memory and checks what cd_hed_parse makes of them. A record is a name,
// its zero byte, zeros up to a multiple of 4 and two little-endian words, so a 12-letter name
// takes 16 + 8 = 24 bytes. The tests append records, damage or end the buffer where a case needs
// it, then parse it and compare the entries.
struct Hed {
  std::vector<u8> bytes;
  void entry(const std::string& name, u32 offset, u32 size) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    while (bytes.size() % 4) bytes.push_back(0);
    for (u32 v : {offset, size})
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
  }
  bool parse(std::vector<WadEntry>* out) { return cd_hed_parse(bytes.data(), static_cast<u32>(bytes.size()), out); }
};

TEST(CdHed, EntriesTargetsAndLevels) {
  Hed h;
  h.entry("SKWARE_T.TRG", 0, 10);
  h.entry("SKWAREL2.PSX", 2048, 5);
  h.entry("skware.psx", 4096, 5);
  h.entry("SKATER.PSX", 6144, 5);
  h.entry("TITLE.BMP", 8192, 5);
  h.entry("title.bmp", 10240, 7);  // the same name: the first stays
  h.entry(std::string(31, 'N'), 12288, 1);
  h.bytes.push_back(0xFF);
  h.entry("AFTER.TXT", 0, 1);  // past the end marker
  std::vector<WadEntry> e;
  ASSERT_TRUE(h.parse(&e));
  // Eight records went in; the second title.bmp and the one behind 0xFF do not come out.
  ASSERT_EQ(e.size(), 6u);
  EXPECT_STREQ(e[0].target, "Scripts\\SKWARE_T.TRG");
  EXPECT_STREQ(e[1].target, "Levels\\SKWAREL2.PSX");
  EXPECT_STREQ(e[2].target, "Levels\\skware.psx");
  EXPECT_STREQ(e[3].target, "Models\\SKATER.PSX");
  EXPECT_STREQ(e[4].target, "Textures\\TITLE.BMP");
  EXPECT_EQ(e[4].size, 5u);
  EXPECT_EQ(e[5].name, std::string(31, 'N'));
  EXPECT_EQ(e[5].offset, 12288u);
}

TEST(CdHed, DamageIsRefused) {
  Hed long_name;
  long_name.entry(std::string(32, 'N'), 0, 1);
  Hed cut_pair;
  cut_pair.entry("A.TXT", 0, 1);
  // Leaves 7 of the 8 bytes that offset and size need.
  cut_pair.bytes.resize(cut_pair.bytes.size() - 1);
  Hed no_nul;
  no_nul.bytes.assign({'A', 'B', 'C'});
  std::vector<WadEntry> e;
  EXPECT_FALSE(long_name.parse(&e));
  EXPECT_FALSE(cut_pair.parse(&e));
  EXPECT_FALSE(no_nul.parse(&e));
  Hed empty;
  EXPECT_TRUE(empty.parse(&e));
  EXPECT_TRUE(e.empty());
}

TEST(CdHed, AtMost1024EntriesAndNoHostileNames) {
  Hed h;
  // Such names are skipped without failing the parse or using up the limit, so F0.TXT is still the
  // first entry. The \x01 literal is split because the letters of BAD would otherwise be read as
  // more hex digits.
  for (const char* bad : {"..\\EVIL.TXT", "A/B.TXT", "C:X.TXT", "\x01" "BAD.TXT", ""}) h.entry(bad, 0, 1);
  for (int i = 0; i < 1030; ++i) h.entry("F" + std::to_string(i) + ".TXT", 0, 1);
  std::vector<WadEntry> e;
  ASSERT_TRUE(h.parse(&e));
  ASSERT_EQ(e.size(), 1024u);
  EXPECT_STREQ(e[0].name, "F0.TXT");
  EXPECT_STREQ(e[1023].name, "F1023.TXT");
}

}  // namespace
