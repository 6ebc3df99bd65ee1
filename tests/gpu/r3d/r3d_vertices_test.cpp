// View slots and their markers, float vertex records from the capture around the game's
// transforms, the native transform, the widescreen margin and the psx mode.
#include "gpu/gl/gl_internal.h"
#include "runtime/bind/psx_call.h"
#include "tests/gpu/r3d/r3d_fixture.h"

using namespace r3d_test;

namespace {

class R3dSlots : public R3dStage {};
class R3dVertices : public R3dStage {};

TEST_F(R3dSlots, TheMarkerIsLinkedAtTheHeadOfTheLastEntry) {
  const u32 old_head = word(ot + 4095 * 4);
  setup_view();
  ASSERT_EQ(r3d_current_slot(), 0);
  const R3dSlotView s = slot();
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.ot, ot);
  EXPECT_FLOAT_EQ(s.h, focal);
  EXPECT_FLOAT_EQ(s.ofx, 160);
  EXPECT_FLOAT_EQ(s.ofy, 120);
  EXPECT_FLOAT_EQ(s.near_z, 10);
  EXPECT_EQ(word(ot + 4095 * 4) & 0x00FFFFFF, prim & 0x00FFFFFF);
  EXPECT_EQ(word(prim), 3u << 24 | (old_head & 0x00FFFFFF));
  EXPECT_EQ(word(prim + 4), 0x00523344u);
  EXPECT_EQ(word(prim + 8), 0x7233444Eu);
  EXPECT_EQ(word(prim + 12), 0u | 0u << 3 | s.frame_tag << 4);
  EXPECT_EQ(word(0x800D1A54), prim + 16);
  // The second set-up takes slot 1 and its marker goes in front of the first.
  setup_view();
  EXPECT_EQ(r3d_current_slot(), 1);
  EXPECT_EQ(word(prim + 16 + 12), 1u | slot().frame_tag << 4);
  EXPECT_EQ(word(prim + 16) & 0x00FFFFFF, prim & 0x00FFFFFF);
}

TEST_F(R3dSlots, WithoutRoomTheSlotIsInvalidAndTheGameEmitterDraws) {
  word(0x800D177C) = prim + 8;
  const u32 head = word(ot + 4095 * 4);
  setup_view();
  EXPECT_FALSE(slot().valid);
  EXPECT_EQ(word(ot + 4095 * 4), head);
  EXPECT_EQ(word(0x800D1A54), prim);
  put_face(faces, 0x80, 0, 1, 2, 3, 0x0000FF);
  EXPECT_EQ(emit(faces, 1), 1u);
  EXPECT_EQ(fake_emitter_calls, 1);
  EXPECT_EQ(r3d_stats().retail_no_layer, 1u);
}

TEST_F(R3dSlots, NineSetUpsReuseTheFirstSlotAndItsOldMarkerIsNotDrawn) {
  setup_view();
  const u32 first_marker = prim;
  for (int i = 0; i < 8; ++i) setup_view();
  EXPECT_EQ(r3d_current_slot(), 0);
  EXPECT_EQ(r3d_offer_packet(first_marker, 3), 1) << "consumed";
  EXPECT_EQ(r3d_stats().layers, 0u) << "its frame tag is stale";
  EXPECT_EQ(r3d_offer_packet(prim + 8 * 16, 3), 1);
  EXPECT_EQ(r3d_stats().layers, 1u);
  r3d_end_chain();
}

TEST_F(R3dVertices, TheRecordsHoldTheCapturedViewPositionsAndTheirWords) {
  setup_view();
  const std::vector<ModelVertex> v = {{-100, 50, 1000, 0}, {200, -80, 2000, 0}};
  const u32 result = transform(&fake_item, R3D_ITEM, v);
  EXPECT_EQ(result, fake_item(v.data(), 2, nullptr, 0)) << "the game routine's result";
  for (u32 i = 0; i < 2; ++i) {
    const R3dVertexRecord* r = r3d_find_vertex(block + 8 * i);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->x, v[i].x);
    EXPECT_FLOAT_EQ(r->y, v[i].y);
    EXPECT_FLOAT_EQ(r->z, v[i].z);
    EXPECT_EQ(r->word, word(block + 8 * i));
  }
  EXPECT_EQ(r3d_find_vertex(block + 4), nullptr) << "not a record address";
  EXPECT_EQ(r3d_find_vertex(block + 8 * 400), nullptr) << "past the 400 records of the block";
}

TEST_F(R3dVertices, CloseRangeKindsRecordASixteenthOfTheCapture) {
  setup_view();
  transform(&fake_super_dw, R3D_SUPER_DW, {{1600, -3200, 16000, 0}});
  const R3dVertexRecord* r = r3d_find_vertex(block);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->x, 100);
  EXPECT_FLOAT_EQ(r->y, -200);
  EXPECT_FLOAT_EQ(r->z, 1000);
}

TEST_F(R3dVertices, AReusedVertexTakesThePushedPositionAndTheLaterOnesTheirOwn) {
  setup_view();
  // Part 1 pushes its second vertex; part 2 reuses it first, then transforms two of its own.
  transform(&fake_super, R3D_SUPER, {{10, 20, 500, 0}, {-30, 40, 600, 1}});
  transform(&fake_super, R3D_SUPER, {{0, 0, 0, 2}, {70, 80, 900, 0}, {-90, -10, 1100, 0}});
  const R3dVertexRecord* reused = r3d_find_vertex(block);
  ASSERT_NE(reused, nullptr);
  EXPECT_FLOAT_EQ(reused->x, -30);
  EXPECT_FLOAT_EQ(reused->z, 600);
  EXPECT_EQ(reused->word, word(block)) << "its own first word: not stale";
  for (u32 i = 1; i < 3; ++i) {
    const R3dVertexRecord* r = r3d_find_vertex(block + 8 * i);
    ASSERT_NE(r, nullptr);
    const float want_z = i == 1 ? 900 : 1100;
    EXPECT_FLOAT_EQ(r->z, want_z) << "vertex " << i << " pairs with its own capture";
  }
  setenv("ZEPT_R3D_VERIFY", "1", 1);
  r3d_init(1);
  unsetenv("ZEPT_R3D_VERIFY");
  transform(&fake_super, R3D_SUPER, {{0, 0, 0, 2}, {70, 80, 900, 0}, {-90, -10, 1100, 0}});
  EXPECT_EQ(r3d_stats().kind_vertices[R3D_SUPER], 3u);
  EXPECT_EQ(r3d_stats().kind_off[R3D_SUPER], 0u);
}

TEST_F(R3dVertices, LineVerticesLieBesideTheirSegmentByTheirWidth) {
  setup_view();
  // Vertices 0 and 1 at one depth, a horizontal segment on screen; vertex 2 names them (offsets 0
  // and 8) with half-width 10.
  const std::vector<ModelVertex> v = {{-100, 0, 1000, 0}, {100, 0, 1000, 0}, {0, 8, 10, 0x10}};
  transform(&fake_item, R3D_BLOCK, v);
  const R3dVertexRecord* r = r3d_find_vertex(block + 16);
  ASSERT_NE(r, nullptr);
  // Screen direction (0.2, 0) per unit of depth, L = 0.2: x = A.x, y = A.y + w.
  EXPECT_NEAR(r->x, -100, 1e-3);
  EXPECT_NEAR(r->y, 10, 1e-3);
  EXPECT_FLOAT_EQ(r->z, 1000);
}

TEST_F(R3dVertices, TheNativeTransformOfAnItemBeyondTheGameView) {
  set_view(200, 239, 100, 0, 10);  // a narrow view
  setup_view();
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
  zept_call(r3d_set_model_context, m, t, 0x7FFFFFFF, 0);
  const std::vector<ModelVertex> v = {{2000, 0, 200, 0}, {10, 20, -500, 0}, {0, 0, 100, 0}};
  const u32 result = transform(&fake_item, R3D_ITEM, v);
  zept_call(r3d_clear_model_context);
  const R3dOutRecord& right = psx_ref<R3dOutRecord>(block);
  EXPECT_EQ(static_cast<s16>(right.screen), 1023);
  EXPECT_EQ(static_cast<s16>(right.screen >> 16), 120);
  EXPECT_EQ(right.depth, 200);
  EXPECT_EQ(right.outcode, 0x01 | (0x01 ^ 0xFF) << 8);
  const R3dOutRecord& behind = psx_ref<R3dOutRecord>(block + 8);
  EXPECT_EQ(static_cast<s16>(behind.screen), 1023) << "x > 0 behind the eye";
  EXPECT_EQ(behind.outcode & 0xFF, 0x1Fu ^ (0x01 | 0x04)) << "right and below, then the five low bits inverted";
  EXPECT_EQ(word(extras + 8), 10u | 20u << 16) << "the view position";
  EXPECT_EQ(word(0x1F8003D4), block + 8 * 3);
  EXPECT_EQ(result, right.outcode & behind.outcode & psx_ref<R3dOutRecord>(block + 16).outcode);
  EXPECT_EQ(r3d_stats().beyond_16bit, 1u);
  // Another kind under the context goes through the game routine.
  zept_call(r3d_set_model_context, m, t, 0x7FFFFFFF, 0);
  transform(&fake_super, R3D_SUPER, {{0, 0, 100, 0}});
  zept_call(r3d_clear_model_context);
  EXPECT_EQ(static_cast<s16>(word(block)), 160) << "projected by the routine";
  EXPECT_EQ(r3d_stats().beyond_16bit, 1u);
}

TEST_F(R3dVertices, TheWidescreenMarginWidensOnlyAFullWidthView) {
  gl.margin = 64;
  set_view(screen_w, screen_h - 1, 0, 0, 10);  // full width
  setup_view();
  // At depth 1000 these lie at screen x 360 and 384: right of the screen, inside its margin.
  const std::vector<ModelVertex> v = {{1250, 0, 1000, 0}, {1400, 0, 1000, 0}};
  const u32 plain = fake_item(v.data(), 2, nullptr, 0);
  EXPECT_EQ(plain & 1, 1u) << "both right of the screen";
  const u32 widened = transform(&fake_item, R3D_ITEM, v);
  EXPECT_EQ(widened & 0xFF, 0u) << "inside the margin";
  EXPECT_EQ(psx_ref<R3dOutRecord>(block).outcode, 0xFF00) << "the record's bits too";
  set_view(screen_w - 1, screen_h - 1, 0, 0, 10);  // not the whole width
  EXPECT_EQ(transform(&fake_item, R3D_ITEM, v) & 1, 1u);
  gl.margin = 0;
}

// The fast kinds report a model off one side in bits 13-14 of their result: under the margin
// those bits say whether every vertex lies beyond the widened edges (1 left, 2 right).
TEST_F(R3dVertices, TheWidescreenMarginDecidesTheFastKindsSideBits) {
  gl.margin = 64;
  set_view(screen_w, screen_h - 1, 0, 0, 10);
  setup_view();
  struct Case {
    s16 x0, x1;  // view x at depth 1000: screen x = 160 + x * 160 / 1000
    u32 bits;
  } cases[] = {
      {1250, 1400, 0},     // 360 and 384: right of the screen, 360 inside the margin
      {1500, 1600, 2},     // 400 and 416: beyond the margin
      {1400, 1500, 2},     // 384 and 400: at the margin's edge is beyond it
      {-1500, -1450, 1},   // -80 and -72: beyond the left margin
      {-1350, -1500, 0},   // -56 and -80: one inside
      {-100, 1500, 0},     // on the screen and beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << " " << c.x1);
    const std::vector<ModelVertex> v = {{c.x0, 0, 1000, 0}, {c.x1, 0, 1000, 0}};
    for (int kind : {R3D_SUPERFAST, R3D_SUPERFAST_DW, R3D_FAST}) {
      const u32 result = transform(&fake_fast, kind, v);
      EXPECT_EQ((result >> 13) & 3, c.bits) << "kind " << kind;
      EXPECT_EQ(result & ~(3u << 13), fake_fast(v.data(), 2, nullptr, 0) & ~(3u << 13)) << "the other bits as the game's";
    }
  }
  gl.margin = 0;
}

// Behind the eye a record's screen x is mirrored, so its right and left bits trade places: the
// widened bits of a record of negative depth are the swapped ones.
TEST_F(R3dVertices, BehindTheEyeTheWidenedScreenBitsSwap) {
  gl.margin = 64;
  set_view(screen_w, screen_h - 1, 0, 0, 10);
  setup_view();
  struct Case {
    s16 sx, depth;
    u32 bits;  // bits 0 (right) and 1 (left) of the record's code
  } cases[] = {
      {400, 500, 1}, {-100, 500, 2}, {200, 500, 0}, {350, 500, 0},
      {400, -500, 2}, {-100, -500, 1}, {200, -500, 3}, {350, -500, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " at " << c.depth);
    // A stand-in of the game's transform that writes the record as given (the low bits of its
    // code set as the game's unwidened test would, then recomputed).
    static Case current;
    current = c;
    auto routine = +[](const void*, s32, const void*, u32) -> u32 {
      R3dOutRecord& o = psx_ref<R3dOutRecord>(block);
      const u32 code = 0x03;
      o = {static_cast<u16>(current.sx) | 120u << 16, current.depth, static_cast<u16>(code | (code ^ 0xFF) << 8)};
      word(0x1F8003D4) = block + 8;
      return o.outcode;
    };
    const u32 result = transform(routine, R3D_ITEM, {{0, 0, 100, 0}});
    EXPECT_EQ(psx_ref<R3dOutRecord>(block).outcode & 3, c.bits);
    EXPECT_EQ(psx_ref<R3dOutRecord>(block).outcode >> 8 & 3, c.bits ^ 3) << "the inverted copy";
    EXPECT_EQ(result & 3, c.bits);
  }
  gl.margin = 0;
}

TEST(R3dPsxMode, EveryOverrideIsTheGameRoutineAndTheTableIsCompacted) {
  setenv("ZEPT_RENDER3D", "psx", 1);
  r3d_reset();
  r3d_init(1);
  unsetenv("ZEPT_RENDER3D");
  EXPECT_FALSE(r3d_enabled());
  word(0x800D1A54) = prim;
  word(0x800D177C) = prim_end;
  word(0x800D2160) = block;
  set_identity_projection();
  clear_table(ot);
  const u32 head = word(ot + 4095 * 4);
  r3d_render_setup(&fake_setup, psx_ptr(camera), psx_ptr(viewport), psx_ptr<u32>(ot));
  EXPECT_EQ(word(ot + 4095 * 4), head) << "no marker";
  EXPECT_EQ(word(0x800D1A54), prim);
  const std::vector<ModelVertex> v = {{10, 10, 100, 0}};
  EXPECT_EQ(r3d_transform(&fake_item, R3D_ITEM, v.data(), 1, nullptr, 0), fake_item(v.data(), 1, nullptr, 0));
  EXPECT_EQ(r3d_find_vertex(block), nullptr);
  static int compactions = 0;
  auto compact = +[](u32*, s32) -> s32 { return ++compactions; };
  EXPECT_EQ(r3d_compact_ot(compact, psx_ptr<u32>(ot), 4096), 1);
  fake_emitter_calls = 0;
  r3d_process_polys(&fake_emitter, 0, psx_ptr<u8>(faces), 0, 0);
  EXPECT_EQ(fake_emitter_calls, 1);
  r3d_reset();
  r3d_init(1);
  EXPECT_EQ(r3d_compact_ot(compact, psx_ptr<u32>(ot), 4096), 0) << "skipped while native";
  EXPECT_EQ(compactions, 1);
  r3d_reset();
}

// A game routine that is not written yet: the override's fallback reports it once and gives 0.
PSX_FN_ABOVE(0x8008FFF0, R3dTestUnwrittenTransform, R3dTransformFn);

TEST(R3dMissingBody, AnUnwrittenRoutineIsReportedOnceAndGivesZero) {
  missing_functions_forget();
  r3d_reset();
  r3d_init(1);
  testing::internal::CaptureStderr();
  R3dTransformFn* body = c_implementation(above::R3dTestUnwrittenTransform);
  EXPECT_EQ(r3d_transform(body, R3D_ITEM, nullptr, 0, nullptr, 0), 0u);
  EXPECT_EQ(r3d_transform(body, R3D_SUPER, nullptr, 0, nullptr, 0), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "missing function 8008fff0 (R3dTestUnwrittenTransform) called; returning 0";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(line), err.rfind(line)) << "once";
  r3d_reset();
}

}  // namespace
