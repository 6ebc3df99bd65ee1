// Level textures: entries by checksum, their upload into video memory with their palettes,
// shared textures, the packer's refusals, Dreamcast textures and texture animation packets.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/engine/texture/texture.h"
#include "gpu/libgpu/libgpu.h"
#include "media/dreamcast/dreamcast.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

// Takes textures from region files through loading, placing and clearing, and compares the
// engine's entries with video memory and the packer's lists. A test describes textures and
// palettes with psx_region types, writes them as region files, loads those by name and finds the
// resulting entries by checksum. psx_region::Texture is the source description and ::Texture the
// engine's entry, so both need their qualifier here. The packer's lists are global: tests compare
// rectangle counts with one taken before loading, or replace PackFreeList first to force a
// placement.
class Textures : public streaming_test::StreamingTest {
 protected:
  // The texture's pixels as video memory shows them: palette index -> CLUT colour.
  void expect_uploaded(const psx_region::Texture& want, const Palette& pal) {
    ::Texture* t = Spool_FindTextureEntry(want.checksum);
    // A failed ASSERT leaves this helper but not the test that called it, so it protects the reads
    // of t below and nothing in the caller.
    ASSERT_TRUE(t) << std::hex << want.checksum;
    ASSERT_EQ(t->state & texture_state_mask, texture_in_vram);
    std::vector<u16> words = vram_words(want);
    // Video memory is addressed in 16-bit words, holding two 8-bit or four 4-bit pixels. Rows
    // round up to whole words: 13 pixels of 8 bits take 7 words, 40 of 4 bits take 10.
    u32 row_words = want.kind == kind_8bit ? (want.width + 1u) / 2 : (want.width + 3u) / 4;
    for (u32 y = 0; y < want.height; ++y)
      for (u32 w = 0; w < row_words; ++w)
        ASSERT_EQ(vram(t->x + s32(w), t->y + s32(y)), words[y * row_words + w]) << "word " << w << " row " << y;
    std::vector<u16> colours = keyed_colours(pal.colours);
    // A CLUT id keeps x in units of 16 words in its low six bits and the row above them.
    s32 cx = (t->clut & 63) * 16, cy = t->clut >> 6;
    for (u32 i = 0; i < colours.size(); ++i) ASSERT_EQ(vram(cx + s32(i), cy), colours[i]) << "colour " << i;
    ASSERT_TRUE(texture_palette(t));
    EXPECT_EQ(texture_palette(t)->checksum, pal.checksum);
  }
  static u32 used_rects() {
    u32 n = 0;
    for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next) ++n;
    return n;
  }
  // Matches the rectangle's top left corner exactly; a point inside one gives nullptr.
  static const TSPack* used_at(s32 x, s32 y) {
    for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next)
      if (psx_ptr<TSPack>(at)->x == x && psx_ptr<TSPack>(at)->y == y) return psx_ptr<TSPack>(at);
    return nullptr;
  }
};

Region one_model_region(std::vector<psx_region::Texture> textures, std::vector<Palette> palettes) {
  Region r;
  r.textures = std::move(textures);
  r.palettes = std::move(palettes);
  r.models.push_back(box_model(checksum_of("box"), 10, 10, 10, 0));
  return r;
}

TEST_F(Textures, EntriesHashByChecksumAndTheWalkMayRemoveWhatItReturns) {
  std::set<u32> made;
  for (u32 i = 0; i < 40; ++i) {
    // Multiples of 0x200 leave the low bits to i % 3, so 40 distinct checksums share the low parts
    // 0, 1 and 2. They are odd just where i % 3 is 1, and those 13 are the ones removed during the
    // walk.
    u32 c = i * 0x200 + (i % 3);  // three buckets, many entries each
    NewTextureEntry(c);
    made.insert(c);
  }
  EXPECT_EQ(Spool_FindTextureEntry(0x200 * 7 + 1)->checksum, 0x200u * 7 + 1);
  EXPECT_EQ(Spool_FindTextureEntry(0x12345), nullptr);
  std::set<u32> seen;
  GotoStartOfTextureList();
  // The walk has to go on after the entry just returned is removed, so it cannot depend on that
  // entry's link afterwards. A failed insert would mean an entry came up twice.
  while (::Texture* t = NextTexture()) {
    EXPECT_TRUE(seen.insert(t->checksum).second);
    if (t->checksum % 2) RemoveTextureEntry(t);
  }
  EXPECT_EQ(seen, made);
  for (u32 c : made) EXPECT_EQ(Spool_FindTextureEntry(c) != nullptr, c % 2 == 0) << c;
}

TEST_F(Textures, ARegionsTexturesShowTheirPixelsThroughTheirPalettes) {
  Palette p16 = gradient_palette(0x16, 16, 3), p256 = gradient_palette(0x256, 256, 0);
  psx_region::Texture a = checker_texture(0xA, kind_8bit, 32, 32, p256.checksum);
  psx_region::Texture b = checker_texture(0xB, kind_4bit, 40, 20, p16.checksum, 2);
  psx_region::Texture odd = checker_texture(0xC, kind_8bit, 13, 7, p256.checksum, 1);
  use_region_files({{"TEX", one_model_region({a, b, odd}, {p16, p256})}});
  ASSERT_EQ(load("tex"), 0);
  expect_uploaded(a, p256);
  expect_uploaded(b, p16);
  expect_uploaded(odd, p256);

  ::Texture* t = Spool_FindTextureEntry(0xC);
  EXPECT_EQ(used_at(t->x, t->y)->w, 7);  // 14 pixels
  // Corners name the last texel, not the one past it: width 13 adds 12, and height 7 adds 6 below.
  EXPECT_EQ(t->u1, u8(t->u0 + 12));
  EXPECT_EQ(t->v2, u8(t->v0 + 6));
  EXPECT_EQ(t->u3, t->u1);
  EXPECT_EQ(t->v3, t->v2);
  EXPECT_EQ(t->tpage, GetTPage(1, 0, t->x, t->y));
  u32 u = (t->x & 63) * 2;
  // The GPU's texture window command counts in units of 8 texels: masks in the low ten bits,
  // offsets above. Width 13 gives -13 >> 3 = -2, a mask of 0x1E; height 7 gives -1, a mask of
  // 0x1F.
  EXPECT_EQ(t->window, 0xE2000000u | ((u32(t->y) << 12) & 0xF8000) | ((u << 7) & 0x7C00) | ((u32(-7) << 2) & 0x3E0) |
                           (u32(-13 >> 3) & 0x1F));
  EXPECT_EQ(Spool_FindTextureEntry(0xB)->tpage, GetTPage(0, 0, Spool_FindTextureEntry(0xB)->x, Spool_FindTextureEntry(0xB)->y));
  // A palette's usage counts the textures that refer to it, a texture's the regions that loaded
  // it.
  EXPECT_EQ(texture_palette(t)->usage, 2);  // a and odd
  EXPECT_EQ(t->usage, 1);
}

TEST_F(Textures, AFourBitTextureAtWord650StartsAtU40) {
  Palette p16 = gradient_palette(0x16, 16);
  // Emptying the free list leaves the rectangle below as the sole place to pack into. Its x of 650
  // is 10 words into the page that starts at 640, and at four texels a word that makes u 40.
  PackFreeList = 0;
  Pack_NewFree(650, 300, 50, 100);
  use_region_files({{"TEX", one_model_region({checker_texture(0xB, kind_4bit, 64, 16, p16.checksum)}, {p16})}});
  load("TEX");
  ::Texture* t = Spool_FindTextureEntry(0xB);
  EXPECT_EQ(t->x, 650);
  EXPECT_EQ(t->u0, 40);
  EXPECT_EQ(t->u1, 40 + 63);
}

TEST_F(Textures, TheReflectionTexturesArePackedWithOptionTwo) {
  Palette p = gradient_palette(0x99, 256);
  use_region_files({{"TEX", one_model_region({checker_texture(texture_checksum_reflection, kind_8bit, 64, 64, 0x99),
                                              checker_texture(0x1234, kind_8bit, 64, 64, 0x99)},
                                             {p})}});
  load("TEX");
  ::Texture* r = Spool_FindTextureEntry(texture_checksum_reflection);
  EXPECT_EQ(used_at(r->x, r->y)->mode, 2);
  // 64 texels at two a word are 32 words wide, so the texture is aligned to its own size both
  // ways.
  EXPECT_EQ(r->x % 32, 0);
  EXPECT_EQ(r->y % 64, 0);
  ::Texture* other = Spool_FindTextureEntry(0x1234);
  EXPECT_EQ(used_at(other->x, other->y)->mode, 0);
}

TEST_F(Textures, ASharedTextureIsUploadedOnceAndFreedWithItsLastRegion) {
  Palette p = gradient_palette(0x77, 256, 1);
  psx_region::Texture shared = checker_texture(0x5A, kind_8bit, 32, 16, 0x77);
  use_region_files({{"ONE", one_model_region({shared}, {p})}, {"TWO", one_model_region({shared}, {p})}});
  u32 rects = used_rects();
  s32 one = load("ONE");
  ::Texture* t = Spool_FindTextureEntry(0x5A);
  // Copied because the entry is gone once the last region is cleared, when the place is looked up
  // again.
  s16 x = t->x, y = t->y;
  s32 two = load("TWO");
  EXPECT_EQ(used_rects(), rects + 1);
  EXPECT_EQ(t->usage, 2);
  EXPECT_EQ(t->x, x);
  ClearRegion(one, 1, 0);
  EXPECT_EQ(Spool_FindTextureEntry(0x5A), t);
  EXPECT_EQ(t->usage, 1);
  expect_uploaded(shared, p);
  ClearRegion(two, 1, 0);
  EXPECT_EQ(Spool_FindTextureEntry(0x5A), nullptr);
  EXPECT_EQ(used_at(x, y), nullptr);
  EXPECT_EQ(used_rects(), rects);
  // Unlike the texture's entry, the palette's is still found, with no users left.
  EXPECT_EQ(Pal_FindPaletteEntry(0x77)->usage, 0);
}

TEST_F(Textures, WhatCannotBePlacedIsLeftOutAndAMissingPaletteGivesClutZero) {
  Palette p = gradient_palette(0x77, 256);
  psx_region::Texture no_palette = checker_texture(0x1, kind_8bit, 8, 8, 0xDEAD);
  // Needs 64 words by 128 rows, twice the height of the 64 by 64 space made below, while the 8 by
  // 8 textures take 4 words by 8 rows each. Standing between them, it shows that a refusal does
  // not stop the textures after it.
  psx_region::Texture big = checker_texture(0x2, kind_8bit, 128, 128, 0x77);
  psx_region::Texture stray = checker_texture(0x3, kind_8bit, 8, 8, 0x77);
  Region r = one_model_region({no_palette, big, stray}, {p});
  use_region_files({{"TEX", r}});
  PackFreeList = 0;
  Pack_NewFree(512, 300, 64, 64);  // room for the small ones only
  testing::internal::CaptureStderr();
  load("TEX");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no room in video memory for texture 00000002"), std::string::npos) << log;
  EXPECT_NE(log.find("texture 00000001 has no palette 0000dead"), std::string::npos) << log;
  EXPECT_EQ(Spool_FindTextureEntry(0x2)->state & texture_state_mask, 0);
  EXPECT_EQ(Spool_FindTextureEntry(0x1)->clut, 0);
  EXPECT_EQ(Spool_FindTextureEntry(0x1)->palette, 0u);
  EXPECT_EQ(Spool_FindTextureEntry(0x1)->state & texture_state_mask, texture_in_vram);
  EXPECT_EQ(Spool_FindTextureEntry(0x3)->state & texture_state_mask, texture_in_vram);
}

TEST_F(Textures, ARecordNamingAnEntryPastTheTableIsSkipped) {
  Palette p = gradient_palette(0x77, 256);
  std::string file = write_region(one_model_region({checker_texture(0x1, kind_8bit, 8, 8, 0x77)}, {p}));
  // The one record follows its offset word; its index is 12 bytes in.
  u32 offset;
  std::memcpy(&offset, &file[file.size() - 20 - 64 - 4], 4);
  // Makes sure the last 84 bytes are the record, 20 of header and 8 x 8 pixels, before a byte in
  // it is changed.
  ASSERT_EQ(offset, file.size() - 20 - 64);
  // The region has one texture, so 0 is the one index in range.
  file[offset + 12] = 5;
  use_data_files({{"TEX.PSX", file}});
  u32 rects = used_rects();
  load("TEX");
  EXPECT_EQ(used_rects(), rects);
  EXPECT_EQ(Spool_FindTextureEntry(0x1)->state & texture_state_mask, 0);
}

// A Dreamcast texture of the registry takes its number as its palette word; the registry counts
// the region's use of it while the region is loaded.
TEST_F(Textures, DreamcastTexturesAreCountedNotPlaced) {
  dc_textures_forget();
  const std::vector<u8> pixels(64 * 64 * 2, 0);
  // Takes number 1, so the texture under test gets 2 and its number differs from a first or zero
  // one.
  dc_texture_register(0x0C, 8, 8, 0, 1, pixels.data(), 8 * 8 * 2);  // another before it
  const int number = dc_texture_register(0xDC, 64, 64, 0, 1, pixels.data(), static_cast<u32>(pixels.size()));
  ASSERT_EQ(number, 2);
  psx_region::Texture dc{0xDC, kind_dreamcast, 0, 64, 64, {}, 0, true};
  use_region_files({{"DC", one_model_region({dc}, {})}});
  u32 rects = used_rects();
  s32 region = load("DC");
  ::Texture* t = Spool_FindTextureEntry(0xDC);
  EXPECT_EQ(t->clut, number);
  EXPECT_EQ(dc_texture_get(number)->references, 1);
  EXPECT_EQ(t->tpage, 0x180);
  EXPECT_TRUE(texture_is_dreamcast(t));
  EXPECT_EQ(t->palette, 0u);
  EXPECT_EQ(t->u3, 255);
  EXPECT_EQ(t->v3, 255);
  EXPECT_EQ(t->state & texture_state_mask, texture_in_vram);
  EXPECT_EQ(used_rects(), rects);
  ClearRegion(region, 1, 0);
  EXPECT_EQ(dc_texture_get(number)->references, 0) << "the region's use ends with it";
  dc_textures_forget();
}

TEST_F(Textures, AnimationPacketsNameTheirTexturesAndAreFoundByName) {
  Palette p = gradient_palette(0x77, 256);
  Region r = one_model_region({checker_texture(0x10, kind_8bit, 16, 16, 0x77), checker_texture(0x11, kind_8bit, 8, 8, 0x77)},
                              {p});
  r.models.push_back(box_model(checksum_of("second"), 4, 4, 4, 1));
  r.chunks.push_back(texture_anims_chunk({{"FONT", {{1, 1}, {2, 0}}}, {"Shadow", {{3, 1}}}, {"LONGNAME", {{4, 0}}}}));
  use_region_files({{"ANIM", r}});
  s32 region = load("ANIM");
  ::Texture* t10 = Spool_FindTextureEntry(0x10);
  ::Texture* t11 = Spool_FindTextureEntry(0x11);
  TextureAnimFrame* font = Spool_FindAnim("font");
  ASSERT_TRUE(font);
  // The pointer found is to the first frame, with the count in the word just before it.
  EXPECT_EQ(psx_ptr<u32>(psx_addr(font))[-1], 2u);  // the frame count
  EXPECT_EQ(font[0].word, 1u);
  EXPECT_EQ(font[0].texture, psx_addr(t11));
  EXPECT_EQ(font[1].texture, psx_addr(t10));
  EXPECT_EQ(Spool_FindAnim("SHADOW")[0].texture, psx_addr(t11));
  EXPECT_EQ(Spool_FindAnim("LONGNAMES")[0].texture, psx_addr(t10));  // 8 characters agree
  EXPECT_EQ(Spool_FindAnim("FON"), nullptr);
  EXPECT_EQ(Spool_FindAnim("Sha"), nullptr);
  // Each frame that names a texture makes it semi-transparent and one texel larger.
  EXPECT_TRUE(t11->tpage & 0x20);
  // Two frames name each texture, so each grows by two: 0x11 is 8 wide and would end at u0 + 7,
  // 0x10 is 16 high and would end at v0 + 15.
  EXPECT_EQ(t11->u1, u8(t11->u0 + 7 + 2));
  EXPECT_EQ(t10->v2, u8(t10->v0 + 15 + 2));
  // Clearing the region forgets its packets.
  ClearRegion(region, 1, 0);
  EXPECT_EQ(AnimPacketList, 0u);
  EXPECT_EQ(Spool_FindAnim("font"), nullptr);
}

}  // namespace
