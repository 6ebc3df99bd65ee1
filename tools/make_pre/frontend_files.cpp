// The synthetic game's front end: plain pictures in the sizes the screens expect (640x240
// backgrounds shown line-doubled, 512x240 loading screens, small sprites with a transparent
// margin) and the packs that hold the sprites.
#include <array>
#include <set>
#include <string>
#include <utility>

#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_fnt/letter_shapes.h"
#include "tools/make_pre/level_previews.h"
#include "tools/make_pre/pre_writer.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"

namespace pre {

namespace {

using Colour = std::array<u8, 3>;  // blue, green, red

// A vertical gradient of 64 colours between two colours, with a lighter frame.
std::string background(u16 w, u16 h, Colour top, Colour bottom) {
  psx_region::Bmp b;
  b.width = w;
  b.height = h;
  for (u32 i = 0; i < 64; ++i) {
    Colour c;
    for (u32 k = 0; k < 3; ++k) c[k] = u8(top[k] + (int(bottom[k]) - int(top[k])) * int(i) / 63);
    b.palette.push_back(c);
  }
  b.palette.push_back({250, 250, 250});
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const bool frame = x < 4 || y < 2 || x + 4 >= w || y + 2 >= h;
      b.pixels.push_back(frame ? u8(64) : u8(y * 64 / h));
    }
  return psx_region::write_bmp8(b);
}

// Pixel (x, y) of a filled box of w x h pixels inside a transparent margin of 2 pixels: 0 in the
// margin, 2 on the box's black edge, 1 inside it.
u8 box_pixel(u32 x, u32 y, u32 w, u32 h) {
  const bool margin = x < 2 || y < 2 || x + 2 >= w || y + 2 >= h;
  const bool edge = x == 2 || y == 2 || x + 3 == w || y + 3 == h;
  return margin ? u8(0) : edge ? u8(2) : u8(1);
}

// A filled box inside a transparent (magenta) margin of 2 pixels.
std::string sprite(u16 w, u16 h, Colour fill) {
  psx_region::Bmp b;
  b.width = w;
  b.height = h;
  b.palette = {{255, 0, 255}, fill, {0, 0, 0}};
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) b.pixels.push_back(box_pixel(x, y, w, h));
  return psx_region::write_bmp8(b);
}

// A filled box inside a transparent (magenta) margin of 2 pixels, as `sprite` makes it, with
// `text` lettered across its middle in white: each letter the synthetic letter shape, its pixels
// `block` x `block` pixels, `block` x 2 pixels between letters.
std::string lettered_sprite(u16 w, u16 h, Colour fill, const std::string& text, u32 block) {
  psx_region::Bmp b;
  b.width = w;
  b.height = h;
  b.palette = {{255, 0, 255}, fill, {0, 0, 0}, {250, 250, 250}};
  const u32 letter_w = LETTER_COLUMNS * block, gap = 2 * block;
  const u32 across = u32(text.size()) * letter_w + (text.empty() ? 0 : u32(text.size() - 1) * gap);
  const u32 left = w > across ? (w - across) / 2 : 0, top = h > LETTER_ROWS * block ? (h - LETTER_ROWS * block) / 2 : 0;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      bool letter = false;
      if (x >= left && x < left + across && y >= top && y < top + LETTER_ROWS * block) {
        const u32 i = (x - left) / (letter_w + gap), in = (x - left) % (letter_w + gap);
        letter = in < letter_w && letter_set(text[i], in / block, (y - top) / block);
      }
      const u8 box = box_pixel(x, y, w, h);
      b.pixels.push_back(box == 1 && letter ? u8(3) : box);
    }
  return psx_region::write_bmp8(b);
}

// An arrow pointing left or right across a picture of w x h pixels: a triangle with its base
// along one side and its point at the middle of the other, a black edge 2 pixels wide, inside a
// transparent (magenta) margin of 4 pixels.
std::string arrow(u16 w, u16 h, Colour fill, bool right) {
  psx_region::Bmp b;
  b.width = w;
  b.height = h;
  b.palette = {{255, 0, 255}, fill, {0, 0, 0}};
  const s32 length = w - 8, base = h - 8;
  // Whether pixel (x, y) lies in the triangle; x counted from the base, rows in halves from
  // the middle line.
  const auto inside = [&](s32 x, s32 y) {
    const s32 from_middle = 2 * y - (h - 1) < 0 ? h - 1 - 2 * y : 2 * y - (h - 1);
    return x >= 0 && x < length && from_middle * length <= base * (length - x);
  };
  for (s32 y = 0; y < h; ++y)
    for (s32 x = 0; x < w; ++x) {
      const s32 from_base = right ? x - 4 : w - 5 - x;
      bool core = true;
      for (s32 d = -2; d <= 2; d += 4)
        core = core && inside(from_base + d, y) && inside(from_base, y + d);
      b.pixels.push_back(!inside(from_base, y) ? u8(0) : core ? u8(1) : u8(2));
    }
  return psx_region::write_bmp8(b);
}

// The one-player board select's pack: the column highlights.
std::vector<File> equip1_pack() {
  std::vector<File> f;
  for (int i = 1; i <= 3; ++i) f.emplace_back("Box1_0" + std::to_string(i) + ".bmp", sprite(64, 64, {240, 200, 40}));
  return f;
}

// The two-player board select's pack: its smaller column highlights.
std::vector<File> equip2_pack() {
  std::vector<File> f;
  for (int i = 1; i <= 3; ++i) f.emplace_back("Box2_0" + std::to_string(i) + ".bmp", sprite(32, 32, {240, 200, 40}));
  return f;
}

// The wheels in the select's order (the game's wheel-texture names).
constexpr const char* kWheels[15] = {"W1blue01.bmp", "W1blue02.bmp", "W1blue03.bmp", "W1blue04.bmp", "W1brow01.bmp",
                                     "W1dark01.bmp", "W1gree01.bmp", "W1gree02.bmp", "W1gree03.bmp", "W1oran01.bmp",
                                     "W1purp01.bmp", "W1red_01.bmp", "W1red_02.bmp", "W1whit01.bmp", "W1yell01.bmp"};

constexpr const char* kTrucks[3] = {"T1_loose.bmp", "T1_mdium.bmp", "T1_tight.bmp"};

std::string two_player(std::string name) {
  name[1] = '2';
  return name;
}

// The medals' colours, gold, silver and bronze, in the order of their pictures' numbers ("medal1"
// to "medal3" small, "medal4" to "medal6" large).
constexpr Colour kMetals[3] = {{40, 200, 250}, {215, 205, 200}, {50, 115, 200}};

}  // namespace

// The level select's pack: the map marker, the tape and check icons, the large medals, the boxes
// behind the career's tape count and the single session's scores, and the screen's three fonts.
std::vector<File> level_pack() {
  std::vector<File> f;
  f.emplace_back("levarrow.bmp", sprite(32, 32, {20, 20, 240}));
  f.emplace_back("tape_s3.bmp", sprite(32, 32, {200, 200, 200}));
  f.emplace_back("check1.bmp", sprite(24, 24, {40, 220, 40}));
  for (int i = 4; i <= 6; ++i) f.emplace_back("medal" + std::to_string(i) + ".bmp", sprite(40, 40, kMetals[i - 4]));
  f.emplace_back("itembox2.bmp", sprite(240, 102, {90, 60, 40}));
  f.emplace_back("scorebox.bmp", sprite(240, 102, {40, 60, 90}));
  for (const char* name : {"goalf.fnt", "tapes1.fnt", "stats1.fnt"}) f.emplace_back(name, fnt_game_font("FRONT.FNT"));
  return f;
}

std::vector<File> sprites_pack() {
  std::vector<File> f;
  // The arrows of the menus and the selects, 44 x 68 as the menus' highlights take them: 1 and 3
  // point left, 2 and 4 right, 3 and 4 the brighter flashes. The menus put 2 left of the chosen
  // line and 1 right of it, both pointing at it.
  for (int i = 1; i <= 4; ++i)
    f.emplace_back("levbut" + std::to_string(i) + ".bmp",
                   arrow(44, 68, i <= 2 ? Colour{40, 160, 250} : Colour{150, 230, 255}, i % 2 == 0));
  f.emplace_back("opt_dotr.bmp", sprite(16, 16, {20, 20, 240}));
  f.emplace_back("opt_dotg.bmp", sprite(16, 16, {20, 240, 20}));
  for (int i = 1; i <= 3; ++i) f.emplace_back("medal" + std::to_string(i) + ".bmp", sprite(20, 20, kMetals[i - 1]));
  f.emplace_back("itembox1.bmp", sprite(240, 102, {90, 60, 40}));
  for (int i = 1; i <= 4; ++i) f.emplace_back("bar" + std::to_string(i) + ".bmp", sprite(8, 12, {200, 100, 50}));
  f.emplace_back("bar9.bmp", sprite(8, 12, {50, 220, 220}));
  return f;
}

std::vector<File> board_parts() {
  std::vector<File> f;
  std::set<std::string> names;
  auto add = [&](const std::string& name, std::string bytes) {
    if (names.insert(name).second) f.emplace_back(name, std::move(bytes));
  };
  // One player's pictures, then the two players' smaller ones (the names with the second
  // character '2'; a deck whose name already reads so shows its one-player picture).
  for (s32 row = 0; row < 11; ++row)
    for (s32 board = 0; board < 8; ++board)
      add(synthetic_board_picture(row, board), sprite(64, 256, {u8(30 * board), 120, u8(240 - 30 * board)}));
  add("b1lock01.bmp", sprite(64, 256, {60, 60, 60}));
  for (const char* name : kTrucks) add(name, sprite(128, 100, {160, 160, 160}));
  for (int i = 0; i < 15; ++i) add(kWheels[i], sprite(64, 64, {u8(40 + 12 * i), u8(220 - 10 * i), u8(90 + 8 * i)}));
  for (s32 row = 0; row < 11; ++row)
    for (s32 board = 0; board < 8; ++board)
      add(two_player(synthetic_board_picture(row, board)), sprite(32, 128, {u8(30 * board), 120, u8(240 - 30 * board)}));
  add("b2lock01.bmp", sprite(32, 128, {60, 60, 60}));
  for (const char* name : kTrucks) add(two_player(name), sprite(60, 48, {160, 160, 160}));
  for (int i = 0; i < 15; ++i) add(two_player(kWheels[i]), sprite(32, 32, {u8(40 + 12 * i), u8(220 - 10 * i), u8(90 + 8 * i)}));
  return f;
}

std::vector<File> frontend_files() {
  std::vector<File> f;
  const Colour navy = {90, 30, 20}, black = {10, 10, 10}, plum = {90, 20, 70}, teal = {80, 80, 10};
  for (const char* name : {"title_h.bmp", "main_h.bmp", "options.bmp", "opt_snd.bmp", "opt_ctr.bmp"})
    f.emplace_back(name, background(640, 240, navy, black));
  for (const char* name : {"selectp.bmp", "select2p.bmp", "select_c.bmp", "select_b.bmp", "select2b.bmp"})
    f.emplace_back(name, background(640, 240, plum, black));
  for (const char* name : {"loadingt.bmp", "loadingg.bmp", "loadingv.bmp", "load_hor.bmp"})
    f.emplace_back(name, background(512, 240, teal, black));
  // The loading screens' strips under the prompt.
  for (const char* name : {"Bckgrnd1.bmp", "Bckgrnd2.bmp"}) f.emplace_back(name, background(424, 40, teal, black));
  f.emplace_back("Pressx.bmp", sprite(128, 24, {230, 230, 230}));
  f.emplace_back("check2.bmp", sprite(24, 24, {40, 220, 40}));
  f.emplace_back("Sprites.pre", write_pack(sprites_pack()));
  f.emplace_back("mainf.fnt", fnt_game_font("FRONT.FNT"));  // the menus' font
  f.emplace_back("Start_1.fnt", fnt_game_font("FRONT.FNT"));  // the title's
  // The heads-up display's sprites, loaded at every level start. The score panel, drawn 20 above
  // the panel's place, holds the score that ends 125 to its right; the special bar's frame,
  // 4 to the left of it, holds the bar of up to 120 pixels drawn 10 below its top.
  f.emplace_back("scorep.bmp", sprite(136, 32, {40, 40, 200}));
  f.emplace_back("special.bmp", sprite(64, 16, {40, 200, 200}));
  f.emplace_back("spec_bar.bmp", sprite(128, 16, {20, 70, 20}));
  // The pause menus' title, drawn at (128, 20): 256 wide, so centred over the 512 of the screen.
  f.emplace_back("paused.bmp", lettered_sprite(256, 44, {120, 60, 40}, "PAUSED", 5));
  // The skater selects' packs: their fonts, and the two-player screen's bars.
  f.emplace_back("Player1.pre", write_pack({{"stats1.fnt", fnt_game_font("FRONT.FNT")},
                                            {"tapes1.fnt", fnt_game_font("FRONT.FNT")}}));
  std::vector<File> player2 = {{"stats2.fnt", fnt_game_font("FRONT.FNT")}};
  for (int i = 5; i <= 8; ++i) player2.emplace_back("bar" + std::to_string(i) + ".bmp", sprite(8, 10, {60, 200, 90}));
  f.emplace_back("Player2.pre", write_pack(player2));
  f.emplace_back("Equip2.pre", write_pack(equip2_pack()));
  f.emplace_back("Equip1.pre", write_pack(equip1_pack()));
  for (File& part : board_parts()) f.push_back(std::move(part));
  f.emplace_back("Level.pre", write_pack(level_pack()));
  // The levels' preview pictures, each a view of its own under a sky of its own colour.
  for (s32 row = 0; row < 9; ++row)
    f.emplace_back(synthetic_level_preview(row), psx_region::write_bmp8(level_preview_picture(row)));
  return f;
}

}  // namespace pre
