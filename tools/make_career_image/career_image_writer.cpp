/*
 * Fills in a new career block and wraps a career block in a complete card image. career_image_new
 * hands back the block by value, the caller changes what it needs, and career_image_build copies
 * it behind the title and the headers. The checksum covers the block's bytes in the image, so
 * changes to the career belong before the build.
 */
#include "tools/make_career_image/career_image_writer.h"

#include <cstring>

#include "game/frontend/card/card.h"
#include "game/play/replay/replay.h"
#include "tools/game_image/career_tables.h"
#include "tools/game_image/game_tables.h"

namespace {

constexpr s32 kLevelRows = 9;  // row 9 of the level table is empty

void put16(std::string& s, std::size_t at, u16 v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
}

// The card header's title: "ＺＥＰＴ　ＣＡＲＥＥＲ　ー　" and the name in full-width capitals
// (anything else a full-width space), at the career name's place.
void put_title(std::string& s, const std::string& name) {
  static const u8 prefix[28] = {0x82, 0x79, 0x82, 0x64, 0x82, 0x6f, 0x82, 0x73, 0x81, 0x40, 0x82, 0x62, 0x82, 0x60,
                                0x82, 0x71, 0x82, 0x64, 0x82, 0x64, 0x82, 0x71, 0x81, 0x40, 0x81, 0x5b, 0x81, 0x40};
  std::size_t at = offsetof(SCardHead, title);
  for (u8 b : prefix) s[at++] = static_cast<char>(b);
  at = CAREER_NAME_AT;
  // A name longer than CARD_NAME_CHARS is cut, and a shorter one leaves the rest of its place
  // zero.
  for (std::size_t i = 0; i < name.size() && i < CARD_NAME_CHARS; ++i) {
    const char c = name[i];
    const bool letter = c >= 'A' && c <= 'Z';
    s[at++] = static_cast<char>(letter ? 0x82 : 0x81);
    // 'A' (65) + 31 gives 0x60 and 'Z' (90) + 31 gives 0x79, the second bytes of the full-width
    // capitals.
    s[at++] = static_cast<char>(letter ? c + 31 : 0x40);
  }
}

}  // namespace

SCareerData career_image_new() {
  SCareerData c;
  std::memset(&c, 0, sizeof c);
  c.magic = CAREER_MAGIC;
  for (s32 row = 0; row < CAREER_LEVELS; ++row) {
    const s32 base = row < kLevelRows ? kSyntheticScoreGoals[row][0] : 0;
    for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
      SHighScoreEntry& e = c.high_scores[row][i];
      std::memcpy(e.initials, kSyntheticInitials[i], 3);
      e.skater = static_cast<u8>(i);
      e.score = static_cast<u32>(base + 35000 - 5000 * i);
    }
  }
  c.trucks[0] = c.trucks[1] = 1;
  c.sfx_level = 12;
  c.music_level = 6;
  c.auto_kick[0] = c.auto_kick[1] = 1;
  c.vibration[0] = c.vibration[1] = 1;
  for (s32 p = 0; p < 2; ++p)
    for (s32 b = 0; b < 4; ++b) c.buttons[p][b] = b;
  std::memcpy(c.default_initials, "AAA", 4);
  c.trick_tips = 1;
  c.score_display = 1;
  c.horse_length = 5;
  // Five letters and no terminator, matching horse_length.
  std::memcpy(c.horse_word, "HORSE", 5);
  return c;
}

std::string career_image_build(const SCareerData& career, const std::string& name, bool wrong_checksum) {
  std::string image(CAREER_IMAGE_BYTES, '\0');
  image[0] = 'S';
  image[1] = 'C';
  image[2] = 0x11;
  image[3] = 1;  // blocks
  put_title(image, name);
  std::memcpy(&image[IMAGE_DATA_AT], &career, sizeof career);
  const u16 sum = CalcChecksum(image.data() + IMAGE_DATA_AT, CAREER_DATA_BYTES);
  // Adding one wraps 0xFFFF to 0, so the wrong checksum differs from the right one for every sum.
  put16(image, CHECKSUM_AT, wrong_checksum ? u16(sum + 1) : sum);
  return image;
}
