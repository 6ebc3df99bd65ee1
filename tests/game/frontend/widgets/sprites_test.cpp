// Sliced pictures, sprites, captures and the 2D drawing functions: the slice layout and its copy
// in video memory, the exact quads linked at the 2D depths, captures of black, laid-out sizes,
// slices the packer cannot place, and the boxes, clipping and depth halves.
#include <gtest/gtest.h>

#include "game/frontend/widgets/widgets.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/frontend/frontend_test.h"

namespace {

// The tests build pictures with known pixels, pack them into video memory or capture them from it,
// and draw them. They then check video memory word by word and the packets found at given ordering
// table entries. A picture has to be packed before its ordinary draw, because the quads take their
// texture coordinates from the slices' places. Drawing also steps the global Gfx2DDepth, so the
// entry where a packet is expected depends on what was drawn since the last reset.
class Sprites : public FrontEndTest {
 protected:
  // A 16-bit picture whose pixel (x, y) is x + 100 y + 1.
  static u16* numbered(s32 w, s32 h) {
    u16* p = static_cast<u16*>(Mem_NewX(u32(w * h) * 2, 1, 1));
    for (s32 y = 0; y < h; ++y)
      for (s32 x = 0; x < w; ++x) p[y * w + x] = u16(x + 100 * y + 1);
    return p;
  }
  // A slice width or height of 0 leaves the picture undivided in that direction.
  static SlicedImage* image(u16* pixels, s32 w, s32 h, s32 sw, s32 sh, s32 depth, u16 clut) {
    return SlicedImage_SlicedImage(static_cast<SlicedImage*>(CClass_New(sizeof(SlicedImage))), pixels, w, h, sw, sh,
                                   depth, clut);
  }
  static const POLY_FT4& quad(u32 at) { return psx_ref<POLY_FT4>(at); }
};

TEST_F(Sprites, SlicesAreColumnsOfRowsRoundedUpWithANarrowerLastColumn) {
  // 70 x 5 words in 32 x 2 slices: columns of 32, 32 and 6 words, rows of 2, 2 and 1 lines.
  SlicedImage* s = image(numbered(70, 5), 70, 5, 32, 2, 16, 0);
  EXPECT_EQ(s->columns, 3);
  EXPECT_EQ(s->rows, 3);
  // Column by column: the second column's first row follows the whole first column.
  EXPECT_EQ(s->pixels[0], 1);
  // Rows inside a column follow each other at the column's own width. Word 32 is therefore pixel
  // (0, 1), worth 101, and in the last column, only 6 wide, word 326 is pixel (64, 1), worth 64 +
  // 100 + 1 = 165.
  EXPECT_EQ(s->pixels[32], 101);
  EXPECT_EQ(s->pixels[32 * 5], 33);
  EXPECT_EQ(s->pixels[64 * 5], 65);
  EXPECT_EQ(s->pixels[64 * 5 + 6], 165);
  SlicedImage_pack(s);
  ASSERT_EQ(s->packed, 1);
  for (s32 r = 0; r < 3; ++r) {
    for (s32 c = 0; c < 3; ++c) {
      // The places are indexed row by row, although the pixels are stored column by column.
      const RECT& place = s->slices[r * 3 + c];
      EXPECT_EQ(place.w, c == 2 ? 6 : 32) << c;
      EXPECT_EQ(place.h, r == 2 ? 1 : 2) << r;
      for (s32 j = 0; j < place.h; ++j)
        for (s32 i = 0; i < place.w; ++i)
          ASSERT_EQ(vram(place.x + i, place.y + j), u16(c * 32 + i + 100 * (r * 2 + j) + 1)) << c << "," << r;
    }
  }
  const u32 free_packed = PackUsedList;
  vdelete<VTABLE_AT_FRONT_END>(s);
  EXPECT_NE(PackUsedList, free_packed);  // the slices went back to the packer
  EXPECT_EQ(psx_ref<u32>(psx_addr(s)), FrontEndCClass_vtable_addr);
}

TEST_F(Sprites, AnEightBitPictureCountsWordsAndItsQuadsCarryPageAndPalette) {
  // 100 pixels are 50 words: a column of 32 words and one of 18.
  u8* pixels = static_cast<u8*>(Mem_NewX(100 * 3, 1, 1));
  for (int i = 0; i < 300; ++i) pixels[i] = u8(i);
  SlicedImage* s = image(reinterpret_cast<u16*>(pixels), 100, 3, 32, 0, 8, 0x1234);
  EXPECT_EQ(s->width, 50);
  EXPECT_EQ(s->columns, 2);
  EXPECT_EQ(s->rows, 1);
  SlicedImage_pack(s);
  SlicedImage_draw(s, 10, 20, 0, 128, 100, 90, 0, 0);
  // Both quads went to entry 4097; the depth stepped once per quad.
  const std::vector<u32> at = linked_at(4097);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(Gfx2DDepth, 4093);
  const POLY_FT4& second = quad(at[0]);  // linked last
  const POLY_FT4& first = quad(at[1]);
  EXPECT_EQ(first.tag >> 24, 9u);
  EXPECT_EQ(first.code, 0x2c);
  EXPECT_EQ(first.r0, 128);
  EXPECT_EQ(first.g0, 100);
  EXPECT_EQ(first.b0, 90);
  // Widths on screen are in pixels, two to a word: the 32-word column covers 10 to 74 and the
  // 18-word one 74 to 110.
  EXPECT_EQ(first.x0, 10);
  EXPECT_EQ(first.x1, 74);
  EXPECT_EQ(first.y0, 20);
  EXPECT_EQ(first.y2, 23);
  EXPECT_EQ(second.x0, 74);
  EXPECT_EQ(second.x1, 110);
  const RECT& p0 = s->slices[0];
  const RECT& p1 = s->slices[1];
  // A texture page is 64 words wide and 256 lines high, and u counts 8-bit texels, so the word
  // offset within the page is doubled.
  EXPECT_EQ(first.u0, u8((p0.x % 64) * 2));
  EXPECT_EQ(first.u1, u8((p0.x % 64) * 2 + 64));
  EXPECT_EQ(first.v0, u8(p0.y % 256));
  EXPECT_EQ(first.v2, u8(p0.y % 256 + 3));
  EXPECT_EQ(second.u1, u8((p1.x % 64) * 2 + 36));
  EXPECT_EQ(first.clut, 0x1234);
  EXPECT_EQ(first.tpage, GetTPage(1, 0, p0.x, p0.y));
  EXPECT_EQ(first.tpage & 0x180, 0x80);
  // The packed copy is the picture's bytes, two per word.
  EXPECT_EQ(vram(p0.x, p0.y), 0x0100);
  // Row 2 starts at byte 200 and the second column 64 bytes further on, at 264. Stored as u8,
  // bytes 264 and 265 are 8 and 9, and the low byte comes first in the word.
  EXPECT_EQ(vram(p1.x, p1.y + 2), 0x0908);  // bytes 264 and 265 of the picture
  vdelete<VTABLE_AT_FRONT_END>(s);
}

TEST_F(Sprites, CodesForRawSemiTransparentAndFixedDrawing) {
  SlicedImage* s = image(numbered(16, 8), 16, 8, 0, 0, 16, 0);
  SlicedImage_pack(s);
  struct Case {
    s32 fixed, r, semi;
    u8 code;
    u32 entry;
    s32 depth_after;
  };
  // A red of -1 asks for the texture's raw colours and sets bit 0 of the code; semi-transparency
  // sets bit 1. Fixed drawing goes to entry 0 and leaves the depth at 4095, while the others use
  // the current depth and step it down by one.
  const Case cases[] = {{0, 128, 0, 0x2c, 4097, 4094}, {0, -1, 0, 0x2d, 4097, 4094},
                        {0, 128, 1, 0x2e, 4097, 4094}, {0, -1, 1, 0x2f, 4097, 4094},
                        {1, 128, 0, 0x2c, 0, 4095}};
  for (const Case& c : cases) {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
    SlicedImage_draw(s, 0, 0, c.fixed, c.r, 128, 128, c.semi, 0);
    const std::vector<u32> at = linked_at(c.entry);
    ASSERT_EQ(at.size(), 1u) << int(c.code);
    EXPECT_EQ(quad(at[0]).code, c.code);
    EXPECT_EQ(quad(at[0]).tpage & 0x180, 0x100);  // 15-bit
    EXPECT_EQ(quad(at[0]).clut, 0);
    EXPECT_EQ(Gfx2DDepth, c.depth_after) << int(c.code);
  }
  vdelete<VTABLE_AT_FRONT_END>(s);
}

TEST_F(Sprites, SuccessiveDrawsGoDownTheDepthsAndTheHalvesAre4096Apart) {
  Gfx2D_ResetDepth();
  DrawColoredBox(1, 2, 30, 40, 10, 20, 30);
  DrawColoredBox(5, 6, 7, 8, 1, 2, 3);
  SetClippingBox(0, 0, 320, 240);
  // The entry is two above the depth at the time of the call: 4095 gives 4097, then 4094 gives
  // 4096 and 4093 gives 4095. The clipping box takes a depth of its own, so it keeps its place in
  // the order of the draws.
  ASSERT_EQ(linked_at(4097).size(), 1u);
  ASSERT_EQ(linked_at(4096).size(), 1u);
  ASSERT_EQ(linked_at(4095).size(), 1u);
  const POLY_F4& box = psx_ref<POLY_F4>(linked_at(4097)[0]);
  EXPECT_EQ(box.tag >> 24, 5u);
  EXPECT_EQ(box.code, 0x28);
  EXPECT_EQ(box.r0, 10);
  EXPECT_EQ(box.x0, 1);
  EXPECT_EQ(box.y0, 2);
  // The third and fourth arguments are a size, not a corner: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(box.x3, 31);
  EXPECT_EQ(box.y3, 42);
  EXPECT_EQ(psx_ref<u32>(linked_at(4095)[0]) >> 24, 2u);  // the drawing-area packet
  EXPECT_EQ(Gfx2DDepth, 4092);
  // Moves the depth up by 4096, from 4092 to 8188, keeping the position reached within the half.
  // Asking for the half already in use changes nothing, so the call can be repeated.
  Gfx2D_SwitchDepth(1);
  EXPECT_EQ(Gfx2DDepth, 8188);
  Gfx2D_SwitchDepth(1);
  EXPECT_EQ(Gfx2DDepth, 8188);
  Gfx2D_SwitchDepth(0);
  EXPECT_EQ(Gfx2DDepth, 4092);
  Gfx2D_ResetDepth();
  EXPECT_EQ(Gfx2DHalf, 0);
  EXPECT_EQ(Gfx2DDepth, 4095);
}

TEST_F(Sprites, ADepthBeyondTheTableWarnsAndStaysInsideIt) {
  // The flag is global, so it is put back once the output has been captured.
  const int saved_trace = trace_enabled;
  trace_enabled = 1;
  testing::internal::CaptureStdout();
  Gfx2DDepth = 8192;
  DrawColoredBox(0, 0, 4, 4, 1, 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  trace_enabled = saved_trace;
  EXPECT_NE(out.find("\nOT_entry is 8192"), std::string::npos) << out;
  // A depth past the end is drawn at the last entry, and a negative one at entry 0, so the packet
  // is linked either way.
  EXPECT_EQ(linked_at(DB_OT_ENTRIES - 1).size(), 1u);
  Gfx2DDepth = -10;
  DrawColoredBox(0, 0, 4, 4, 1, 1, 1);
  EXPECT_EQ(linked_at(0).size(), 1u);
}

TEST_F(Sprites, ABlackCaptureDrawsOpaqueBlack) {
  // The diagonal is set to 0x0000, which the PlayStation's GPU treats as transparent in a texture.
  // The capture must store it as 0x8000, black with the top bit set, or the old background would
  // not cover what was drawn over it. Other values are kept as they are.
  for (s32 y = 0; y < 4; ++y)
    for (s32 x = 0; x < 6; ++x) set_vram(100 + x, 50 + y, x == y ? 0x0000 : u16(0x1000 + x));
  Sprite* capture = Sprite_NewCapture(100, 50, 6, 4, 1, 32, 128);
  EXPECT_EQ(capture->width, 6);
  EXPECT_EQ(capture->depth, 16);
  const RECT& place = capture->image->slices[0];
  for (s32 y = 0; y < 4; ++y)
    for (s32 x = 0; x < 6; ++x) EXPECT_EQ(vram(place.x + x, place.y + y), x == y ? 0x8000 : u16(0x1000 + x));
  Sprite_draw(capture, 100, 50, 0, 128, 128, 128);
  const std::vector<u32> at = linked_at(4097);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(quad(at[0]).x1 - quad(at[0]).x0, 6);
  vdelete<VTABLE_AT_FRONT_END>(capture);
}

TEST_F(Sprites, APictureWithALayoutSizeIsDrawnStretchedToIt) {
  psx_region::Bmp b;
  b.width = 128;
  b.height = 22;
  b.palette = {{255, 0, 255}, {10, 20, 30}};
  b.pixels.assign(128 * 22, 1);
  use_data_files({{"paused.bmp", psx_region::write_bmp8(b)}});
  data_set_dreamcast(true);
  Sprite* sprite = Sprite_New("paused.bmp", 1, 32, 128);
  // The sprite takes its size from the layout, twice the picture's 128 x 22, and not from the
  // file.
  EXPECT_EQ(sprite->width, 256);
  EXPECT_EQ(sprite->height, 44);
  Sprite_draw(sprite, 0, 0, 1, 128, 128, 128);
  const std::vector<u32> at = linked_at(0);
  // The picture's 128 pixels are 64 words, which makes two columns of 32. Each shows 64 texels
  // across 128 pixels of screen, so the second runs from 128 to 256.
  ASSERT_EQ(at.size(), 2u);  // 128 pixels in columns of 64
  const POLY_FT4& last = quad(at[0]);
  EXPECT_EQ(last.x0, 128);
  EXPECT_EQ(last.x1, 256);
  EXPECT_EQ(last.y3, 44);
  EXPECT_EQ(last.u1 - last.u0, 64);  // the texels stay the picture's
  vdelete<VTABLE_AT_FRONT_END>(sprite);
}

TEST_F(Sprites, SlicesThePackerCannotPlaceStayEmptyAndDrawNothing) {
  // 512 x 512 words cannot fit beside a 640-wide frame buffer.
  SlicedImage* s = image(numbered(512, 512), 512, 512, 64, 128, 16, 0);
  SlicedImage_pack(s);
  int placed = 0, empty = 0;
  // There are 8 columns of 4 rows, 32 slices in all. One without a place has width 0, which is how
  // drawing knows to skip it.
  for (s32 i = 0; i < s->rows * s->columns; ++i) (s->slices[i].w ? placed : empty)++;
  EXPECT_GT(placed, 0);
  EXPECT_GT(empty, 0);
  SlicedImage_draw(s, 0, 0, 0, 128, 128, 128, 0, 0);
  EXPECT_EQ(linked_at(4097).size(), u32(placed));
  // Unpacking drops the list of places, and the picture can still be deleted afterwards.
  SlicedImage_unpack(s);
  EXPECT_EQ(s->slices, nullptr);
  vdelete<VTABLE_AT_FRONT_END>(s);
}

TEST_F(Sprites, AnUnpackedPictureStreamsItsSlicesThroughOneScratchRectangle) {
  std::vector<std::vector<u32>> drawn;
  // Static because a lambda that captures nothing is needed for a plain function pointer, so it
  // cannot reach the local vector by itself.
  static std::vector<std::vector<u32>>* sink;
  sink = &drawn;
  psx_test_redirect(at::DrawPrim.address, +[](const void* p) {
    const u32* w = static_cast<const u32*>(p);
    // Copies the whole packet, its tag and 9 words, so that later calls cannot change what was
    // recorded.
    sink->push_back(std::vector<u32>(w, w + 10));
  });
  SlicedImage* s = image(numbered(40, 3), 40, 3, 32, 2, 16, 0);
  // The picture was never packed, so each slice is loaded over the one before it in the same
  // place. Each quad must be drawn at once through DrawPrim: linked into the table for later, all
  // of them would show the last slice.
  SlicedImage_rotateDraw(s, 200, 100);
  ASSERT_EQ(drawn.size(), 4u);  // two columns of two rows, in storage order
  const auto corner = [&](u32 i) {
    const POLY_FT4* q = reinterpret_cast<const POLY_FT4*>(drawn[i].data());
    return std::pair<int, int>(q->x0, q->y0);
  };
  EXPECT_EQ(corner(0), std::make_pair(200, 100));
  EXPECT_EQ(corner(1), std::make_pair(200, 102));
  EXPECT_EQ(corner(2), std::make_pair(232, 100));
  EXPECT_EQ(corner(3), std::make_pair(232, 102));
  const POLY_FT4* last = reinterpret_cast<const POLY_FT4*>(drawn[3].data());
  EXPECT_EQ(last->code, 0x2d);
  // The last slice is what remains after a column of 32 and a row of 2: 40 - 32 = 8 wide and 3 - 2
  // = 1 high.
  EXPECT_EQ(last->x1 - last->x0, 8);
  EXPECT_EQ(last->y2 - last->y0, 1);
  // The scratch rectangle holds the last slice.
  const RECT& scratch = s->slices[0];
  // Its first pixel is (32, 2), numbered 32 + 200 + 1 = 233.
  EXPECT_EQ(vram(scratch.x, scratch.y), 233);
  vdelete<VTABLE_AT_FRONT_END>(s);
}

TEST_F(Sprites, AnEraseSpritePutsItsRectangleBack) {
  for (s32 x = 0; x < 8; ++x) set_vram(10 + x, 10, u16(0x2000 + x));
  // The rectangle is saved when the object is made, so this has to come before anything is drawn
  // over it.
  EraseSprite* e = EraseSprite_New(10, 10, 8, 1);
  for (s32 x = 0; x < 8; ++x) set_vram(10 + x, 10, 0x7fff);
  EraseSprite_restore(e);
  for (s32 x = 0; x < 8; ++x) EXPECT_EQ(vram(10 + x, 10), u16(0x2000 + x));
  const u32 before = heap_free();
  vdelete<VTABLE_AT_FRONT_END>(e);
  EXPECT_GT(heap_free(), before);
}

}  // namespace
