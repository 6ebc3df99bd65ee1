// The synthetic disc's medals tell their metals apart: the competitions' result screens' models
// (the "SKMEDALS" region) and the selects' pictures ("medal1.bmp" to "medal6.bmp": small and
// large gold, silver and bronze) each show gold, silver or bronze, so that a player sees which
// medal was won, and the models' faces take their texels from their own texture only. They were
// all one colour: the models the level's sign texture (a blue gradient of 13 x 7 texels, under
// faces that span 32 x 32, so that they showed what lay beside it in video memory), the pictures
// one gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/make_pre/pre_writer.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using namespace psx_region;

struct Rgb {
  int r = 0, g = 0, b = 0;  // 0 to 255
};

// The metal a colour shows: gold a bright yellow (red and green high, blue low), silver a light
// grey, bronze a brown (red well over green, green over blue); "none" otherwise.
std::string metal_of(const Rgb& c) {
  const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  if (high > 150 && high - low < high / 6) return "silver";
  if (c.r > 180 && c.g > c.r * 7 / 10 && c.b < c.g / 2) return "gold";
  if (c.r > 100 && c.g < c.r * 7 / 10 && c.g > c.b && c.b < c.r / 2) return "bronze";
  return "none";
}

// The mean colour of a model's texels, each through its texture's palette.
Rgb model_colour(const Region& region, u32 checksum) {
  for (const Model& m : region.models) {
    if (m.checksum != checksum || m.faces.empty()) continue;
    const s32 index = m.faces[0].texture;
    if (index < 0 || std::size_t(index) >= region.textures.size()) return {};
    const Texture& t = region.textures[std::size_t(index)];
    const auto palette = std::find_if(region.palettes.begin(), region.palettes.end(),
                                      [&](const Palette& p) { return p.checksum == t.palette; });
    if (palette == region.palettes.end() || t.pixels.empty()) return {};
    Rgb sum;
    for (u8 i : t.pixels) {
      const u16 c = palette->colours.at(i);
      sum.r += (c & 31) * 255 / 31, sum.g += (c >> 5 & 31) * 255 / 31, sum.b += (c >> 10 & 31) * 255 / 31;
    }
    const int n = int(t.pixels.size());
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  return {};
}

// The colour most of an 8-bit picture's pixels have, leaving out the transparency key (magenta)
// and black (its edge).
Rgb picture_colour(const std::string& bmp) {
  if (bmp.size() < 54) return {};
  const auto word = [&](std::size_t at) {
    return u32(u8(bmp[at])) | u32(u8(bmp[at + 1])) << 8 | u32(u8(bmp[at + 2])) << 16 | u32(u8(bmp[at + 3])) << 24;
  };
  const u32 pixels_at = word(10);
  if (pixels_at > bmp.size()) return {};
  std::map<u8, int> count;
  for (std::size_t i = pixels_at; i < bmp.size(); ++i) ++count[u8(bmp[i])];
  Rgb best;
  int most = 0;
  for (const auto& [index, n] : count) {
    const std::size_t at = 54 + 4 * std::size_t(index);
    if (at + 3 > pixels_at) continue;
    const Rgb c{u8(bmp[at + 2]), u8(bmp[at + 1]), u8(bmp[at])};
    if ((c.r == 255 && c.g == 0 && c.b == 255) || (c.r + c.g + c.b) == 0 || n <= most) continue;
    best = c, most = n;
  }
  return best;
}

TEST(SyntheticMedals, EachShowsItsMetal) {
  const std::vector<LevelFile> level = demo_level();
  const auto medals = std::find_if(level.begin(), level.end(), [](const LevelFile& f) { return f.name == "SKMEDALS"; });
  ASSERT_NE(medals, level.end());
  std::map<std::string, std::string> pictures;
  for (const auto& [name, bytes] : pre::sprites_pack()) pictures[name] = bytes;
  for (const auto& [name, bytes] : pre::level_pack()) pictures[name] = bytes;
  struct Case {
    std::string what;
    Rgb colour;
    std::string metal;
  };
  const Case cases[] = {
      {"the gold model", model_colour(medals->region, 0x54636518u), "gold"},
      {"the silver model", model_colour(medals->region, 0xba6d0434u), "silver"},
      {"the bronze model", model_colour(medals->region, 0x2364558eu), "bronze"},
      {"medal1.bmp", picture_colour(pictures["medal1.bmp"]), "gold"},
      {"medal2.bmp", picture_colour(pictures["medal2.bmp"]), "silver"},
      {"medal3.bmp", picture_colour(pictures["medal3.bmp"]), "bronze"},
      {"medal4.bmp", picture_colour(pictures["medal4.bmp"]), "gold"},
      {"medal5.bmp", picture_colour(pictures["medal5.bmp"]), "silver"},
      {"medal6.bmp", picture_colour(pictures["medal6.bmp"]), "bronze"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(metal_of(c.colour), c.metal) << c.what << ": " << c.colour.r << " " << c.colour.g << " " << c.colour.b;
  for (const Model& m : medals->region.models)
    for (const Face& f : m.faces) {
      ASSERT_GE(f.texture, 0) << std::hex << m.checksum;
      ASSERT_LT(std::size_t(f.texture), medals->region.textures.size()) << std::hex << m.checksum;
      const Texture& t = medals->region.textures[std::size_t(f.texture)];
      for (u16 uv : f.uv) {
        EXPECT_LT(uv & 0xff, t.width) << std::hex << m.checksum << ": u of " << uv;
        EXPECT_LT(uv >> 8, t.height) << std::hex << m.checksum << ": v of " << uv;
      }
    }
}

}  // namespace
