// .fnt fonts: their glyphs and palette in video memory, the slot table, advances, shadows and
// gaps, characters to glyphs, widths, and the fonts that are refused.
#include <cstring>

#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "gpu/command/gpu.h"
#include "gpu/libgpu/libgpu.h"
#include "tests/game/engine/text/text_test.h"

namespace {

using text_test::TextTest;
using Fonts = TextTest;

TEST_F(Fonts, AFontsGlyphsAndPaletteGoToVideoMemory) {
  const FntSpec spec = fnt_test_font(49);
  const u32 free_before = Mem_GetFree(1);
  const s32 slot = load("ingame1.fnt");
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(CurrentFont, 0);
  EXPECT_EQ(FontSlotsUsed, 1);
  EXPECT_EQ(UseFntFonts, 1);
  EXPECT_EQ(PackOptionA, 0);
  EXPECT_EQ(PackOptionB, 0);
  const FontSlot& s = FontSlots[slot];
  EXPECT_STREQ(s.name, "ingame1.fnt");
  EXPECT_EQ(s.count, 49);
  EXPECT_EQ(s.scale, 256);
  // Glyph 0 is 1 halfword wide: shadow 1 >> 1, gap 1 >> 2, space 1 x 28 / 10.
  EXPECT_EQ(s.shadow, 0);
  EXPECT_EQ(s.gap, 0);
  EXPECT_EQ(s.space, 2);
  // The palette in the first free 16-colour row.
  const u16 clut = glyph(slot, 0).block.clut;
  EXPECT_EQ(clut, GetClut(Pal16X, Pal16Y));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vram(Pal16X + i, Pal16Y), spec.palette[i]) << i;
  for (s32 i = 0; i < 49; ++i) {
    SCOPED_TRACE(i);
    const FontGlyph& g = glyph(slot, i);
    const FntGlyphSpec& want = spec.glyphs[static_cast<std::size_t>(i)];
    ASSERT_GE(g.x, 0);
    EXPECT_EQ(g.width, static_cast<s32>(want.width));
    EXPECT_EQ(g.height, static_cast<s32>(want.height));
    EXPECT_EQ(g.ascent, 6);
    EXPECT_EQ(g.advance, static_cast<s32>(want.advance));  // -1: the headers' advances
    // Four 4-bit pixels a halfword, the leftmost in the low bits.
    for (u32 y = 0; y < want.height; ++y)
      for (u32 x = 0; x < 4 * want.width; ++x)
        ASSERT_EQ((vram(g.x + static_cast<s32>(x / 4), g.y + static_cast<s32>(y)) >> (4 * (x % 4))) & 0xF,
                  want.pixels[y * 4 * want.width + x])
            << x << "," << y;
    const TextureBlock& b = g.block;
    EXPECT_EQ(b.u0, static_cast<u8>(g.x * 4));
    EXPECT_EQ(b.v0, static_cast<u8>(g.y));
    EXPECT_EQ(b.u1, static_cast<u8>(b.u0 + 4 * g.width));
    EXPECT_EQ(b.v2, static_cast<u8>(b.v0 + g.height));
    EXPECT_EQ(b.u3, b.u1);
    EXPECT_EQ(b.v3, b.v2);
    EXPECT_EQ(b.clut, clut);
    EXPECT_EQ(b.tpage, GetTPage(0, 0, g.x, g.y));
  }
  // The same name again is the resident font; its file image is given back.
  const u32 free_loaded = Mem_GetFree(1);
  EXPECT_EQ(load("INGAME1.FNT"), 1) << "names are compared as they are";
  EXPECT_EQ(load("ingame1.fnt"), 0);
  EXPECT_EQ(FontSlotsUsed, 2);
  EXPECT_LT(free_loaded, free_before);
}

TEST_F(Fonts, AdvancesShadowsAndGapsFollowTheirArguments) {
  // Digit fonts loaded with advance 0 are monospaced by glyph 0's advance.
  const s32 score = load("score.fnt", -1, -1, 0);
  for (s32 i = 0; i < 10; ++i) EXPECT_EQ(glyph(score, i).advance, 5) << i;
  const s32 time = load("time.fnt", 3, 2, 9);
  for (s32 i = 0; i < 14; ++i) EXPECT_EQ(glyph(time, i).advance, 9) << i;
  EXPECT_EQ(FontSlots[time].gap, 3);
  EXPECT_EQ(FontSlots[time].shadow, 2);
  Mess_SetFontOffset(7);
  EXPECT_EQ(FontSlots[time].shadow, 7);
  Mess_SetFontScale(300);
  EXPECT_EQ(Mess_GetFontScale(), 300u);
  EXPECT_EQ(Mess_GetScale(), 300);
  Mess_SetScale(200);
  EXPECT_EQ(FontSlots[time].scale, 200);
  // Before any .fnt font the sprite font's scale is meant.
  UseFntFonts = 0;
  Mess_SetFontScale(128);
  EXPECT_EQ(TextScale, 128);
  EXPECT_EQ(Mess_GetFontScale(), 0u);
  EXPECT_EQ(Mess_GetScale(), 128);
}

TEST_F(Fonts, CharactersBecomeGlyphsOrControlCodes) {
  load("ingame1.fnt");  // 49 glyphs
  struct Case {
    char c;
    s32 index;
  };
  for (const Case& c : {Case{'A', 0}, Case{'z', 25}, Case{'0', 26}, Case{'9', 35}, Case{'\'', 44}, Case{'!', 37},
                        Case{':', 38}, Case{'.', 39}, Case{',', 40}, Case{'-', 41}, Case{'_', 41}, Case{'%', 42},
                        Case{'+', 43}, Case{'#', 45}, Case{'"', 46}, Case{'&', 47}, Case{'@', 48}, Case{' ', 255},
                        Case{'^', 250}, Case{'>', 251}, Case{'}', 252}, Case{']', 253}, Case{'<', 254}, Case{'[', 254},
                        Case{'{', 254}, Case{'?', 36}})
    EXPECT_EQ(GetCharIndex(c.c), c.index) << c.c;
  load("front.fnt");  // 40 glyphs: the apostrophe is glyph 36
  EXPECT_EQ(GetCharIndex('\''), 36);
  load("time.fnt");  // 14 glyphs: digits and the colon
  for (const Case& c : {Case{'0', 0}, Case{'7', 7}, Case{':', 10}, Case{'A', 0}, Case{' ', 0}, Case{'^', 0}})
    EXPECT_EQ(GetCharIndex(c.c), c.index) << c.c;
}

// The synthetic disc's lettered fonts: every character the game's texts hold is drawn with the
// glyph of its own letter, and one the font has no glyph for with the '?' of glyph 36.
TEST_F(Fonts, TheDiscsFontsDrawEveryCharacterOfTheGamesTextsAsItsLetter) {
  use_data_files({{"FRONT.FNT", fnt_game_font("FRONT.FNT")},
                  {"INGAME1.FNT", fnt_game_font("INGAME1.FNT")},
                  {"CREDITS.FNT", fnt_game_font("CREDITS.FNT")}});
  for (const char* name : {"front.fnt", "ingame1.fnt", "credits.fnt"}) {
    const s32 slot = load(name);
    ASSERT_GE(slot, 0) << name;
    const u32 count = FontSlots[slot].count;
    for (const char* c = "AZaz09'!:.,-%+?"; *c; ++c) {
      const s32 index = GetCharIndex(*c);
      ASSERT_LT(index, static_cast<s32>(count)) << name << ": " << *c;
      const char letter = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
      EXPECT_EQ(fnt_glyph_char(static_cast<u32>(index), count), letter) << name << ": " << *c;
    }
  }
}

// The standings' header stands its labels over the columns with spaces, drawn left-aligned at
// x 260 at scale 120 with the in-game font as the game loads it: each heat's label 10 pixels
// right of its column's left edge (the first's column is at 250, the next ones 60 apart), as
// the first label stands, and "Total" within the first ten pixels of its column at 450.
TEST_F(Fonts, TheDiscsInGameFontStandsTheStandingsLabelsOverTheirColumns) {
  use_data_files({{"INGAME1.FNT", fnt_game_font("INGAME1.FNT")}});
  const s32 slot = load("ingame1.fnt", 2, 2, -1);
  ASSERT_GE(slot, 0);
  Mess_SetScale(120);
  const struct {
    const char* before;  // the header's text before the label
    s32 from, to;        // where the label may start
  } labels[] = {
      {"1         ", 318, 322},
      {"1         2         ", 378, 382},
      {"1         2         3           ", 450, 460},
  };
  for (const auto& l : labels) {
    const s32 x = 260 + Mess_TextWidth(l.before);
    EXPECT_GE(x, l.from) << '"' << l.before << '"';
    EXPECT_LE(x, l.to) << '"' << l.before << '"';
  }
}

TEST_F(Fonts, WidthsAndHeightsAtTheCurrentScale) {
  const s32 slot = load("ingame1.fnt", 1, -1, -1);
  const auto adv = [&](s32 i) { return glyph(slot, i).advance; };
  // "AB C": two glyphs, a space and a glyph; control characters add nothing.
  const s32 space = FontSlots[slot].space;
  EXPECT_EQ(Mess_TextWidth("AB C"), (1 + adv(0)) + (1 + adv(1)) + (space + 1) + (1 + adv(2)));
  EXPECT_EQ(Mess_TextWidth("[A]^"), 1 + adv(0));
  Mess_SetScale(128);
  EXPECT_EQ(Mess_TextWidth("AB"), ((1 + adv(0)) * 128 >> 8) + ((1 + adv(1)) * 128 >> 8));
  Mess_SetScale(256);
  // Heights: glyph 1 is 8 high, glyph 3 is 10; both rise 6 above the baseline.
  EXPECT_EQ(Mess_TextHeightAboveBaseline("BD"), 6);
  EXPECT_EQ(Mess_TextHeightBelowBaseline("BD"), 4);
  EXPECT_EQ(Mess_TextHeight("BD"), 10);
  // A glyph the font does not have is measured as a space: '"' is glyph 46 of a 40-glyph font.
  const s32 front = load("front.fnt", 0, -1, -1);
  EXPECT_EQ(Mess_TextWidth("\""), FontSlots[front].space);
}

TEST_F(Fonts, TheSpriteFontMeasuresBeforeTheFirstFntFont) {
  // A "Font" animation of three frames {x offset, -, width, height}: frames 6, 7 (A, B) and 32.
  const u32 frames = text_test::kPrims + 0x100;
  psx_ref<u32>(frames - 4) = 60;
  auto frame = [&](u32 i, s8 x, u8 w, u8 h) {
    SpriteFontFrame& f = psx_ref<SpriteFontFrame>(frames + 8 * i);
    f.x_offset = x, f.width = w, f.height = h;
  };
  frame(6, 1, 7, 9);
  frame(7, 0, 5, 12);
  FontFrames = frames;
  TextScale = 256;
  EXPECT_EQ(Mess_TextWidthRaw("AB"), 3 * 2 + (8 + 5));
  EXPECT_EQ(Mess_TextWidth("A B"), 3 * 2 + (8 + 10 + 5));  // a space adds 10
  TextScale = 128;
  EXPECT_EQ(Mess_TextWidth("AB"), 3 * 2 + ((8 + 5) * 128 >> 8));
  EXPECT_EQ(Mess_TextHeight("AB"), 12 * 128 >> 8);
  EXPECT_EQ(Mess_TextHeightBelowBaseline("AB"), 0);
  FontFrames = 0;  // no animation: nothing has a size
  EXPECT_EQ(Mess_TextWidth("AB"), 6);
}

TEST_F(Fonts, UnloadingGivesVideoMemoryAndThePaletteRowBack) {
  load("time.fnt");
  const s32 b = load("score.fnt");
  const u16 row = static_cast<u16>(glyph(b, 0).block.clut >> 6) - static_cast<u16>(Pal16Y);
  EXPECT_EQ(Pal16Free[row], 0);
  const FontGlyph g0 = glyph(b, 0);
  Mess_UnloadFont();
  EXPECT_EQ(FontSlots[b].glyphs, 0u);
  EXPECT_EQ(FontSlotsUsed, 1);
  EXPECT_EQ(Pal16Free[row], 1);
  // Its place in video memory is free again.
  for (u32 p = PackUsedList; p; p = psx_ptr<TSPack>(p)->next)
    EXPECT_FALSE(psx_ptr<TSPack>(p)->x == g0.x && psx_ptr<TSPack>(p)->y == g0.y);
  // Past the slots in use now: selecting it selects nothing to draw with.
  Mess_SetCurrentFont(const_cast<char*>("score.fnt"));
  EXPECT_EQ(CurrentFont, b);
  Mess_UnloadFont();  // nothing to free
  EXPECT_EQ(FontSlotsUsed, 1);
  EXPECT_EQ(Mess_TextWidth("0"), 0);
  // A free slot below the highest is reused first.
  load("ingame1.fnt");
  load("front.fnt");
  Mess_SetCurrentFontSlot(1);
  Mess_UnloadFont();
  EXPECT_EQ(FontSlotsUsed, 3);
  EXPECT_EQ(load("score.fnt"), 1);
  Mess_UnloadAllFonts();
  EXPECT_EQ(FontSlotsUsed, 0);
  for (const FontSlot& s : FontSlots) EXPECT_EQ(s.glyphs, 0u);
}

TEST_F(Fonts, ANameNotResidentSelectsNoFont) {
  load("time.fnt");
  Mess_SetCurrentFont(const_cast<char*>("nothing.fnt"));
  EXPECT_EQ(CurrentFont, 1);
  EXPECT_EQ(Mess_TextWidth("12"), 0);
  EXPECT_EQ(Mess_DrawText(10, 10, "12", 1, 0, 0, false), 0);
  EXPECT_EQ(PrimPtr, text_test::kPrims);
  Mess_SetFontOffset(3);  // nothing resident changes
  Mess_SetFontScale(999);
  EXPECT_EQ(FontSlots[0].scale, 256);
  EXPECT_EQ(FontSlots[0].shadow, 0);
}

TEST_F(Fonts, LongNamesAreCutAndTenFontsAreTheLimit) {
  use_data_files({{"ABCDEFGHIJKLMNOPQRS.FNT", fnt_build(fnt_test_font(14))}});
  const s32 slot = load("abcdefghijklmnopqrs.fnt");
  EXPECT_EQ(std::strlen(FontSlots[slot].name), FONT_NAME_CHARS);
  Mess_SetCurrentFontSlot(-1);
  Mess_SetCurrentFont(const_cast<char*>("abcdefghijklmnoXYZ"));
  EXPECT_EQ(CurrentFont, slot) << "the first 15 characters decide";
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 10; ++i) files.push_back({"F" + std::to_string(i) + ".FNT", fnt_build(fnt_test_font(14))});
  use_data_files(files);
  EXPECT_EXIT(
      {
        for (int i = 0; i < 10; ++i) load(("f" + std::to_string(i) + ".fnt").c_str());
      },
      testing::ExitedWithCode(1), "all 10 font slots are in use, so f9.fnt cannot be loaded");
}

TEST_F(Fonts, DamagedFontsAreRefused) {
  FntSpec big = fnt_test_font(3);
  big.glyphs[1].width = 65;  // wider than a texture page
  big.glyphs[1].pixels.resize(4 * 65 * big.glyphs[1].height);
  FntSpec tall = fnt_test_font(3);
  for (FntGlyphSpec& g : tall.glyphs) {
    g.width = 60, g.height = 200;
    g.pixels.assign(4 * 60 * 200, 1);
  }
  const std::string whole = fnt_build(tall);
  use_data_files({{"NONE.FNT", fnt_build(fnt_test_font(0))},
                  {"MANY.FNT", fnt_build(fnt_test_font(3), 100000)},
                  {"CUT.FNT", whole.substr(0, 4 + 16 * 3 + 32)},
                  {"WIDE.FNT", fnt_build(big)}});
  for (const auto& [name, why] : {std::pair{"none.fnt", "no glyphs"}, std::pair{"many.fnt", "more glyphs than the file holds"},
                                  std::pair{"wide.fnt", "a glyph of no size or larger than a texture page"},
                                  std::pair{"cut.fnt", "bitmaps past the end of the file"}}) {
    const u32 free_before = Mem_GetFree(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(name), -1) << name;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("text: font ") + name + " is damaged (" + why + ")"), std::string::npos) << log;
    EXPECT_EQ(Mem_GetFree(1), free_before);
    EXPECT_EQ(FontSlotsUsed, 0);
  }
  // A pack hands a font over in a block of its own size: one shorter than a palette holds no
  // glyph header, whatever its count says (the heap's next bytes are not the font's).
  const u32 free_before = Mem_GetFree(1);
  char* image = static_cast<char*>(Mem_NewX(8, 1, 1));
  const u32 count_and_half_a_header[2] = {1, 0x00100010};
  std::memcpy(image, count_and_half_a_header, 8);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Mess_LoadFont(const_cast<char*>("short.fnt"), image, -1, -1, -1), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("text: font short.fnt is damaged (more glyphs than the file holds)"), std::string::npos) << log;
  EXPECT_EQ(Mem_GetFree(1), free_before);
}

// A file set that no longer holds a font hands the loader no image: it is refused, unless a font
// of that name is resident already.
TEST_F(Fonts, AFontWithoutAnImageIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Mess_LoadFont(const_cast<char*>("gone.fnt"), nullptr, -1, -1, -1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("text: font gone.fnt has no image; it is not loaded"), std::string::npos);
  EXPECT_EQ(FontSlotsUsed, 0);
  const s32 slot = load("time.fnt");
  Mess_SetCurrentFontSlot(5);
  EXPECT_EQ(Mess_LoadFont(const_cast<char*>("time.fnt"), nullptr, -1, -1, -1), slot);
  EXPECT_EQ(CurrentFont, slot);
}

// A font whose glyphs find no room in video memory still gives its palette row back.
TEST_F(Fonts, AFontOutOfVideoMemoryGivesItsPaletteRowBack) {
  s32 x, y;
  for (s32 side : {256, 64, 16, 4})
    while (Pack_Pack(0, side, side, &x, &y, 4, 0, 0)) {
    }
  auto free_rows = [] {
    u32 n = 0;
    for (u8 row : Pal16Free) n += row;
    return n;
  };
  const u32 before = free_rows();
  testing::internal::CaptureStderr();
  const s32 slot = load("time.fnt");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("text: no room in video memory"), std::string::npos);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(glyph(slot, 0).x, -1);
  EXPECT_EQ(free_rows(), before - 1);
  Mess_UnloadFont();
  EXPECT_EQ(free_rows(), before);
}

}  // namespace
