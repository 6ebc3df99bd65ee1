// The synthetic levels' preview pictures, drawn in palette indices: the sky's and the ground's
// gradients in the level's colour, a skyline of lit windows, the level's quarter pipe and its
// rail, box or stairs, and the name plate.
#include "tools/make_pre/level_previews.h"

#include <array>
#include <cmath>
#include <string>

#include "tools/game_image/game_tables.h"
#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_fnt/letter_shapes.h"

namespace pre {

namespace {

using Colour = std::array<u8, 3>;  // blue, green, red

constexpr s32 kW = kSyntheticPreviewW, kH = kSyntheticPreviewH;
constexpr s32 kHorizon = 100;  // the ground's first row
constexpr s32 kFloor = 150;    // the row the ramps, rails and boxes stand on

// The palette: the sky's shades from the top down, the ground's from the horizon down, three
// shades of buildings, then one colour for each other thing. The letters' white is the only
// colour of its kind, so that a letter stands out from all round it.
constexpr u8 kSkyShades = 40, kGroundShades = 16;
constexpr u8 kSky = 0, kGround = kSky + kSkyShades, kBuilding = kGround + kGroundShades;
constexpr u8 kWindow = kBuilding + 3, kConcrete = kWindow + 1, kMetal = kConcrete + 1;
constexpr u8 kPlate = kMetal + 1, kPlateEdge = kPlate + 1, kLetter = kPlateEdge + 1;

// The name plate's place and the letters' cells in it (the synthetic fonts' 12 x 12 glyphs, a
// space as wide as theirs).
constexpr s32 kPlateX = 8, kPlateY = 129, kPlateH = 23, kPlateMargin = 6, kCellTop = 5;
constexpr s32 kSpaceAdvance = FNT_LETTER_WIDTH * 28 / 10;

Colour mix(Colour a, Colour b, s32 of_b, s32 parts) {
  Colour c{};
  for (std::size_t k = 0; k < 3; ++k) c[k] = u8(a[k] + (s32(b[k]) - s32(a[k])) * of_b / parts);
  return c;
}

// A picture's pixels with the drawing it needs, everything cut at the picture's edges.
class Canvas {
 public:
  explicit Canvas(psx_region::Bmp& bmp) : bmp_(bmp) {}
  void put(s32 x, s32 y, u8 index) {
    if (x >= 0 && y >= 0 && x < kW && y < kH) bmp_.pixels[std::size_t(y) * kW + std::size_t(x)] = index;
  }
  void box(s32 x, s32 y, s32 w, s32 h, u8 index) {
    for (s32 j = y; j < y + h; ++j)
      for (s32 i = x; i < x + w; ++i) put(i, j, index);
  }

 private:
  psx_region::Bmp& bmp_;
};

// The same numbers for one level every time, others for the next.
class Dice {
 public:
  explicit Dice(s32 row) : state_(0x9E3779B9u * u32(row + 1)) {}
  s32 below(s32 n) {
    state_ = state_ * 1103515245u + 12345u;
    return s32((state_ >> 16) % u32(n));
  }

 private:
  u32 state_;
};

std::vector<Colour> palette_of(s32 row) {
  const Colour level = {u8(40 + 20 * row), u8(200 - 20 * row), u8(100 + 15 * row)};
  const Colour black = {0, 0, 0}, haze = {235, 235, 235}, dust = {90, 90, 90}, night = {20, 20, 20},
               soot = {40, 30, 30};
  std::vector<Colour> p;
  const Colour sky_top = mix(level, black, 45, 100), sky_low = mix(level, haze, 55, 100);
  for (s32 i = 0; i < kSkyShades; ++i) p.push_back(mix(sky_top, sky_low, i, kSkyShades - 1));
  const Colour ground_top = mix(level, dust, 70, 100), ground_low = mix(level, night, 85, 100);
  for (s32 i = 0; i < kGroundShades; ++i) p.push_back(mix(ground_top, ground_low, i, kGroundShades - 1));
  for (s32 i = 0; i < 3; ++i) p.push_back(mix(level, soot, 75 + 5 * i, 100));
  p.push_back({120, 220, 250});  // lit windows
  p.push_back({150, 155, 160});  // concrete
  p.push_back({215, 215, 215});  // coping and rails
  p.push_back({12, 12, 12});     // the plate
  p.push_back({110, 110, 110});  // its edge
  p.push_back({250, 250, 250});  // the letters
  return p;
}

void sky_and_ground(Canvas& c) {
  for (s32 y = 0; y < kH; ++y) {
    const u8 shade = y < kHorizon ? u8(kSky + y * kSkyShades / kHorizon)
                                  : u8(kGround + (y - kHorizon) * kGroundShades / (kH - kHorizon));
    c.box(0, y, kW, 1, shade);
  }
}

// Buildings of the level's own widths and heights side by side along the horizon, some of their
// windows lit.
void skyline(Canvas& c, Dice& dice, s32 row) {
  for (s32 x = 0; x < kW;) {
    const s32 w = 26 + dice.below(38), h = 14 + dice.below(30 + 5 * (row % 4));
    const s32 top = kHorizon - h;
    c.box(x, top, w, h, u8(kBuilding + dice.below(3)));
    for (s32 wy = top + 4; wy + 4 <= kHorizon - 3; wy += 8)
      for (s32 wx = x + 3; wx + 3 <= x + w - 3; wx += 7)
        if (dice.below(4) == 0) c.box(wx, wy, 3, 4, kWindow);
    x += w + dice.below(5);
  }
}

// A quarter pipe against the right edge, its curve rising to the right to a deck, the coping
// along the curve's top.
void quarter_pipe(Canvas& c, s32 row) {
  const s32 radius = 40 + 6 * (row % 4), start = kW - 30 - radius, top = kFloor - radius;
  for (s32 d = 0; d <= radius; ++d) {
    const double rise = radius - std::sqrt(double(radius * radius - d * d));
    const s32 surface = kFloor - s32(std::lround(rise));
    c.box(start + d, surface, 1, kFloor - surface, kConcrete);
  }
  c.box(start + radius, top, kW - start - radius, kFloor - top, kConcrete);
  c.box(start + radius - 2, top - 2, kW - start - radius + 2, 3, kMetal);
}

// One of three things in the middle of the ground, by row: a rail on posts, a box with sloped
// ends, or stairs with their handrail.
void middle_piece(Canvas& c, s32 row) {
  switch (row % 3) {
    case 0:
      c.box(170, 132, 140, 3, kMetal);
      for (s32 post : {174, 238, 302}) c.box(post, 135, 3, kFloor - 135, kMetal);
      break;
    case 1:
      for (s32 y = 128; y < kFloor; ++y) {
        const s32 slope = kFloor - y;
        c.box(190 + slope, y, 110 - 2 * slope, 1, kConcrete);
      }
      c.box(212, 127, 66, 2, kMetal);
      break;
    default:
      for (s32 step = 0; step < 4; ++step)
        c.box(180 + 18 * step, kFloor - 7 * (step + 1), 72 - 18 * step, 7 * (step + 1), kConcrete);
      for (s32 x = 180; x < 252; ++x) c.box(x, kFloor - 19 - (x - 180) * 21 / 72, 1, 2, kMetal);
      for (s32 post : {182, 248}) c.box(post, kFloor - 19 - (post - 180) * 21 / 72, 2, 12, kMetal);
      break;
  }
}

void name_plate(Canvas& c, const std::string& name) {
  s32 advance = 0;
  for (char ch : name) advance += ch == ' ' ? kSpaceAdvance : s32(4 * FNT_LETTER_WIDTH);
  const s32 w = 2 * kPlateMargin + advance;
  c.box(kPlateX, kPlateY, w, kPlateH, kPlateEdge);
  c.box(kPlateX + 1, kPlateY + 1, w - 2, kPlateH - 2, kPlate);
  s32 x = kPlateX + kPlateMargin;
  const s32 cell = s32(4 * FNT_LETTER_WIDTH);
  for (char ch : name) {
    if (ch == ' ') {
      x += kSpaceAdvance;
      continue;
    }
    const std::vector<u8> letter = letter_pixels(ch, u32(cell), FNT_LETTER_HEIGHT, FNT_LETTER_TOP, 2, 2);
    for (s32 j = 0; j < s32(FNT_LETTER_HEIGHT); ++j)
      for (s32 i = 0; i < cell; ++i)
        if (letter[std::size_t(j * cell + i)]) c.put(x + i, kPlateY + kCellTop + j, kLetter);
    x += cell;
  }
}

std::string capitals(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return text;
}

}  // namespace

psx_region::Bmp level_preview_picture(s32 row) {
  psx_region::Bmp b;
  b.width = u16(kW);
  b.height = u16(kH);
  b.palette = palette_of(row);
  b.pixels.assign(std::size_t(kW) * kH, kSky);
  Canvas c(b);
  Dice dice(row);
  sky_and_ground(c);
  skyline(c, dice, row);
  quarter_pipe(c, row);
  middle_piece(c, row);
  name_plate(c, capitals(synthetic_level_name(row)));
  return b;
}

}  // namespace pre
