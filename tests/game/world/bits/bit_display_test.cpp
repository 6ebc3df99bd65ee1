// Drawing every bit list into a view: each list's packets, slots and words, the glows' fade,
// projection and clamps, the poly-lines' pages, the chunks' culling, the pixels' sizes, the
// strips' shared edges, the full buffer, and what the GPU makes of the packets.
#include <gtest/gtest.h>

#include <functional>

#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "tests/game/world/bits/bits_fixture.h"

namespace {

class BitDisplay : public BitWorld {
 protected:
  void SetUp() override {
    BitWorld::SetUp();
    bit_calls().clear();
  }

  static u32 screen_of(const CVector& at) {
    s32 screen = 0;
    Transform(at, screen);
    return static_cast<u32>(screen);
  }
  static u32 xy(s32 x, s32 y) { return static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16; }
  static s32 x_of(u32 w) { return static_cast<s16>(w); }
  static s32 y_of(u32 w) { return static_cast<s16>(w >> 16); }
  void display() {
    at::Bit_DisplayAll();
  }
};

}  // namespace

TEST_F(BitDisplay, EveryListHasItsSlotKindAndWords) {
  using S = std::vector<Shape>;
  const struct {
    const char* list;
    std::function<void()> make;
    S expected;
  } cases[] = {
      {"special", [this] { make_bit<CBit>(BIT_LIST_SPECIAL_DISPLAY, 9); }, S{{7, 0x68, 2}}},
      {"glow", [this] { glow(units(0, 0, 1000)); },
       S{{250, 0xe1, 1}, {250, 0x3a, 8}, {250, 0x32, 6}, {250, 0x3a, 8}, {250, 0x32, 6}}},
      {"gouraud poly-line",
       [this] {
         poly_line<CGPolyLine>(BIT_LIST_G_POLY_LINE, units(0, 0, 1000), {{units(10, 0, 1000), 0x50ff0000}})
             ->start_colour = 0x50ffffff;
       },
       S{{250, 0x50, 4}}},
      {"poly-line",
       [this] {
         poly_line<CPolyLine>(BIT_LIST_POLY_LINE, units(0, 0, 1000), {{units(10, 0, 1000), 0x42ff0000}});
       },
       S{{250, 0xe1, 1}, {250, 0x42, 3}}},
      {"glass", [this] { glass(40, 50, 60); }, S{{500, 0xe1, 1}, {500, 0x22, 4}}},
      {"grind line",
       [this] {
         CGLine* l = make_bit<CGLine>(BIT_LIST_G_LINE, 6);
         l->colour0 = 0x52000080;
         l->colour1 = 0x55000000;
         l->end1 = units(0, 0, 1600);
         l->end2 = units(5, 0, 1000);
       },
       S{{250, 0x52, 4}}},
      {"quad", [this] { quad(1000, false); }, S{{252, 0x2c, 9}}},
      {"pixel", [this] { pixel(units(0, 0, 1000), 1); }, S{{250, 0x68, 2}}},
      {"strip", [this] { segment(units(0, 0, 1000), units(10, 0, 1200), STRIP_START); },
       S{{300, 0x2c, 9}}},
  };
  for (const auto& c : cases) {
    SetUp();
    c.make();
    display();
    EXPECT_EQ(shapes(), c.expected) << c.list;
  }
}

TEST_F(BitDisplay, GlowsFadeNearbyProjectNearOnesByDivisionAndClampTheirPoints) {
  auto centre_colour_at = [&](s32 z) {
    SetUp();
    glow(units(0, 0, z), 2, 1, 10, 5, 0x32ffffff);
    display();
    std::vector<BitPacket> p = packets();
    return p.size() == 5 ? p[2].words[0] : 0u;
  };
  EXPECT_EQ(centre_colour_at(699), 0x32fefefeu) << "k = 255";
  EXPECT_EQ(centre_colour_at(700), 0x32ffffffu) << "unscaled from 700 on";
  EXPECT_EQ(centre_colour_at(1), 0x32000000u) << "k = 1";

  // Not drawn, the page's words given back: too far, behind, at depth 0.
  for (const CVector& at : {units(0, 0, 20001), units(0, 0, -100), units(0, 0, 0)}) {
    SetUp();
    glow(at);
    const u32 before = PrimPtr;
    display();
    EXPECT_TRUE(packets().empty()) << at.z / 4096;
    EXPECT_EQ(PrimPtr, before);
  }

  // Closer than H / 2 (95): x * H / z + the centre. The GTE's saturated division would give 257.
  SetUp();
  glow(units(1, 0, 20));
  display();
  std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[2].words[1], xy(265, 120));
  // A centre at the clamp values is not drawn.
  for (s32 x : {200, -200}) {
    SetUp();
    glow(units(x, 0, 20));
    display();
    EXPECT_TRUE(packets().empty()) << x;
  }

  // Points at angle 2048 (below) and 0 (above) of a near glow, clamped to the screen's margins;
  // their ring edges beyond them.
  SetUp();
  glow(units(0, 0, 50), 2, 1, 100, 5);
  display();
  p = packets();
  ASSERT_EQ(p.size(), 5u);
  const BitPacket& fan = p[4];  // point 0's triangle: centre, point 1, point 0
  EXPECT_EQ(fan.words[1], xy(256, 120));
  EXPECT_EQ(fan.words[3], xy(256, -100));
  EXPECT_EQ(fan.words[5], xy(256, 340));
  // A far glow's points: radius 10 and ring 5 at 1000 units project to 4 and 6 pixels.
  SetUp();
  glow(units(0, 0, 1000));
  display();
  p = packets();
  ASSERT_EQ(p.size(), 5u);
  const BitPacket& ring = p[3];  // point 0's ring: outer previous, outer, inner previous, inner
  EXPECT_EQ(ring.words[1], xy(256, 114));
  EXPECT_EQ(ring.words[3], xy(256, 126));
  EXPECT_EQ(ring.words[5], xy(256, 116));
  EXPECT_EQ(ring.words[7], xy(256, 124));
  EXPECT_EQ(ring.words[0], 0x3a000000u);
  EXPECT_EQ(ring.words[4], 0x00646464u) << "the inner colour of ring 0 is the radial colour";
}

TEST_F(BitDisplay, PolyLinesGetAPageOnlyForSemiTransparentSegments) {
  CGPolyLine* line = poly_line<CGPolyLine>(BIT_LIST_G_POLY_LINE, units(0, 0, 1000),
                                           {{units(10, 0, 1000), 0x50ff0000}, {units(20, 0, 2000), 0x52ffffff}});
  line->start_colour = 0x52ffffff;
  display();
  EXPECT_EQ(shapes(), (std::vector<Shape>{{250, 0x50, 4}, {250, 0xe1, 1}, {250, 0x52, 4}}))
      << "the second segment's colour 0 is the first point's, opaque: no page";
  // A fixed slot; a line behind the camera, whose words are given back; a flat line.
  SetUp();
  line = poly_line<CGPolyLine>(BIT_LIST_G_POLY_LINE, units(0, 0, 1000), {{units(10, 0, 1000), 0x50ff0000}});
  line->start_colour = 0x50ffffff;
  line->fixed_slot = 3;
  poly_line<CGPolyLine>(BIT_LIST_G_POLY_LINE, units(0, 0, -50), {{units(10, 0, -60), 0x52ff0000}});
  poly_line<CPolyLine>(BIT_LIST_POLY_LINE, units(0, 0, 1000), {{units(0, 10, 1000), 0x40ff00ff}});
  const u32 before = PrimPtr;
  display();
  EXPECT_EQ(shapes(), (std::vector<Shape>{{250, 0x40, 3}, {3, 0x50, 4}}));
  EXPECT_EQ(PrimPtr - before, 4u * (7 + 6)) << "one segment of each kind";
  const BitPacket g = packets()[1];
  EXPECT_EQ(g.words, (std::vector<u32>{0x50ffffff, screen_of(units(0, 0, 1000)), 0x50ff0000,
                                       screen_of(units(10, 0, 1000))}));
  EXPECT_EQ(packets()[0].words, (std::vector<u32>{0x40ff00ff, screen_of(units(0, 0, 1000)),
                                                  screen_of(units(0, 10, 1000))}));
}

TEST_F(BitDisplay, GlassAndGrindLines) {
  glass(40, 50, 60);
  display();
  std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].words[0], Bit_SemiTransPage[1]);
  EXPECT_EQ(p[1].words, (std::vector<u32>{0x223c3228, screen_of(units(0, 0, 1000)), screen_of(units(50, 0, 1200)),
                                          screen_of(units(0, 50, 2000))}));
  EXPECT_EQ(p[1].address + 20, p[0].address) << "the page in the same 7 words, after the triangle";
  // A grind line needs both ends in the depth range: no page even when semi-transparent.
  for (s32 z : {5, 9000}) {
    SetUp();
    CGLine* l = make_bit<CGLine>(BIT_LIST_G_LINE, 6);
    l->colour0 = 0x52000080;
    l->end1 = units(0, 0, 1000);
    l->end2 = units(0, 0, z);
    const u32 before = PrimPtr;
    display();
    EXPECT_TRUE(packets().empty()) << z;
    EXPECT_EQ(PrimPtr, before);
  }
}

TEST_F(BitDisplay, QuadsNeedATextureAndEveryCornerInRange) {
  CQuadBit* q = quad(1000, true);
  q->depth_bias = 32;
  display();
  std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].slot, (1010u - 32) >> 2);
  EXPECT_EQ(p[0].words, (std::vector<u32>{0x2e808080, screen_of(units(-10, 50, 990)), record_->uv0_clut,
                                          screen_of(units(10, 50, 990)), (record_->uv1_page & ~(3u << 21)) | 2u << 21,
                                          screen_of(units(-10, 50, 1010)), record_->uv2,
                                          screen_of(units(10, 50, 1010)), record_->uv3}));
  // Without a texture record it stays on its list undrawn; a corner past far drops the quad.
  SetUp();
  q = quad(1000, false);
  q->texture = 0;
  display();
  EXPECT_TRUE(packets().empty());
  EXPECT_EQ(QuadBitList, q);
  SetUp();
  quad(8050, false);
  display();
  EXPECT_TRUE(packets().empty());
}

// Quads are linked before chunks: in a slot both use, the chunk's faces are drawn first.
TEST_F(BitDisplay, AChunkSharingASlotWithAQuadIsDrawnBeforeIt) {
  quad(1000, false);
  chunk(0, 1008);
  display();
  const auto s = shapes();
  ASSERT_GE(s.size(), 2u);
  for (const Shape& x : s) EXPECT_EQ(x.slot, 252u);
  EXPECT_EQ(s.front().code, 0x24) << "a chunk face first";
  EXPECT_EQ(s.back().code, 0x2c) << "the quad last";
}

TEST_F(BitDisplay, ChunksCullTheirFacesOneByOneInsideTheirWindow) {
  chunk(0xe2000000 | 0x1f | 0x1f << 5 | 1 << 10);
  display();
  // The faces the camera sees, by the winding of their screen corners.
  const u32 s[4] = {screen_of(units(0, 0, 1000)), screen_of(units(100, 0, 1000)), screen_of(units(0, 100, 1000)),
                    screen_of(units(30, 30, 950))};
  const u8 faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
  std::vector<u32> drawn;
  for (u32 f = 4; f-- > 0;) {
    const s32 ax = x_of(s[faces[f][0]]), ay = y_of(s[faces[f][0]]);
    const s32 cross = (x_of(s[faces[f][1]]) - ax) * (y_of(s[faces[f][2]]) - ay) -
                      (y_of(s[faces[f][1]]) - ay) * (x_of(s[faces[f][2]]) - ax);
    if (cross <= 0) drawn.push_back(0x24000000u | 0x101010u * (f + 1));
  }
  ASSERT_EQ(drawn.size(), 3u) << "this chunk shows three faces";
  std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].words, (std::vector<u32>{0xe2000000 | 0x1f | 0x1f << 5 | 1 << 10, 0})) << "the window first";
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(p[1 + i].slot, 250u);
    EXPECT_EQ(p[1 + i].count(), 7u);
    EXPECT_EQ(p[1 + i].words[0], drawn[i]);
  }
  EXPECT_EQ(p[4].words, (std::vector<u32>{0xe2000000, 0})) << "and reset after the faces";
  // One corner nearer than near: nothing.
  SetUp();
  chunk()->world[3] = {30, 30, 5};
  display();
  EXPECT_TRUE(packets().empty());
}

TEST_F(BitDisplay, PixelsAreTilesOfOneOrMorePixels) {
  const struct {
    u32 size;
    u32 words;
  } cases[] = {{1, 2}, {2 | 2 << 16, 3}, {17, 2}, {33 | 4 << 16, 2}};
  for (const auto& c : cases) {
    SetUp();
    CPixel* p = pixel(units(0, 0, 1000), c.size, 0x6a204080);
    p->depth_bias = 8;
    display();
    std::vector<BitPacket> got = packets();
    ASSERT_EQ(got.size(), 1u) << c.size;
    EXPECT_EQ(got[0].slot, (1000u - 8) >> 2);
    EXPECT_EQ(got[0].count(), c.words) << c.size;
    EXPECT_EQ(got[0].words[1], screen_of(units(0, 0, 1000)));
    if (c.words == 3) {
      EXPECT_EQ(got[0].words[2], c.size);
    }
  }
  // A depth bias past the depth wraps to the last slots.
  SetUp();
  pixel(units(0, 0, 100), 1)->depth_bias = 104;
  display();
  ASSERT_EQ(packets().size(), 1u);
  EXPECT_EQ(packets()[0].slot, 4095u);
}

TEST_F(BitDisplay, StripsShareTheirEdgesAndCloseOnTheirStart) {
  // Made last to first: the list holds the start first.
  segment({}, units(30, 0, 1000), STRIP_CLOSE);
  segment({}, units(20, 0, 1000), 0);
  segment(units(0, 0, 1000), units(10, 0, 1000), STRIP_START);
  display();
  std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 3u);
  // Vertex order 0: A1, B1, A2, B2. Horizontal segments: edges 20 pixels above and below
  // (400 x 100 / 1000 >> 1).
  auto vertices = [](const BitPacket& q) { return std::vector<u32>{q.words[1], q.words[3], q.words[5], q.words[7]}; };
  const u32 a = screen_of(units(0, 0, 1000)), b0 = screen_of(units(10, 0, 1000)), b1 = screen_of(units(20, 0, 1000));
  auto above = [&](u32 w) { return xy(x_of(w), y_of(w) - 20); };
  auto below = [&](u32 w) { return xy(x_of(w), y_of(w) + 20); };
  std::vector<std::vector<u32>> got;
  for (const BitPacket& q : p) got.push_back(vertices(q));  // drawn in reverse order of linking
  EXPECT_EQ(got[2], (std::vector<u32>{above(a), above(b0), below(a), below(b0)}));
  EXPECT_EQ(got[1], (std::vector<u32>{above(b0), above(b1), below(b0), below(b1)}));
  EXPECT_EQ(got[0], (std::vector<u32>{above(b1), above(a), below(b1), below(a)})) << "closed on the first edge";
  EXPECT_EQ(p[2].words[0], SPRITE_COLOUR);
  EXPECT_EQ(p[2].words[2], record_->uv0_clut);
  EXPECT_EQ(p[2].words[4], (record_->uv1_page & ~0xffu) | ((record_->uv1_page - 1) & 0xff));
  EXPECT_EQ(p[2].words[6], record_->uv2 - 0x100u);
  EXPECT_EQ(p[2].words[8], record_->uv3 - 0x101u);

  // The vertex orders of the two low flag bits.
  const u32 order[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {3, 1, 2, 0}, {1, 3, 0, 2}};  // of A1, B1, A2, B2
  const u32 points[4] = {above(a), above(b0), below(a), below(b0)};
  for (u8 k = 0; k < 4; ++k) {
    SetUp();
    segment(units(0, 0, 1000), units(10, 0, 1000), STRIP_START | k);
    display();
    ASSERT_EQ(packets().size(), 1u);
    const std::vector<u32> v = vertices(packets()[0]);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(v[i], points[order[k][i]]) << int(k) << " " << i;
  }
}

TEST_F(BitDisplay, StripsRestartAfterWhatTheyCannotDraw) {
  // A first segment without the start flag continues from screen point (0, 0).
  segment(units(5, 5, 1000), units(10, 0, 1000), 0);
  display();
  ASSERT_EQ(packets().size(), 1u);
  EXPECT_EQ(packets()[0].words[1], 0u);
  EXPECT_EQ(packets()[0].words[5], 0u);

  // A zero screen length, and a segment without an animation: nothing drawn, and the next
  // segment starts from its own end A.
  for (const char* second : {"ribbon", "nothing"}) {
    SetUp();
    segment(units(10, 10, 1000), units(20, 10, 1000), 0);
    CLinked2EndedBit* s = segment({}, units(10, 0, 1000), 0, second);
    segment(units(0, 0, 1000), units(10, 0, 1000), STRIP_START);
    if (!std::strcmp(second, "nothing")) {
      EXPECT_EQ(s->frame_ptr, 0u);
      s->end_b = units(15, 0, 1000);
    }
    display();
    std::vector<BitPacket> p = packets();
    ASSERT_EQ(p.size(), 2u) << second;
    const u32 a = screen_of(units(10, 10, 1000));
    EXPECT_EQ(p[0].words[1], xy(x_of(a), y_of(a) - 20)) << second;
  }
}

TEST_F(BitDisplay, AFullBufferEndsTheViewAtTheListBeingDrawn) {
  make_bit<CBit>(BIT_LIST_SPECIAL_DISPLAY, 9);
  glow(units(0, 0, 1000));
  pixel(units(0, 0, 1000), 1);
  PrimLimit = PrimPtr + 4 * (3 + 2 + 7 + 8);  // the special bit, the page, one triangle and not a ring
  display();
  EXPECT_EQ(shapes(), (std::vector<Shape>{{250, 0x32, 6}, {7, 0x68, 2}})) << "no page, no ring, no pixel";
  // The next view starts again from the first list.
  set_up_view();
  display();
  EXPECT_EQ(shapes().size(), 1u + 5 + 1);
  // A self-drawing kind that finds the buffer full ends the view too.
  set_up_view();
  PrimLimit = PrimPtr + 8;
  bit_calls().clear();
  display();
  EXPECT_TRUE(packets().empty());
  EXPECT_EQ(bit_calls(), (std::vector<std::string>{"display 9"}));
}

TEST_F(BitDisplay, TheGpuDrawsThePacketsWithTheirBlendingAndWindows) {
  ScopedRecordingBackend backend;
  gpu_reset();
  glass(40, 50, 60);
  quad(1000, true);
  chunk(0xe2000000 | 0x1f | 0x1f << 5);
  pixel(units(0, 0, 900), 1);
  display();
  at::DrawOTag(&ot()[kViewEntries - 1]);
  std::vector<GpuCall> drawn = backend.recorder.drawn();
  ASSERT_EQ(drawn.size(), 1u + 2 + 3 + 1);
  // Far to near: the glass (slot 500), the quad (252), the chunk's faces (250), the pixel (225).
  const GpuCall& glass_call = drawn[0];
  EXPECT_EQ(glass_call.kind, GpuCall::Triangle);
  EXPECT_TRUE(glass_call.state.semi);
  EXPECT_EQ(glass_call.state.abr, 1) << "the additive page";
  EXPECT_EQ((std::vector<int>{glass_call.v[0].r, glass_call.v[0].g, glass_call.v[0].b}),
            (std::vector<int>{40, 50, 60}));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(drawn[i].state.textured);
    EXPECT_TRUE(drawn[i].state.semi);
    EXPECT_EQ(drawn[i].state.abr, 2) << "the shadow subtracts";
  }
  for (int i = 3; i <= 5; ++i) {
    EXPECT_TRUE(drawn[i].state.textured);
    EXPECT_FALSE(drawn[i].state.semi);
    EXPECT_EQ(drawn[i].state.win_mask_x, 0x07) << "inside the chunk's window";
  }
  EXPECT_EQ(drawn[6].kind, GpuCall::Rect);
  EXPECT_EQ(drawn[6].state.win_mask_x, 0xff) << "the window reset after the chunk";
}
