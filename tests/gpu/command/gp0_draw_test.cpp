// Drawing commands decoded into back-end calls, environment words and command lengths.
#include "gpu/command/gpu_state.h"
#include "tests/gpu/command/gpu_fixture.h"

namespace {

using Drawing = GpuTest;

TEST(Gp0Lengths, EveryCommandClassHasItsWordCount) {
  struct Case {
    u32 code, words;
  } cases[] = {
      {0x00, 1}, {0x01, 1}, {0x02, 3}, {0x1F, 1},              // class 0
      {0x20, 4}, {0x28, 5}, {0x24, 7}, {0x2C, 9},              // flat polygons
      {0x30, 6}, {0x38, 8}, {0x34, 9}, {0x3C, 12},             // shaded polygons
      {0x40, 3}, {0x48, 3}, {0x50, 4}, {0x58, 4},              // lines
      {0x60, 3}, {0x64, 4}, {0x68, 2}, {0x74, 3}, {0x7C, 3},   // rectangles
      {0x80, 4}, {0xA0, 3}, {0xC0, 3}, {0xE1, 1}, {0xFF, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(gp0_command_words(c.code << 24), c.words) << std::hex << c.code;
}

TEST_F(Drawing, ResetLeavesTheOnePixelClipAndOpenTextureWindow) {
  gp0({0x20FFFFFF, 0, 10, 10 << 16});
  ASSERT_EQ(rec().count(GpuCall::Triangle), 1u);
  const auto d0 = rec().drawn();
  const PrimState& s = d0[0].state;
  EXPECT_EQ(s.clip.left, 0);
  EXPECT_EQ(s.clip.top, 0);
  EXPECT_EQ(s.clip.right, 0);
  EXPECT_EQ(s.clip.bottom, 0);
  EXPECT_EQ(s.win_mask_x, 0xFF);
  EXPECT_EQ(s.win_offset_x, 0);
}

TEST_F(Drawing, ShadedTexturedQuadTakesClutPageAndOffset) {
  gp0({0xE5000000 | (static_cast<u32>(-8) & 0x7FF) | (16u << 11)});  // offset (-8, 16)
  // Raw, semi-transparent shaded textured quad (0x3F).
  gp0({0x3F102030, 100 | 50 << 16, (0x1234u << 16) | 0x0201,  // v0, clut, uv (1, 2)
       0x00405060, (static_cast<u32>(-4) & 0xFFFF) | 60 << 16, (0x0000019Fu << 16) | 0x0403,  // v1, page word
       0x00708090, 120 | 70 << 16, 0x0605, 0x00A0B0C0, 130 | 80 << 16, 0x0807});
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 2u);
  const GpuCall& t = d[0];
  EXPECT_EQ(t.v[0].x, 92);
  EXPECT_EQ(t.v[0].y, 66);
  EXPECT_EQ(t.v[1].x, -12);  // sign-extended 11-bit x plus the offset
  EXPECT_EQ(t.v[0].r, 0x30);
  EXPECT_EQ(t.v[0].b, 0x10);
  EXPECT_EQ(t.v[1].g, 0x50);
  EXPECT_EQ(t.v[0].u, 1);
  EXPECT_EQ(t.v[0].v, 2);
  EXPECT_TRUE(t.state.textured);
  EXPECT_TRUE(t.state.raw);
  EXPECT_TRUE(t.state.semi);
  // Page word 0x19F: x = 15 x 64, y = 256, abr 0, depth 3, which draws as 15-bit texels.
  EXPECT_EQ(t.state.tpage_x, 960);
  EXPECT_EQ(t.state.tpage_y, 256);
  EXPECT_EQ(t.state.depth, TEXEL_15BIT);
  EXPECT_EQ(t.state.clut_x, (0x1234 & 0x3F) * 16);
  EXPECT_EQ(t.state.clut_y, (0x1234 >> 6) & 0x1FF);
  // The second triangle is vertices 1, 2, 3.
  EXPECT_EQ(d[1].v[0].x, -12);
  EXPECT_EQ(d[1].v[2].x, 122);
  EXPECT_EQ(d[1].v[2].r, 0xC0);
  // The page word stays in the draw mode for the next primitive.
  gp0({0x20000000, 0, 1, 1 << 16});
  EXPECT_EQ(rec().drawn()[2].state.tpage_x, 960);
}

TEST_F(Drawing, RawNeedsTextureAndFlatPolygonsShareOneColour) {
  gp0({0x29112233, 0, 5, 5 << 16, 5 | 5 << 16});  // raw bit on an untextured quad
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_FALSE(d[0].state.raw);
  EXPECT_FALSE(d[0].state.textured);
  EXPECT_EQ(d[1].v[2].r, 0x33);
}

TEST_F(Drawing, QuadWhoseFirstTriangleSpans1024IsDrawnAsItsSecondOnly) {
  // v0 at x = -512, v1 at 511, v2 at 0: 1023 wide (kept); then v0 moved to -513: 1024 (dropped).
  gp0({0x28000000, static_cast<u32>(-513) & 0x7FF, 511, 10 << 16, 20 | 10 << 16});
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].v[0].x, 511);
  gp0({0x20000000, 0, 10, 512 << 16});  // 512 high: dropped
  EXPECT_EQ(rec().drawn().size(), 1u);
}

TEST_F(Drawing, RectanglePositionWrapsToElevenBitsAfterTheOffset) {
  gp0({0xE5000000 | 10 | 10u << 11});
  gp0({0x68FFFFFF, 1020 | 1020u << 16});  // 1 x 1 dot
  const auto d0 = rec().drawn();
  const GpuCall& r = d0[0];
  EXPECT_EQ(r.x, -1018);
  EXPECT_EQ(r.y, -1018);
  EXPECT_EQ(r.w, 1);
}

TEST_F(Drawing, RectangleSizesTexelsAndFlips) {
  gp0({0xE1003000});  // both flips
  gp0({0x75808080, 5 | 6 << 16, (0x4001u << 16) | 0x2010});  // raw textured 8 x 8 sprite
  gp0({0x64112233, 0, 0x0403, 300 | 200 << 16});           // textured, variable size
  gp0({0x7A000000, 0});                                    // 16 x 16 semi tile
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].w, 8);
  EXPECT_EQ(d[0].u, 0x10);
  EXPECT_EQ(d[0].v0, 0x20);
  EXPECT_EQ(d[0].state.clut_x, 16);
  EXPECT_EQ(d[0].state.clut_y, 0x100);
  EXPECT_TRUE(d[0].state.raw);
  EXPECT_TRUE(d[0].x_flip);
  EXPECT_TRUE(d[0].y_flip);
  EXPECT_EQ(d[1].w, 300);
  EXPECT_EQ(d[1].h, 200);
  EXPECT_EQ(d[1].r, 0x33);
  EXPECT_FALSE(d[1].state.raw);
  EXPECT_EQ(d[2].w, 16);
  EXPECT_TRUE(d[2].state.semi);
  EXPECT_FALSE(d[2].state.textured);
}

TEST_F(Drawing, FillRoundsItsSizeAndIgnoresTheEnvironment) {
  gp0({0xE5000000 | 100, 0x02123456, 0x1FF << 16 | 0x000F, 0x0001 | 0x10 << 16});
  const auto d0 = rec().drawn();
  const GpuCall& f = d0[0];
  EXPECT_EQ(f.kind, GpuCall::Fill);
  EXPECT_EQ(f.x, 0);  // x is taken in units of 16
  EXPECT_EQ(f.y, 0x1FF);
  EXPECT_EQ(f.w, 16);  // (1 + 15) rounded down to 16
  EXPECT_EQ(f.h, 16);
  EXPECT_EQ(f.colour, 0x02123456u);
  // Vram takes the fill as well, whatever the back end draws (the mask bit cleared), so that it
  // holds the same pixels with a window and without one.
  const u16 filled = 0x56 >> 3 | (0x34 >> 3) << 5 | (0x12 >> 3) << 10;
  EXPECT_EQ(pixel(0, 0x1FF), filled);
  EXPECT_EQ(pixel(15, 0x1FF), filled);
  EXPECT_EQ(pixel(16, 0x1FF), 0);
  EXPECT_EQ(pixel(0, 0), filled) << "the rows wrap to the top";
  EXPECT_EQ(pixel(0, 14), filled);
  EXPECT_EQ(pixel(0, 15), 0);
}

TEST_F(Drawing, LinesAndPolyLinesEndOnTheirTerminator) {
  gp0({0x40000010, 1 | 2 << 16, 3 | 4 << 16});  // plain line
  // Flat poly-line: vertices until a terminator in a vertex position.
  gp0({0x4A000020, 0, 10, 10 | 10 << 16, 0x55555555});
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  // Shaded poly-line: a terminator-looking word in a vertex position is a vertex.
  gp0({0x58000001, 0, 0x00000002, 20, 0x00000003, 0x50005000, 0x55555555});
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 1u + 2u + 2u);
  EXPECT_EQ(d[0].v[1].x, 3);
  EXPECT_EQ(d[0].v[1].r, 0x10);  // flat: both ends in the first colour
  EXPECT_TRUE(d[1].state.semi);
  EXPECT_EQ(d[2].v[0].x, 10);
  EXPECT_EQ(d[2].v[1].y, 10);
  EXPECT_EQ(d[3].v[1].x, 20);
  EXPECT_EQ(d[3].v[0].r, 1);
  EXPECT_EQ(d[3].v[1].r, 2);
  // The word that looked like a terminator was the vertex (0, 0).
  EXPECT_EQ(d[4].v[0].x, 20);
  EXPECT_EQ(d[4].v[0].r, 2);
  EXPECT_EQ(d[4].v[1].x, 0);
  EXPECT_EQ(d[4].v[1].r, 3);
}

TEST_F(Drawing, EnvironmentWordsSetClipOffsetWindowAndMask) {
  gp0({0xE2000000 | 0x1F << 15 | 0x03 << 10 | 0x1E << 5 | 0x0F,  // window
       0xE3000000 | 17 << 10 | 33, 0xE4000000 | 239 << 10 | 352,
       0xE5000000 | (static_cast<u32>(-1) & 0x7FF) | ((static_cast<u32>(-2) & 0x7FF) << 11), 0xE6000003,
       0xE1000000 | 0x2 << 5 | 1 << 7});
  gp0({0x20000000, 0, 1, 1 << 16});
  const auto d0 = rec().drawn();
  const PrimState& s = d0[0].state;
  EXPECT_EQ(s.clip.left, 33);
  EXPECT_EQ(s.clip.top, 17);
  EXPECT_EQ(s.clip.right, 352);
  EXPECT_EQ(s.clip.bottom, 239);
  EXPECT_EQ(s.win_mask_x, static_cast<u8>(~(0x0F * 8)));
  EXPECT_EQ(s.win_mask_y, static_cast<u8>(~(0x1E * 8)));
  EXPECT_EQ(s.win_offset_x, (0x03 & 0x0F) * 8);
  EXPECT_EQ(s.win_offset_y, static_cast<u8>((0x1F & 0x1E) * 8));
  EXPECT_TRUE(s.set_mask);
  EXPECT_TRUE(s.check_mask);
  EXPECT_EQ(s.abr, 2);
  EXPECT_EQ(s.depth, 1);
  EXPECT_EQ(d0[0].v[0].x, -1);
  EXPECT_EQ(d0[0].v[0].y, -2);
}

TEST_F(Drawing, ClipMatchingAMarginSurfaceIsWidenedWhileTheSurfaceIsThere) {
  // The answer for a clip is kept with the environment: a surface made or removed after the
  // clip was set must still count from the next primitive on.
  gp0({0xE3000000, 0xE4000000 | 239 << 10 | 511, 0x20000000, 0, 1, 1 << 16});
  rec().add_margin_surface({GpuClip{0, 0, 511, 239}, -64, 575});
  gp0({0x20000000, 0, 1, 1 << 16});
  rec().clear_margin_surfaces();
  gp0({0x20000000, 0, 1, 1 << 16});
  rec().add_margin_surface({GpuClip{0, 0, 511, 239}, -64, 575});
  gp0({0x20000000, 0, 1, 1 << 16});
  const auto d0 = rec().drawn();
  ASSERT_EQ(d0.size(), 4u);
  const s32 surfaces[4] = {0, 1, 0, 1}, lefts[4] = {0, -64, 0, -64}, rights[4] = {511, 575, 511, 575};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d0[i].state.surface, surfaces[i]) << i;
    EXPECT_EQ(d0[i].state.clip.left, lefts[i]) << i;
    EXPECT_EQ(d0[i].state.clip.right, rights[i]) << i;
  }
  // Another back end, with no surfaces, answers for itself.
  {
    ScopedRecordingBackend other;
    gp0({0x20000000, 0, 1, 1 << 16});
    ASSERT_EQ(other.recorder.drawn().size(), 1u);
    EXPECT_EQ(other.recorder.drawn()[0].state.surface, 0);
  }
  gp0({0x20000000, 0, 1, 1 << 16});
  EXPECT_EQ(rec().drawn().back().state.surface, 1);
  // The native 3D renderer asks for the same mapping.
  gp0({0xE5000000 | 256 | 120u << 11});
  s32 ox = 0, oy = 0;
  GpuClip clip{};
  EXPECT_EQ(gpu_get_offset_clip(&ox, &oy, &clip), 1);
  EXPECT_EQ(ox, 256);
  EXPECT_EQ(oy, 120);
  EXPECT_EQ(clip.left, -64);
  EXPECT_EQ(clip.bottom, 239);
}

TEST_F(Drawing, DitheringAndTheReplacementMarkInTheDrawState) {
  gp0({0xE1000200});  // dithering on
  gp0({0x20808080, 0, 1, 1 << 16});                                    // flat
  gp0({0x30808080, 0, 0x101010, 1, 0x202020, 1 << 16});                 // shaded
  gp0({0x24808080, 0, 0, 1, 0x0200 << 16, 1 << 16, 0});                  // modulated, sets depth 0
  gp0({0x25808080, 0, 0, 1, 0x0200 << 16, 1 << 16, 0});                  // raw
  gp0({0x60808080, 0, 1 << 16 | 1});                                    // rectangle
  gp0({0x40808080, 0, 1});                                              // flat line
  gp0({0xE1000000 | GPU_DRAW_MODE_REPLACEMENT, 0x65808080, 0, 7u << 16, 1 << 16 | 1});
  const auto d = rec().drawn();
  ASSERT_EQ(d.size(), 7u);
  const bool dithered[] = {false, true, true, false, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i].state.dither, dithered[i]) << "primitive " << i;
  EXPECT_EQ(d[6].state.depth, TEXEL_REPLACEMENT);
  EXPECT_EQ(d[6].state.clut_x, 7 * 16) << "the replacement texture's number stays in the CLUT word";
  gp0({0x24808080, 0, 0, 1, 0x0180 << 16, 1 << 16, 0});  // a page word without the mark
  EXPECT_EQ(rec().drawn()[7].state.depth, TEXEL_15BIT);
}

TEST_F(Drawing, ThePaletteCacheKeepsTheColoursItLoaded) {
  auto sprite = [&](u32 page, u32 clut) {
    gp0({0xE1000000 | page, 0x65808080, 0, clut << 16, 1 << 16 | 1});
    return rec().drawn().back().state;
  };
  Vram[500 * 1024 + 3] = 0x1234;
  EXPECT_EQ(sprite(0, 500 << 6).palette, nullptr) << "loaded from video memory";
  EXPECT_EQ(sprite(0, 500 << 6).palette, nullptr) << "video memory still holds it";
  gp0({0x80000000, 0, 500 << 16, 1 << 16 | 16});  // a copy over the palette
  const PrimState after_copy = sprite(0, 500 << 6);
  ASSERT_NE(after_copy.palette, nullptr);
  EXPECT_EQ(after_copy.palette[3], 0x1234);
  EXPECT_EQ(sprite(0x100, 500 << 6).palette, nullptr) << "15-bit texels bypass the cache";
  EXPECT_EQ(sprite(0, 500 << 6).palette_generation, after_copy.palette_generation);
  EXPECT_EQ(sprite(0x80, 500 << 6).palette, nullptr) << "8-bit texels need 256 entries: loaded again";
  gp0({0x80000000, 0, 500 << 16 | 200, 1 << 16 | 16});  // over entries 200-215
  const PrimState again = sprite(0, 500 << 6);
  ASSERT_NE(again.palette, nullptr) << "a 4-bit draw after an 8-bit one";
  EXPECT_NE(again.palette_generation, after_copy.palette_generation);
  gpu_write_gp1(0x00000000);
  gp0({0xE3000000, 0xE4000000 | 511 << 10 | 1023});
  EXPECT_EQ(sprite(0, 500 << 6).palette, nullptr) << "a reset empties the cache";
}

}  // namespace
