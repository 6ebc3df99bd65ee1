// Ribbons along a moving head, smoke trails that darken towards the tail, and textured ribbons
// drawn as bands of four quads across their width with a scrolling texture window.
#include <gtest/gtest.h>

#include "game/engine/texture/texture.h"
#include "tests/game/world/effects/effects_fixture.h"

namespace {

class Ribbons : public EffectWorld {
 protected:
  void SetUp() override {
    EffectWorld::SetUp();
    tail_ = add_anim("tail", {{50, texture_record()}});
    smoke_ = add_anim("Ribbon", {{60, texture_record()}});
  }
  CRibbon* ribbon(const CVector& at, s32 segments, s32 spacing, s32 scale = 300, s32 semi = 0) {
    CRibbon* r = new_bit<CRibbon>();
    CRibbon_CRibbon(r, &at, segments, spacing, "ribbon", "tail", scale, semi);
    return r;
  }
  static CRibbonBit* segment(CRibbon* r, s32 i) { return psx_ptr<CRibbonBit>(psx_ptr<u32>(r->segments)[i]); }

  // A textured ribbon through whole-unit points, half-widths inner / outer.
  CTexturedRibbon* band(std::initializer_list<CVector> at, u16 inner = 10, u16 outer = 20) {
    CTexturedRibbon* t = new_bit<CTexturedRibbon>();
    CTexturedRibbon_CTexturedRibbon(t, static_cast<s32>(at.size()), 0);
    SRibbonPoint* p = psx_ptr<SRibbonPoint>(t->points);
    for (const CVector& v : at) {
      p->position = units(v.x, v.y, v.z);
      p->centre_colour = 0x30c0f0;
      p->edge_colour = 0x102040;
      p->inner = inner;
      p->outer = outer;
      ++p;
    }
    return t;
  }
  Texture* texture(u32 checksum, u8 u, u8 v) {
    Texture* e = NewTextureEntry(checksum);
    e->u0 = u, e->v0 = v, e->clut = 0x7c21, e->tpage = 0x0015;
    return e;
  }
  void draw() {
    PrimPtr = first_bit_packet_;
    ClearOTagR(ot(), kViewEntries);
    Bit_DisplayAll();
  }
  static u32 screen_of(s32 x, s32 y, s32 z) {
    s32 screen = 0;
    Transform(units(x, y, z), screen);
    return static_cast<u32>(screen);
  }
  static u32 xy(s32 x, s32 y) { return static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16; }

  SAnimFrame* tail_ = nullptr;
  SAnimFrame* smoke_ = nullptr;
};

}  // namespace

TEST_F(Ribbons, ARibbonsSegmentsLieOnTheStripListFromTheTailWhichStartsTheStrip) {
  CRibbon* r = ribbon(units(1, 2, 3), 3, 3, 300, 1);
  EXPECT_EQ(NonRenderedBitList, r);
  EXPECT_EQ(r->segment_count, 3);
  EXPECT_EQ(r->steps, 2);
  EXPECT_EQ(r->history_length, 7);
  CBit* on_list = Linked2EndedBitList;
  for (s32 i = 0; i < 3; ++i, on_list = next_bit(on_list)) {
    SCOPED_TRACE(i);
    CRibbonBit* s = segment(r, i);
    EXPECT_EQ(on_list, s);
    EXPECT_EQ(s->strip_flags, i == 0 ? STRIP_START : 0);
    if (i == 0) {
      EXPECT_EQ(s->first_frame, psx_addr(tail_));
    } else {
      EXPECT_EQ(s->first_frame, segment(r, 2)->first_frame);
    }
    EXPECT_EQ(s->scale, 300);
    EXPECT_EQ(s->colour, 0x2e808080u);
    EXPECT_EQ(s->persistent, 1);
  }
  EXPECT_EQ(on_list, nullptr);
  EXPECT_NE(segment(r, 1)->first_frame, psx_addr(tail_));
  EXPECT_EQ(Bit_LiveCount, 4);
}

TEST_F(Ribbons, SetPosStretchesTheSegmentsAlongTheHistoryBeforeAndAfterItWraps) {
  const CVector p0 = units(0, 0, 500);
  CRibbon* r = ribbon(p0, 3, 3);  // K 2, H 7
  auto p = [](s32 k) { return units(k, 0, 500); };
  auto set = [&](s32 k) {
    const CVector head = p(k);
    CRibbon_SetPos(r, &head);
  };
  auto ends = [&]() {
    std::vector<std::pair<s32, s32>> out;
    for (s32 i = 0; i < 3; ++i) out.push_back({segment(r, i)->end_a.x / 4096, segment(r, i)->end_b.x / 4096});
    return out;
  };
  using E = std::vector<std::pair<s32, s32>>;
  set(1);
  // One call: the head spans p0 -> p1; the tail still reaches back to where the ribbon was made.
  EXPECT_EQ(ends(), (E{{0, 0}, {0, 0}, {0, 1}}));
  for (s32 k = 2; k <= 4; ++k) set(k);
  EXPECT_EQ(ends(), (E{{0, 0}, {0, 2}, {2, 4}}));
  // Eight calls: every entry written again; each segment spans two steps.
  for (s32 k = 5; k <= 8; ++k) set(k);
  EXPECT_EQ(ends(), (E{{2, 4}, {4, 6}, {6, 8}}));
  CRibbon_SetTint(r, 1, 2, 3);
  CRibbon_SetScale(r, 0x10190);
  for (s32 i = 0; i < 3; ++i) {
    EXPECT_EQ(segment(r, i)->colour, 0x2c030201u);
    EXPECT_EQ(segment(r, i)->scale, 400);
  }
  // Drawn by the strip list: one quad per segment of some length, the still ones skipped.
  draw();
  EXPECT_EQ(packets().size(), 3u);
  for (s32 k = 0; k < 2; ++k) set(8);  // the head stays: the head segment is still
  draw();
  EXPECT_EQ(packets().size(), 2u);
}

TEST_F(Ribbons, ASmokeTrailDarkensTowardsItsTailAndTheRibbonDeletesItsSegments) {
  const u32 before = free_bytes();
  CSmokeTrail* t = new_bit<CSmokeTrail>();
  const CVector at = units(0, 0, 300);
  CSmokeTrail_CSmokeTrail(t, &at, 4, 128, 100, 7);
  EXPECT_EQ(t->steps, 1);
  const u32 expected[4] = {0x2e041920u, 0x2e053240u, 0x2e064b60u, 0x2e076480u};  // (128, 100, 7) / 4 a step
  for (s32 f = 0; f < 4; ++f) {
    EXPECT_EQ(segment(t, f)->colour, expected[f]) << f;
    EXPECT_EQ(segment(t, f)->first_frame, psx_addr(smoke_));
    EXPECT_EQ(segment(t, f)->scale, 400);
  }
  // The list-wide deletion leaves the persistent segments to their ribbon.
  Bit_DeleteAll();
  EXPECT_EQ(Linked2EndedBitList, nullptr);
  EXPECT_EQ(NonRenderedBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(free_bytes(), before);
}

TEST_F(Ribbons, TheScreenNormalIsSixtyFourLongOnNarrowPixelsAndNoneForShortOrInvalidSegments) {
  struct Case {
    s32 x, y;
    bool invalid;
    s32 nx, ny;
  };
  for (const Case& c : {Case{100, 0, false, 0, -64}, Case{0, 50, false, 102, 0}, Case{40, 30, false, 72, -38},
                        Case{-3, 2, false, 0, 0}, Case{0, 50, true, 0, 0}}) {
    SCalcBuffer b[2]{};
    b[0].screen = static_cast<s32>(xy(200, 100));
    b[1].screen = static_cast<s32>(xy(200 + c.x, 100 + c.y));
    b[1].invalid = c.invalid;
    s32 nx = 1, ny = 1;
    CalcScreenNormal(b, nx, ny, 4);
    EXPECT_EQ(nx, c.nx) << c.x << "," << c.y;
    EXPECT_EQ(ny, c.ny) << c.x << "," << c.y;
  }
}

TEST_F(Ribbons, ATexturedRibbonIsAWindowFourQuadsAndTheResetPerSegment) {
  texture(0x1234, 0x48, 0x90);
  CTexturedRibbon* t = band({{-400, 0, 400}, {0, 0, 400}, {400, 0, 400}});
  EXPECT_EQ(SpecialDisplayBitList, t);
  EXPECT_EQ(t->v_step, 8);
  CTexturedRibbon_SetTexture(t, 0x1234);
  t->u_offset = 64 + 5;
  t->v_offset = 3;
  draw();
  const s32 x0 = static_cast<s16>(screen_of(-400, 0, 400)), x1 = static_cast<s16>(screen_of(0, 0, 400));
  ASSERT_EQ(screen_of(-400, 0, 400), xy(x0, 120));
  ASSERT_EQ(screen_of(0, 0, 400), xy(x1, 120));
  const std::vector<BitPacket> drawn = packets();
  // Per segment, as drawn (the second segment, linked later, first): the additive page, the window, outer-, inner-, outer+, inner+, reset.
  ASSERT_EQ(drawn.size(), 14u);
  for (u32 s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const BitPacket* p = &drawn[7 * s];
    EXPECT_EQ(p[0].words, (std::vector<u32>{Bit_SemiTransPage[1]}));
    EXPECT_EQ(p[1].words, (std::vector<u32>{0xe2092718, 0}));
    for (int q = 2; q < 6; ++q) {
      EXPECT_EQ(p[q].code(), 0x3e);
      EXPECT_EQ(p[q].count(), 12u);
      EXPECT_EQ(p[q].slot, 100u);
    }
    EXPECT_EQ(p[6].words, (std::vector<u32>{0xe2000000, 0}));
  }
  // Points on line 120, far enough apart for a normal of (0, -64); half-widths 10 and 20 at depth
  // 400.
  // The first segment's outer- quad: B = point 1, A = point 0; u = 0x48 + 5, v = 0x90 + 3.
  EXPECT_EQ(drawn[9].words, (std::vector<u32>{0x3e000000, xy(x1, 140), 0x938du | 0x7c21u << 16,  //
                                              0, xy(x0, 140), 0x9b8du | 0x15u << 16,             //
                                              0x102040, xy(x1, 130), 0x937d,                    //
                                              0x102040, xy(x0, 130), 0x9b7d}));
  // Its inner+ quad runs from the inner edge to the centre line.
  EXPECT_EQ(drawn[12].words, (std::vector<u32>{0x3e102040, xy(x1, 110), 0x935du | 0x7c21u << 16,  //
                                              0x102040, xy(x0, 110), 0x9b5du | 0x15u << 16,       //
                                              0x30c0f0, xy(x1, 120), 0x936d,                     //
                                              0x30c0f0, xy(x0, 120), 0x9b6d}));
  // The second segment's v has fallen by the step and wrapped in the window: 0x90 + (-5 & 63).
  EXPECT_EQ(drawn[2].words[2] & 0xffff, 0xcb8du);
  EXPECT_EQ(drawn[2].words[5] & 0xffff, 0xd38du);
}

// The points' work records are the scratchpad's, one of 28 bytes a point from its start, as the
// effects draw from fixed storage; a ribbon of more points than fit below the emitters' words
// is not drawn.
TEST_F(Ribbons, ATexturedRibbonWorksInTheScratchpad) {
  texture(0x99, 0, 0);
  CTexturedRibbon* t = band({{-400, 0, 400}, {0, 0, 400}, {0, 0, 40000}, {400, 0, 400}});
  CTexturedRibbon_SetTexture(t, 0x99);
  psx_test_clear(0x1f800000, 4 * sizeof(SCalcBuffer));
  draw();
  const SCalcBuffer* calc = psx_ptr<SCalcBuffer>(0x1f800000);
  EXPECT_EQ(static_cast<u32>(calc[1].screen), screen_of(0, 0, 400));
  EXPECT_EQ(calc[1].depth, 400);
  EXPECT_EQ(calc[1].inner, 10 * 400 / 400);
  EXPECT_EQ(calc[1].outer, 20 * 400 / 400);
  EXPECT_EQ(calc[1].ny, -64);
  EXPECT_EQ(calc[2].invalid, 1) << "past the far depth";
  EXPECT_EQ(calc[2].inner, 0);
  EXPECT_EQ(calc[3].nx, calc[2].nx) << "the last point takes the normal before it";
  EXPECT_EQ(packets().size(), 3u * 7);

  std::vector<CVector> many(24, CVector{0, 0, 400});
  for (size_t i = 0; i < many.size(); ++i) many[i].x = static_cast<s32>(i) * 40 - 400;
  CTexturedRibbon* long_one = new_bit<CTexturedRibbon>();
  CTexturedRibbon_CTexturedRibbon(long_one, 24, 0);
  for (s32 i = 0; i < 24; ++i) {
    SRibbonPoint& p = psx_ptr<SRibbonPoint>(long_one->points)[i];
    p.position = units(many[i].x, 0, 400);
    p.inner = 10, p.outer = 20;
  }
  CTexturedRibbon_SetTexture(long_one, 0x99);
  psx_ref<u32>(0x1f800284) = 0x12345678;
  testing::internal::CaptureStderr();
  draw();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a textured ribbon of 24 points has more than the 23"),
            std::string::npos);
  EXPECT_EQ(psx_ref<u32>(0x1f800284), 0x12345678u) << "the emitters' words stay";
  EXPECT_EQ(packets().size(), 3u * 7) << "only the first ribbon";
}

TEST_F(Ribbons, ABandKeepsGoingThroughAPointOutOfRangeAndNeedsATextureAndTwoPoints) {
  texture(0x99, 0, 0);
  // The third point lies past the far depth: it has no width, and takes the normal before it.
  CTexturedRibbon* t = band({{-400, 0, 400}, {0, 0, 400}, {0, 0, 40000}, {400, 0, 400}});
  CTexturedRibbon_SetTexture(t, 0x99);
  draw();
  std::vector<BitPacket> drawn = packets();
  EXPECT_EQ(drawn.size(), 3u * 7);
  // The segments that end at the far point close on its projected position.
  const u32 far_xy = screen_of(0, 0, 40000);
  bool closed = false;
  for (const BitPacket& p : drawn)
    if (p.code() == 0x3e && p.words[1] == far_xy && p.words[4 + 3] == far_xy) closed = true;
  EXPECT_TRUE(closed);

  // Two points closer than 4 pixels: the second segment reuses the first one's normal.
  CTexturedRibbon* near = band({{-400, 0, 400}, {0, 0, 400}, {2, 0, 400}});
  CTexturedRibbon_SetTexture(near, 0x99);
  vdelete<VTABLE_AT_EFFECT>(t);
  draw();
  drawn = packets();
  ASSERT_EQ(drawn.size(), 2u * 7);
  const u32 b = screen_of(2, 0, 400);
  EXPECT_EQ(drawn[2].words[1], xy(static_cast<s16>(b), 140)) << "B outer- of the short segment, 20 below";

  // No texture of that checksum, one point, or hidden: nothing.
  CTexturedRibbon* none = band({{-400, 0, 400}, {0, 0, 400}});
  CTexturedRibbon_SetTexture(none, 0x5555);
  EXPECT_EQ(none->texture, 0u);
  CTexturedRibbon* one = band({{0, 0, 400}});
  CTexturedRibbon_SetTexture(one, 0x99);
  near->hidden = 1;
  draw();
  EXPECT_TRUE(packets().empty());
}
