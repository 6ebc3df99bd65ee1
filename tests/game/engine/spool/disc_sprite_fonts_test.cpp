// The synthetic disc's sprite fonts as the game loads them: the effects' region ("BITS") every
// level start loads holds "Fontsmll" and the built-in "Font", whose frames, reached through the
// game's own character table, draw each character's letter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/text/text.h"
#include "game/engine/text/text_internal.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/letter_shapes.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

class DiscSpriteFonts : public streaming_test::StreamingTest {
 protected:
  // BITS loaded through the spool and the sprite fonts looked up as at a level start.
  void load_bits() {
    std::vector<psx_region::LevelFile> bits;
    for (const psx_region::LevelFile& f : psx_region::demo_level())
      if (f.name == "BITS") bits.push_back(f);
    ASSERT_EQ(bits.size(), 1u);
    use_region_files(bits);
    bits_ = bits[0].region;
    ASSERT_GE(load("BITS"), 0);
    game_image_seed("text");
    Font_Init();
  }

  // The 4-bit texel (x, y) of a frame's texture block, as its palette index.
  static u32 texel_index(const TextureBlock& b, u32 x, u32 y) {
    const u32 page_x = (b.tpage & 0xF) * 64u, page_y = (b.tpage >> 4 & 1) * 256u;
    const u32 u = b.u0 + x, v = b.v0 + y;
    return vram(static_cast<s32>(page_x + u / 4), static_cast<s32>(page_y + v)) >> (u % 4 * 4) & 0xF;
  }

  psx_region::Region bits_;
};

// The letter a character of the game's texts is drawn as: its capital, the accented capitals
// (Latin-1, either case) as their letter, an unknown character as '?'.
char letter_of(u32 c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && std::strchr("_+%!'.-=", static_cast<int>(c))))
    return static_cast<char>(c);
  switch (c | 0x20) {  // the Latin-1 capital and small accented letters differ in bit 5
    case 0xE4: case 0xE0: return 'A';
    case 0xF6: case 0xF4: return 'O';
    case 0xFC: return 'U';
    case 0xE9: case 0xE8: return 'E';
    default: return '?';
  }
}

TEST_F(DiscSpriteFonts, TheBuiltInFontDrawsEveryCharacterOfItsTableAsItsLetter) {
  load_bits();
  ASSERT_NE(FontFrames, 0u) << "no \"Font\" animation in BITS";
  ASSERT_NE(FontSmallFrames, 0u);
  ASSERT_NE(FontFrames, FontSmallFrames);
  // The game's table names frames 0 to 53.
  EXPECT_EQ(psx_ref<u32>(FontFrames - 4), 54u);
  for (u32 c = 1; c < 256; ++c) {
    const u8 frame = FontCharTable[c];
    if (c == ' ') {
      EXPECT_EQ(frame, SPRITE_SPACE);
      continue;
    }
    const char letter = letter_of(c);
    SCOPED_TRACE("character " + std::to_string(c) + " (frame " + std::to_string(frame) + ") drawn as " + letter);
    const SpriteFontFrame* f = sprite_frame(FontFrames, frame);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->x_offset, 0);
    EXPECT_EQ(f->width, SPRITE_FONT_WIDTH);
    EXPECT_EQ(f->height, SPRITE_FONT_HEIGHT);
    const TextureBlock* b = sprite_block(f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->u1 - b->u0, static_cast<int>(SPRITE_FONT_WIDTH));
    EXPECT_EQ(b->v2 - b->v0, static_cast<int>(SPRITE_FONT_HEIGHT));
    const std::vector<u8> shape = letter_pixels(letter, SPRITE_FONT_WIDTH, SPRITE_FONT_HEIGHT, SPRITE_FONT_TOP, 2, 2);
    if (letter != '?') {  // a shape of its own
      ASSERT_NE(shape, letter_pixels('?', SPRITE_FONT_WIDTH, SPRITE_FONT_HEIGHT, SPRITE_FONT_TOP, 2, 2));
    }
    std::string drawn, wanted;
    for (u32 y = 0; y < SPRITE_FONT_HEIGHT; ++y) {
      for (u32 x = 0; x < SPRITE_FONT_WIDTH; ++x) {
        drawn += texel_index(*b, x, y) ? '#' : '.';
        wanted += shape[y * SPRITE_FONT_WIDTH + x] ? '#' : '.';
      }
      drawn += '\n', wanted += '\n';
    }
    ASSERT_EQ(drawn, wanted);
  }
}

// Before the first .fnt font the texts are measured with it: each glyph its 12 pixels at the
// built-in font's scale and 3 more unscaled, a space 10 pixels at that scale, the height 12.
TEST_F(DiscSpriteFonts, TextsAreMeasuredWithTheBuiltInFontBeforeTheFirstFntFont) {
  load_bits();
  ASSERT_NE(FontFrames, 0u);
  UseFntFonts = 0;
  const struct {
    const char* text;
    u16 scale;
    s32 width, height;
  } cases[] = {
      {"HI", 256, 2 * 3 + 24, 12},
      {"A B", 256, 2 * 3 + 34, 12},
      {"HI", 384, 2 * 3 + 36, 18},
      {"=%", 128, 2 * 3 + 12, 6},
      {" ", 256, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale));
    TextScale = c.scale;
    EXPECT_EQ(Mess_TextWidth(c.text), c.width);
    EXPECT_EQ(Mess_TextHeight(c.text), c.height);
  }
}

// The game widens a texture's block by one texel for every frame that names it: each frame of the
// effects' animations and both sprite fonts names a texture of its own, whose block then spans the
// whole texture (the effects' frames named two textures four times each, so that the prompts'
// button icons and the ground shadows took three texels beyond their pictures).
TEST_F(DiscSpriteFonts, EveryAnimationFrameOfTheEffectsDrawsItsWholeTextureAndNoMore) {
  load_bits();
  for (const char* name : {"Shadow", "SMOKE", "orbit", "ribbon", "smtile", "Buttons", "Fontsmll", "Font"}) {
    const TextureAnimFrame* frames = Spool_FindAnim(name);
    ASSERT_NE(frames, nullptr) << name;
    const u32 count = psx_ref<u32>(psx_addr(frames) - 4);
    ASSERT_GT(count, 0u) << name;
    for (u32 i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(name) + " frame " + std::to_string(i));
      ASSERT_NE(frames[i].texture, 0u);
      const Texture* t = psx_ptr<const Texture>(frames[i].texture);
      const psx_region::Texture* written = nullptr;
      for (const psx_region::Texture& w : bits_.textures)
        if (w.checksum == t->checksum) written = &w;
      ASSERT_NE(written, nullptr);
      EXPECT_EQ(t->u1 - t->u0, static_cast<int>(written->width));
      EXPECT_EQ(t->u3 - t->u2, static_cast<int>(written->width));
      EXPECT_EQ(t->v2 - t->v0, static_cast<int>(written->height));
      EXPECT_EQ(t->v3 - t->v1, static_cast<int>(written->height));
    }
  }
}

// The prompts' button icons ("Buttons": frame 0 accept, frame 1 back) as video memory holds them,
// read as a picture: a button of one colour on the transparency key with a symbol of another on
// it, the accept icon a cross (both diagonals through its middle, the same mirrored either way)
// and the back icon a triangle (the same mirrored left to right, wider row by row down to a
// solid base). They were the skin's and the shadows' checker textures, which read as noise.
TEST_F(DiscSpriteFonts, TheButtonIconsShowACrossAndATriangle) {
  load_bits();
  const TextureAnimFrame* frames = Spool_FindAnim("Buttons");
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(psx_ref<u32>(psx_addr(frames) - 4), 2u);
  for (u32 frame : {0u, 1u}) {
    SCOPED_TRACE(frame == 0 ? "accept: a cross" : "back: a triangle");
    ASSERT_NE(frames[frame].texture, 0u);
    const TextureBlock& b = *psx_ptr<const TextureBlock>(frames[frame].texture);
    ASSERT_EQ(b.u1 - b.u0, 16);
    ASSERT_EQ(b.v2 - b.v0, 16);
    u32 at[16][16];
    for (u32 y = 0; y < 16; ++y)
      for (u32 x = 0; x < 16; ++x) at[y][x] = texel_index(b, x, y);
    const u32 button = at[0][8];
    ASSERT_EQ(at[0][0], 0u) << "the corners see-through";
    ASSERT_NE(button, 0u) << "the button reaches the top edge";
    const auto symbol = [&](u32 x, u32 y) { return at[y][x] != 0 && at[y][x] != button; };
    std::string picture;
    u32 symbol_colour = 0, symbol_pixels = 0;
    bool mirrored_across = true, mirrored_down = true;
    for (u32 y = 0; y < 16; ++y) {
      for (u32 x = 0; x < 16; ++x) {
        picture += at[y][x] == 0 ? '.' : symbol(x, y) ? '#' : 'o';
        if (symbol(x, y)) {
          if (symbol_colour == 0) symbol_colour = at[y][x];
          EXPECT_EQ(at[y][x], symbol_colour) << "one symbol colour, at " << x << "," << y;
          ++symbol_pixels;
        }
        mirrored_across = mirrored_across && symbol(x, y) == symbol(15 - x, y);
        mirrored_down = mirrored_down && symbol(x, y) == symbol(x, 15 - y);
      }
      picture += '\n';
    }
    SCOPED_TRACE("\n" + picture);
    ASSERT_GE(symbol_pixels, 16u);
    EXPECT_TRUE(mirrored_across);
    if (frame == 0) {
      EXPECT_TRUE(mirrored_down);
      for (u32 i : {5u, 7u, 10u}) EXPECT_TRUE(symbol(i, i) && symbol(15 - i, i)) << "the diagonals at " << i;
      EXPECT_FALSE(symbol(7, 3) || symbol(3, 7)) << "not a plus";
      continue;
    }
    EXPECT_FALSE(mirrored_down);
    s32 last_width = 0, last_row = -1;
    for (u32 y = 0; y < 16; ++y) {
      s32 left = -1, right = -1;
      for (u32 x = 0; x < 16; ++x)
        if (symbol(x, y)) right = s32(x), left = left < 0 ? s32(x) : left;
      if (left < 0) continue;
      EXPECT_GE(right - left, last_width) << "row " << y;
      last_width = right - left;
      last_row = s32(y);
    }
    ASSERT_GE(last_row, 0);
    for (s32 x = 8 - last_width / 2 - 1; x <= 7 + last_width / 2 + 1; ++x)
      EXPECT_TRUE(symbol(u32(x), u32(last_row))) << "the base solid at " << x;
    EXPECT_GE(last_width, 8) << "a base as wide as half the button";
  }
}

}  // namespace
