// Drawing texts: three quadrilaterals per glyph in their order, corners by the pen going right to
// left, justification, colour spans, scale toggles, the primitive limit and falling characters.
#include "gpu/libgpu/libgpu_types.h"
#include "tests/game/engine/text/text_test.h"

namespace {

using text_test::TextTest;

class DrawText : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    slot_ = load("ingame1.fnt", 2, 2, -1);  // as the game loads it
    Mess_SetRGB(10, 20, 30, 0);
  }
  const FontGlyph& g(s32 i) const { return glyph(slot_, i); }
  static const POLY_GT4& gt4(u32 p) { return psx_ref<POLY_GT4>(p); }
  static const POLY_FT4& ft4(u32 p) { return psx_ref<POLY_FT4>(p); }
  // The coloured glyphs' quadrilaterals, in the order they were drawn (last character first).
  static std::vector<const POLY_GT4*> glyphs() {
    std::vector<const POLY_GT4*> out;
    for (u32 p : packets_at(5))
      if (code_of(p) == 0x3C || code_of(p) == 0x3E) out.insert(out.begin(), &gt4(p));
    return out;
  }
  s32 slot_ = 0;
};

TEST_F(DrawText, EachGlyphIsAGlyphOverTwoDarkeningCopies) {
  const s32 w = (2 + g(0).advance) + (2 + g(1).advance);
  EXPECT_EQ(Mess_DrawText(100, 50, "AB", 1, 0, 0, false), w);
  const std::vector<u32> p = packets_at(5);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(PrimPtr - text_test::kPrims, 2 * TEXT_GLYPH_PRIM_BYTES);
  // The GPU takes the shifted copy, the copy in place, then the glyph; 'A' is linked last.
  const u8 codes[6] = {0x2E, 0x2E, 0x3C, 0x2E, 0x2E, 0x3C};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(code_of(p[static_cast<std::size_t>(i)]), codes[i]) << i;
  const POLY_GT4& a = gt4(p[2]);
  const POLY_FT4& shade = ft4(p[1]);
  const POLY_FT4& shadow = ft4(p[0]);
  const s16 left = 100, top = 50 - 6, right = static_cast<s16>(100 + 4 * g(0).width), bottom = static_cast<s16>(top + g(0).height);
  EXPECT_EQ(packet_words(&a), 12u);
  EXPECT_EQ(packet_words(&shade), 9u);
  EXPECT_EQ((std::vector<s16>{a.x0, a.y0, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3}),
            (std::vector<s16>{left, top, right, top, left, bottom, right, bottom}));
  EXPECT_EQ((std::vector<s16>{shade.x0, shade.y0, shade.x3, shade.y3}), (std::vector<s16>{left, top, right, bottom}));
  EXPECT_EQ((std::vector<s16>{shadow.x0, shadow.y0, shadow.x3, shadow.y3}),
            (std::vector<s16>{static_cast<s16>(left + 2), static_cast<s16>(top + 2), static_cast<s16>(right + 2),
                              static_cast<s16>(bottom + 2)}));
  for (const u8* rgb : {&a.r0, &a.r1, &a.r2, &a.r3}) EXPECT_EQ((std::vector<u8>{rgb[0], rgb[1], rgb[2]}), (std::vector<u8>{10, 20, 30}));
  EXPECT_EQ((std::vector<u8>{shade.r0, shade.g0, shade.b0}), (std::vector<u8>{0x80, 0x80, 0x80}));
  const TextureBlock& t = g(0).block;
  EXPECT_EQ((std::vector<u8>{a.u0, a.v0, a.u1, a.v1, a.u2, a.v2, a.u3, a.v3}),
            (std::vector<u8>{t.u0, t.v0, t.u1, t.v1, t.u2, t.v2, t.u3, t.v3}));
  EXPECT_EQ(a.clut, t.clut);
  EXPECT_EQ(a.tpage, t.tpage);                      // opaque
  EXPECT_EQ(shade.tpage, (t.tpage & ~0x60) | 0x40);  // subtracting
  EXPECT_EQ(shadow.tpage, shade.tpage);
  // 'B' stands right of 'A', its own advance left of the text's end.
  EXPECT_EQ(gt4(p[5]).x0, 100 + 2 + g(0).advance);

  // Not opaque: the glyph adds.
  PrimPtr = text_test::kPrims;
  CurDispBuf->ot[5] = 0;
  Mess_DrawText(100, 50, "A", 0, 0, 0, false);
  EXPECT_EQ(code_of(packets_at(5)[2]), 0x3E);
  EXPECT_EQ(gt4(packets_at(5)[2]).tpage, (t.tpage & ~0x60) | 0x20);
}

TEST_F(DrawText, JustificationPlacesTheText) {
  load("time.fnt", 0, 0, 7);  // digits 7 pixels apart: "1" is 7 wide
  struct Case {
    u8 justify;
    s16 left;
  };
  // Centred, -7 / 2 truncates to -3; any value other than 0 and 2 is left.
  for (const Case& c : {Case{TEXT_CENTRE, 97}, Case{TEXT_LEFT, 100}, Case{TEXT_RIGHT, 93}, Case{9, 100}}) {
    PrimPtr = text_test::kPrims;
    CurDispBuf->ot[5] = 0;
    Mess_SetTextJustify(c.justify);
    EXPECT_EQ(Mess_DrawText(100, 50, "1", 1, 0, 0, false), 7);
    ASSERT_EQ(glyphs().size(), 1u);
    EXPECT_EQ(glyphs()[0]->x0, c.left) << int(c.justify);
  }
}

TEST_F(DrawText, BracketsColourTheirSpansAndCaretsToggleTheScale) {
  const u32 start = TextColour;
  Mess_DrawText(0, 50, "x[AB]y{C}z<D>w", 1, 0, 0, false);
  const std::vector<const POLY_GT4*> drawn = glyphs();
  ASSERT_EQ(drawn.size(), 8u);
  const std::vector<std::vector<u8>> colours = {{10, 20, 30}, {64, 64, 64},  {10, 20, 30}, {255, 128, 0},
                                                {10, 20, 30}, {0, 128, 255}, {0, 128, 255}, {10, 20, 30}};
  // Drawn from the right: w, D, z, C, y, B, A, x; a closing bracket starts its colour.
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ((std::vector<u8>{drawn[i]->r0, drawn[i]->g0, drawn[i]->b0}), colours[i]) << i;
  EXPECT_EQ(TextColour, start);

  // An odd number of carets leaves the scale at 1.0; an even number restores it.
  Mess_SetScale(384);
  PrimPtr = text_test::kPrims;
  CurDispBuf->ot[5] = 0;
  Mess_DrawText(0, 50, "A^B", 1, 0, 0, false);
  EXPECT_EQ(Mess_GetScale(), 256);
  const std::vector<const POLY_GT4*> scaled = glyphs();
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[0]->x1 - scaled[0]->x0, (4 * g(1).width * 384) >> 8);  // 'B' at 1.5
  EXPECT_EQ(scaled[0]->u1, static_cast<u8>(g(1).block.u1 - 1)) << "one texel in above 1.0";
  EXPECT_EQ(scaled[0]->v2, static_cast<u8>(g(1).block.v2 - 1));
  EXPECT_EQ(scaled[1]->x1 - scaled[1]->x0, 4 * g(0).width);  // 'A' at 1.0
  EXPECT_EQ(scaled[1]->u1, g(0).block.u1);
  Mess_SetScale(384);
  Mess_DrawText(0, 50, "^A^", 1, 0, 0, false);
  EXPECT_EQ(Mess_GetScale(), 384);
}

TEST_F(DrawText, TheTextStopsAtThePrimitiveLimitAndKeepsItsWidth) {
  PrimLimit = PrimPtr + TEXT_GLYPH_PRIM_BYTES + TEXT_GLYPH_PRIM_BYTES - 1;
  const s32 width = Mess_TextWidth("ABC");
  EXPECT_EQ(Mess_DrawText(0, 50, "ABC", 1, 0, 0, false), width);
  EXPECT_EQ(glyphs().size(), 1u);
  EXPECT_EQ(PrimPtr - text_test::kPrims, TEXT_GLYPH_PRIM_BYTES);
  // A glyph without room in video memory is not drawn, but takes its place.
  PrimLimit = text_test::kPrimsEnd;
  PrimPtr = text_test::kPrims;
  CurDispBuf->ot[5] = 0;
  const_cast<FontGlyph&>(g(1)).x = -1;
  Mess_DrawText(0, 50, "ABC", 1, 0, 0, false);
  ASSERT_EQ(glyphs().size(), 2u);
  EXPECT_EQ(glyphs()[1]->x0, 0);
  EXPECT_EQ(glyphs()[0]->x0, 2 * 2 + g(0).advance + g(1).advance);
}

TEST_F(DrawText, FallingCharactersDropOntoTheBottomLineAndAreClipped) {
  FallingTextEffect* fx = psx_ptr<FallingTextEffect>(text_test::kPrimsEnd - 0x100);
  std::memset(fx, 0, sizeof *fx);
  fx->bottom = 280;
  fx->clip = 145;
  fx->delay[1] = -20;  // 'A': 50 + 400 passes the bottom line
  fx->delay[2] = -10;  // 'B': 50 + 100
  fx->delay[3] = 5;    // 'C': not falling yet
  CurrentFallingText = psx_addr(fx);
  const u32 colour = TextColour;
  Mess_DrawText(0, 50, "AB[C]", 1, 0, 0, false);
  EXPECT_EQ(fx->falling, 5 - 1);
  EXPECT_EQ(TextColour, colour) << "no colour spans while characters fall";
  const std::vector<const POLY_GT4*> drawn = glyphs();  // C, B, A
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0]->y0, 50 - 6);
  EXPECT_EQ(drawn[1]->y0, 150 - 6);
  EXPECT_EQ(drawn[1]->y2, 145) << "clipped at the clip line";
  EXPECT_EQ(drawn[2]->y0, 280 - 6);
  EXPECT_EQ(drawn[2]->y2, drawn[2]->y0) << "below the clip line: no height, still linked";
  CurrentFallingText = 0;
}

TEST_F(DrawText, PanelTextGoesToTheHeadsUpDisplay) {
  PanelDrawn = 0;
  Mess_DrawPanelText(0, 50, "AB", 1, 0, 0);
  // Each glyph's three primitives are linked at the head of entry 0 (A, C, B), the last
  // character's first: the GPU takes them the other way round.
  std::vector<u8> codes;
  for (u32 p : packets_at(0)) codes.push_back(code_of(p));
  EXPECT_EQ(codes, (std::vector<u8>{0x2E, 0x2E, 0x3C, 0x2E, 0x2E, 0x3C}));
  EXPECT_EQ(PanelDrawn, 1);
  EXPECT_TRUE(packets_at(5).empty());
}

}  // namespace
