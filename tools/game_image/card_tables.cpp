// The card layer's data: the titles' Shift-JIS prefixes, the save icons and their palettes, the
// card file names, the default save names and the card status (not yet known).
#include <cstring>

#include "game/frontend/card/card.h"
#include "tools/game_image/game_image.h"

namespace {

// "ＺＥＰＴ　ＣＡＲＥＥＲ　ー　" and "ＺＥＰＴ　ＶＩＤＥＯ　ー　" in Shift-JIS.
constexpr u8 kCareerPrefix[28] = {0x82, 0x79, 0x82, 0x64, 0x82, 0x6f, 0x82, 0x73, 0x81, 0x40,
                                  0x82, 0x62, 0x82, 0x60, 0x82, 0x71, 0x82, 0x64, 0x82, 0x64,
                                  0x82, 0x71, 0x81, 0x40, 0x81, 0x5b, 0x81, 0x40};
constexpr u8 kReplayPrefix[26] = {0x82, 0x79, 0x82, 0x64, 0x82, 0x6f, 0x82, 0x73, 0x81, 0x40, 0x82, 0x75, 0x82,
                                  0x68, 0x82, 0x63, 0x82, 0x64, 0x82, 0x6e, 0x81, 0x40, 0x81, 0x5b, 0x81, 0x40};

// A plain icon: a frame of colour 1 around colour `fill`, and a 16-colour ramp of one hue.
void make_icon(u8* icon, u8* palette, u8 fill, int hue_shift) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; x += 2) {
      auto pixel = [&](int px) -> u8 { return (y == 0 || y == 15 || px == 0 || px == 15) ? 1 : fill; };
      icon[y * 8 + x / 2] = static_cast<u8>(pixel(x) | pixel(x + 1) << 4);
    }
  for (int i = 0; i < 16; ++i) {
    const u16 c = static_cast<u16>((i * 2) << hue_shift);
    palette[2 * i] = static_cast<u8>(c);
    palette[2 * i + 1] = static_cast<u8>(c >> 8);
  }
}

void seed_card() {
  std::memset(GCareerTitlePrefix, 0, sizeof GCareerTitlePrefix);
  std::memcpy(GCareerTitlePrefix, kCareerPrefix, sizeof kCareerPrefix);
  std::memset(GReplayTitlePrefix, 0, sizeof GReplayTitlePrefix);
  std::memcpy(GReplayTitlePrefix, kReplayPrefix, sizeof kReplayPrefix);
  make_icon(GCareerIcon, GCareerIconPalette, 9, 10);
  make_icon(GReplayIcon, GReplayIconPalette, 12, 5);
  std::memset(GCardFileName, 0, sizeof GCardFileName);
  std::strcpy(GCardFileName, "bu00:BAKVXM-04417ZEPTGxx");
  std::memset(GReplayFileName, 0, sizeof GReplayFileName);
  std::strcpy(GReplayFileName, "bu00:BAKVXM-04417ZEPTVxx");
  std::strcpy(GCareerDefaultName, "          ");
  std::strcpy(GReplayDefaultName, "          ");
  GCardStatus = 0;
}

}  // namespace

GAME_IMAGE_SEED("card", seed_card);
