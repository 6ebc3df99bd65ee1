// The 8-bit BMP loaders: rows padded to 4 with the transparent index, the palette's magenta and
// black, pictures refused (and freed) for what their headers claim, the background drawn
// line-doubled, and the pixels of pictures that netpbm wrote against netpbm's own reading.
#include <gtest/gtest.h>

#include "tests/game/frontend/frontend_test.h"
#include "tests/support/unix_command.h"

namespace {

using psx_region::Bmp;

// Builds a picture whose rows stand top first and unpadded, so pixel (x, y) is at y * w + x. The
// tests use the same sum to find the colour they expect.
Bmp picture(u16 w, u16 h, u32 colours = 16) {
  Bmp b;
  b.width = w;
  b.height = h;
  // The entries are blue, green, red. With more than 16 colours the blue value wraps at 256, but
  // the green still tells the entries apart.
  for (u32 i = 0; i < colours; ++i) b.palette.push_back({u8(i * 16), u8(255 - i * 8), u8(i * 5 + 40)});
  // Both special colours are a little off on purpose: 250 and 252 become 31 in 5 bits, and 7 and 2
  // become 0. The loader has to recognise them in that reduced form. The remainder keeps the index
  // inside a shorter palette.
  b.palette[7 % colours] = {250, 0, 252};  // magenta: transparent
  b.palette[3 % colours] = {7, 2, 0};      // black: opaque
  // Each row is shifted by 3 indices against the one above, so rows in the wrong order or a wrong
  // row width show up as wrong colours.
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) b.pixels.push_back(u8((x + 3 * y) % colours));
  return b;
}

// Five bits a channel with red lowest. Entry 5 is blue 80, green 215, red 65, which gives 10, 26
// and 8 and so the word 0x2B48.
u16 colour15(const std::array<u8, 3>& bgr) { return u16(bgr[2] >> 3 | (bgr[1] >> 3) << 5 | (bgr[0] >> 3) << 10); }

class BmpLoaders : public FrontEndTest {
 protected:
  // Overwrites a header field in place, low byte first. The length of the file stays the same, so
  // only the claim in the header changes.
  static void put16(std::string& s, std::size_t at, u16 v) {
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8);
  }
};

TEST_F(BmpLoaders, RowsArePaddedToFourWithTheTransparentIndexAndThePaletteRowIsTaken) {
  // 638 is 2 short of a multiple of 4, so each row gets two padding bytes, at 638 and 639. They
  // hold 7, the index of the magenta entry.
  const Bmp b = picture(638, 3);
  const u32 before = heap_free();
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  // The loader takes over the heap copy. The test keeps no pointer to it and frees only the
  // pixels, so the heap balances at the end only if the loader freed the block.
  ASSERT_EQ(Load8BitBMP2(heap_copy(psx_region::write_bmp8(b)), &pixels, &w, &h, &clut), 1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 3);
  for (u32 y = 0; y < 3; ++y) {
    EXPECT_EQ(pixels[y * 640], b.pixels[y * 638]) << y;  // top row first
    EXPECT_EQ(pixels[y * 640 + 637], b.pixels[y * 638 + 637]) << y;
    EXPECT_EQ(pixels[y * 640 + 638], 7) << y;
    EXPECT_EQ(pixels[y * 640 + 639], 7) << y;
  }
  const s32 slot = 1;  // the first free row
  EXPECT_EQ(Pal256Free[slot], 0);
  EXPECT_EQ(clut, GetClut(Pal256X, Pal256Y + slot));
  EXPECT_EQ(vram(Pal256X + 7, Pal256Y + slot), 0x0000);
  // Black cannot be stored as 0, because that word means transparent; the top bit makes it opaque.
  EXPECT_EQ(vram(Pal256X + 3, Pal256Y + slot), 0x8000);
  EXPECT_EQ(vram(Pal256X + 5, Pal256Y + slot), colour15(b.palette[5]));
  EXPECT_EQ(vram(Pal256X + 16, Pal256Y + slot), 0x0000);  // past the 16 colours
  Mem_Delete(pixels);
  EXPECT_EQ(heap_free(), before);  // the BMP block went too
}

TEST_F(BmpLoaders, PicturesWhoseHeadersDoNotHoldAreRefusedAndFreed) {
  const std::string good = psx_region::write_bmp8(picture(20, 10));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case spoils one thing in a good file, so a refusal can only come from that one claim.
  std::vector<Case> cases;
  std::string s = good;
  put16(s, 28, 24);
  cases.push_back({"24 bits", s});
  s = good;
  put16(s, 46, 300);
  cases.push_back({"300 colours", s});
  s = good;
  put16(s, 18, 0);
  cases.push_back({"width 0", s});
  s = good;
  put16(s, 22, 0);
  cases.push_back({"height 0", s});
  s = good;
  // 4000 rows of 20 bytes would need 80000 bytes, while the block holds pixels for 10 rows.
  put16(s, 22, 4000);
  cases.push_back({"rows past the block", s});
  // 40 bytes end inside the header, before the colour count at 46.
  cases.push_back({"header cut", good.substr(0, 40)});
  for (const Case& c : cases) {
    const u32 before = heap_free();
    u8* pixels = nullptr;
    s32 w = -1, h = -1;
    u16 clut = 0;
    EXPECT_EQ(Load8BitBMP2(heap_copy(c.bytes), &pixels, &w, &h, &clut), 0) << c.what;
    EXPECT_EQ(heap_free(), before) << c.what;
    // A refusal must not use up a palette row, and w still being -1 shows that the results were
    // not written.
    EXPECT_EQ(Pal256Free[1], 1) << c.what;
    EXPECT_EQ(w, -1) << c.what;
    // Each call gets a fresh copy, since the loaders free the block even when they refuse it.
    LoadBMPToScreen(heap_copy(c.bytes));
    LoadBMPToDisplay(heap_copy(c.bytes));
    EXPECT_EQ(heap_free(), before) << c.what;
  }
  // Every palette row taken.
  for (u32 r = 1; r < pal256_rows; ++r) Pal256Free[r] = 0;
  // The picture itself is good here. Only the missing palette row refuses it, and the block must
  // still be freed.
  const u32 before = heap_free();
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  EXPECT_EQ(Load8BitBMP2(heap_copy(good), &pixels, &w, &h, &clut), 0);
  EXPECT_EQ(heap_free(), before);
}

TEST_F(BmpLoaders, APictureThatIsRefusedMakesAnEmptySpriteThatDrawsNothing) {
  std::string bad = psx_region::write_bmp8(picture(20, 10));
  put16(bad, 28, 4);
  use_data_files({{"bad.bmp", bad}, {"good.bmp", psx_region::write_bmp8(picture(20, 10))}});
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  EXPECT_EQ(Load8BitBMP("bad.bmp", &pixels, &w, &h, &clut), 0);
  // A refused picture still gives a sprite object, of size 0 by 0, which has to be deleted like
  // any other.
  Sprite* sprite = Sprite_New("bad.bmp", 1, 32, 128);
  EXPECT_EQ(sprite->width, 0);
  EXPECT_EQ(sprite->height, 0);
  Sprite_draw(sprite, 0, 0, 0, 128, 128, 128);
  Sprite_drawFaded(sprite, 0, 0, 0, 128, 128, 128);
  EXPECT_EQ(Gfx2DDepth, 4095);
  vdelete<VTABLE_AT_FRONT_END>(sprite);
  Sprite* good = Sprite_New("good.bmp", 1, 32, 128);
  EXPECT_EQ(good->width, 20);
  vdelete<VTABLE_AT_FRONT_END>(good);
  EXPECT_EQ(Pal256Free[1], 1);  // its palette row came back
}

TEST_F(BmpLoaders, TheBackgroundIsDrawnLineDoubledAndTheLoadingScreenAsItIs) {
  const Bmp b = picture(638, 240, 64);
  // A block is put here first, so that the 0 after the load shows that the loader cleared it.
  BackgroundPicture = psx_addr(Mem_NewX(64, 1, 1));
  LoadBMPToScreen(heap_copy(psx_region::write_bmp8(b)));
  EXPECT_EQ(BackgroundPicture, 0u);
  for (u32 y : {0u, 1u, 119u, 239u}) {
    for (u32 x : {0u, 1u, 300u, 637u}) {
      const u8 i = b.pixels[y * 638 + x];
      const u16 want = i == 7 ? 0 : i == 3 ? 0x8000 : colour15(b.palette[i]);
      EXPECT_EQ(vram(s32(x), s32(2 * y)), want) << x << "," << y;
      EXPECT_EQ(vram(s32(x), s32(2 * y + 1)), want) << x << "," << y;
    }
    EXPECT_EQ(vram(638, s32(2 * y)), 0);  // the padding is transparent
  }
  const Bmp l = picture(512, 240, 64);
  LoadBMPToDisplay(heap_copy(psx_region::write_bmp8(l)));
  EXPECT_EQ(vram(100, 10), colour15(l.palette[l.pixels[10 * 512 + 100]]));
  EXPECT_EQ(vram(100, 11), colour15(l.palette[l.pixels[11 * 512 + 100]]));
}

// Pictures of netpbm's ppmtobmp (odd widths, a magenta colour, palettes shorter than 256): each
// pixel's colour from the loader's palette row against netpbm's own reading of the file.
TEST_F(BmpLoaders, PicturesOfAnIndependentWriterDecodeAsItReadsThem) {
  const std::string dir = test_temp_dir("netpbm_bmp");
  // The widths need 3 bytes of padding each: the strides are 4, 16 and 40.
  for (int w : {1, 13, 37}) {
    const int h = 5;
    std::string ppm = "P3\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool magenta = (x + y) % 5 == 0;
        const int r = magenta ? 255 : (x * 37) % 256, g = magenta ? 0 : (y * 51) % 256, b = magenta ? 255 : 90;
        ppm += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
      }
    const std::string in = dir + "/in" + std::to_string(w) + ".ppm", bmp = dir + "/p" + std::to_string(w) + ".bmp",
                      dump = dir + "/d" + std::to_string(w) + ".ppm";
    ASSERT_TRUE(write_file(in, ppm));
    // One tool writes the BMP, another reads it back, and the plain text form lets the stream
    // below take the colours as numbers.
    ASSERT_EQ(run_unix_command("ppmtobmp -bpp=8 " + shell_quoted(unix_path(in)) + " > " + shell_quoted(unix_path(bmp)) +
                               " 2>/dev/null && bmptopnm " + shell_quoted(unix_path(bmp)) +
                               " 2>/dev/null | pnmtoplainpnm > " + shell_quoted(unix_path(dump))),
              0)
        << "netpbm (ppmtobmp, bmptopnm) is needed";
    const std::string file = read_file(bmp);
    ASSERT_EQ(u8(file[28]), 8);
    EXPECT_LT(u8(file[46]) | u8(file[47]) << 8, 256);  // a short palette
    std::istringstream d(read_file(dump));
    std::string magic;
    int dw = 0, dh = 0, max = 0;
    d >> magic >> dw >> dh >> max;
    ASSERT_EQ(dw, w);
    ASSERT_EQ(dh, h);
    // Deleting the pixels does not give the palette row back, so all rows are marked free before
    // each width.
    for (u32 r = 1; r < pal256_rows; ++r) Pal256Free[r] = 1;
    u8* pixels = nullptr;
    s32 stride = 0, height = 0;
    u16 clut = 0;
    ASSERT_EQ(Load8BitBMP2(heap_copy(file), &pixels, &stride, &height, &clut), 1) << w;
    EXPECT_EQ(stride, (w + 3) & ~3);
    // The clut word keeps the VRAM line above its low 6 bits.
    const s32 row = Pal256Y + s32(clut >> 6) - Pal256Y;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int r = 0, g = 0, b = 0;
        d >> r >> g >> b;
        const u16 got = vram(Pal256X + pixels[y * stride + x], row);
        // The same 5-bit view as the loader's: 248 and above is 31, and below 8 is 0.
        const bool magenta = r >= 248 && g == 0 && b >= 248;
        const u16 want = magenta ? 0 : (r < 8 && g < 8 && b < 8) ? 0x8000 : u16(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10);
        EXPECT_EQ(got, want) << w << ": " << x << "," << y;
      }
    Mem_Delete(pixels);
  }
}

}  // namespace
