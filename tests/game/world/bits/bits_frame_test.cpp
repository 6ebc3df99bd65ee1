// One logic step and one view of a level frame with a bit on every list, through the engine's
// callers' PS1 addresses: the GPU receives every list's primitives in ordering-table order, and
// the level's tear-down leaves only the body's shadow, which the body deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/world/bits/bits_fixture.h"

namespace {

class BitFrame : public BitWorld {};

std::string kinds(const std::vector<GpuCall>& calls) {
  std::string out;
  for (const GpuCall& c : calls) out += c.kind == GpuCall::Triangle ? 'T' : c.kind == GpuCall::Line ? 'L' : 'R';
  return out;
}

}  // namespace

TEST_F(BitFrame, OneStepAndOneViewWithABitOnEveryList) {
  ScopedRecordingBackend backend;
  gpu_reset();
  bit_calls().clear();
  add_anim("Shadow", {{32, texture_record()}});
  auto* body = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  at::CBody_CBody(body);
  at::CBody_AttachTo(body, &BaddyList);
  at::CBody_ShadowOn(body);
  body->ground_point = units(0, 50, 1000);
  body->ground_normal[1] = -4096;
  body->shadow_size = 20;
  body->fade_height = 100;

  // Far to near; lists 0, 1 and 5 are not drawn.
  glass(40, 50, 60, 1000);                                                        // slot 500
  auto* ribbon = static_cast<CRibbonBit*>(at::CBit_New(sizeof(CRibbonBit)));
  CRibbonBit_CRibbonBit(ribbon);                                                  // slot 400
  CFT4Bit_SetAnim(ribbon, "ribbon");
  ribbon->strip_flags = STRIP_START;
  ribbon->end_a = units(0, 0, 1500);
  ribbon->end_b = units(10, 0, 1600);
  glow(units(0, 0, 1200));                                                        // slot 300
  CGLine* grind = make_bit<CGLine>(BIT_LIST_G_LINE, 6);                          // slot 275
  grind->colour0 = 0x52000080;
  grind->end1 = units(0, 0, 1100);
  grind->end2 = units(5, 0, 1150);
  poly_line<CGPolyLine>(BIT_LIST_G_POLY_LINE, units(0, 0, 1040), {{units(10, 0, 1040), 0x50ff0000}})
      ->start_colour = 0x50ffffff;                                                // slot 260
  chunk(0, 1000);                                                                 // slot 250
  // the body's shadow, made in the step: slot (1020 - 32) / 4 = 247
  poly_line<CPolyLine>(BIT_LIST_POLY_LINE, units(0, 0, 960), {{units(0, 10, 960), 0x40ff00ff}});  // 240
  pixel(units(0, 0, 900), 1);                                                     // slot 225
  pixel(units(0, 0, 800), 1);                                                     // slot 200
  test_info(pixel(units(0, 0, 850), 1)).behaviour = TEST_DIE_IN_MOVE;           // gone in the step
  make_bit<CBit>(BIT_LIST_SPECIAL_DISPLAY, 9);                                    // slot 7
  make_bit<CBit>(BIT_LIST_FLAT, 11);
  make_bit<CBit>(BIT_LIST_GEN_POLY, 12);
  CBit* owned = make_bit<CPixel>(BIT_LIST_PIXEL, 13);
  owned->persistent = 1;
  owned->position = units(0, 0, -10);  // behind: not drawn
  static_cast<CPixel*>(owned)->size = 1;
  CBit* owner = make_bit<CBit>(BIT_LIST_NON_RENDERED, 14, TEST_OWNER);
  test_info(owner).owned = psx_addr(owned);

  // The logic step's bit passes, in Game_Logic's order around the baddies' update.
  at::Bit_MoveAll();
  at::Ob_AI(&BaddyList);
  at::Bit_RemoveDeadBits();
  ASSERT_NE(body->shadow, nullptr);
  EXPECT_EQ(std::count(bit_calls().begin(), bit_calls().end(), "delete 5"), 1) << "the pixel that died";

  // One view, as the frame display draws it.
  Skater1 = Skater2 = nullptr;
  SplitLayout = 0;
  ViewSingle = {512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
  ClearOTagR(CurDispBuf->ot, DB_OT_ENTRIES);
  PrimPtr = kPrims;
  at::Display_Viewport(&ViewSingle, 0);
  at::DrawOTag(&CurDispBuf->ot[DB_OT_ENTRIES - 1]);
  const std::vector<GpuCall> drawn = backend.recorder.drawn();
  // glass, strip quad, glow (two rings of two triangles, two fans), grind line, gouraud line,
  // chunk faces, shadow quad, flat line, two pixels, the special bit's tile
  EXPECT_EQ(kinds(drawn), "T" "TT" "TTTTTT" "L" "L" "TTT" "TT" "L" "RR" "R");
  ASSERT_EQ(drawn.size(), 20u);
  EXPECT_FALSE(drawn[13].state.semi) << "the chunk";
  EXPECT_EQ(drawn[14].state.abr, 2) << "the shadow";
  EXPECT_TRUE(drawn[14].state.semi);
  EXPECT_EQ(drawn[3].state.abr, 1) << "the glow, on the additive page";

  // The level's end: every bit but the body's shadow; the owner deletes what it owns.
  bit_calls().clear();
  at::Bit_DeleteAll();
  for (u32 list = 0; list < BIT_LIST_COUNT; ++list)
    EXPECT_EQ(BitLists[list], list == BIT_LIST_QUAD ? body->shadow : nullptr) << list;
  EXPECT_EQ(Bit_LiveCount, 1);
  EXPECT_EQ(std::count(bit_calls().begin(), bit_calls().end(), "delete 13"), 1);
  vdelete<VTABLE_AT_GAME_OBJECT>(body);
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(QuadBitList, nullptr);
}
