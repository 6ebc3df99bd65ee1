// Faces into batches (rejection, staleness, facing, water, fog and fade, textures, keys) and
// the batches in the walk (sorting, the passes of the views, the layers, the runs of one draw),
// the faces file and the statistics line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gpu/command/gpu.h"
#include "runtime/core/frame_state.h"
#include "tests/gpu/r3d/r3d_fixture.h"
#include "tests/support/run_program.h"

using namespace r3d_test;

namespace {

// A view-space square of half-size 100 at depth z: top-left, top-right, bottom-left, bottom-right.
std::vector<ModelVertex> square(s16 z, s16 cx = 0, s16 cy = 0) {
  return {{static_cast<s16>(cx - 100), static_cast<s16>(cy - 100), z, 0},
          {static_cast<s16>(cx + 100), static_cast<s16>(cy - 100), z, 0},
          {static_cast<s16>(cx - 100), static_cast<s16>(cy + 100), z, 0},
          {static_cast<s16>(cx + 100), static_cast<s16>(cy + 100), z, 0}};
}

class R3dFaces : public R3dStage {
 protected:
  // One model: transformed, then its faces emitted.
  static void model(const std::vector<ModelVertex>& v, u32 first_face, s32 count) {
    transform(&fake_item, R3D_ITEM, v);
    EXPECT_EQ(emit(first_face, count), 0u) << "taken by the renderer";
  }
  static const R3dBatch& batch(int i) { return slot().batches[i]; }
  static const GlVertex& vertex(int i) { return slot().vertices[i]; }
};

TEST_F(R3dFaces, AFaceBecomesABatchAtTheEntryOfItsDepth) {
  setup_view();
  put_face(faces, 0x80, 0, 1, 2, 3, 0x00306090);
  model(square(1000), faces, 1);
  ASSERT_EQ(slot().batch_count, 1);
  EXPECT_EQ(batch(0).key, 250);
  EXPECT_EQ(batch(0).blend, 0);
  EXPECT_EQ(batch(0).vertex_count, 6);
  EXPECT_EQ(batch(0).face, faces);
  EXPECT_FLOAT_EQ(batch(0).nearest, 1000);
  const int order[6] = {0, 1, 2, 1, 3, 2};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(vertex(k).x, square(1000)[order[k]].x);
    EXPECT_FLOAT_EQ(vertex(k).y, square(1000)[order[k]].y);
    EXPECT_EQ(vertex(k).info, GL_INFO_NATIVE_3D);
    EXPECT_EQ(vertex(k).r, 0x90);
    EXPECT_EQ(vertex(k).g, 0x60);
    EXPECT_EQ(vertex(k).b, 0x30);
  }
  EXPECT_EQ(r3d_stats().faces, 1u);
}

TEST_F(R3dFaces, FacesAreRejectedOneByOneByTheirOutcodes) {
  setup_view();
  std::vector<ModelVertex> v = square(1000, 2000);  // right of the screen
  const std::vector<ModelVertex> far = square(31000);
  v.insert(v.end(), far.begin(), far.end());
  u32 at = put_face(faces, 0x80, 0, 1, 2, 3, 0xFF);
  put_face(at, 0x80, 4, 5, 6, 7, 0xFF);
  model(v, faces, 2);
  EXPECT_EQ(slot().batch_count, 0);
  EXPECT_EQ(r3d_stats().stale + r3d_stats().back, 0u) << "rejected before any other test";
}

TEST_F(R3dFaces, AQuadWithOneHalfFacingIsDrawnWhole) {
  setup_view();
  // Corner 0 folded over: the first triangle faces away, the second faces the eye.
  const std::vector<ModelVertex> v = {{300, 300, 1000, 0}, {100, -100, 1000, 0}, {-100, 100, 1000, 0}, {100, 100, 1000, 0}};
  put_face(faces, 0x80, 0, 1, 2, 3, 0xFF);
  model(v, faces, 1);
  ASSERT_EQ(slot().batch_count, 1);
  EXPECT_EQ(batch(0).vertex_count, 6);
  // Its first half alone, as a triangle, faces away.
  put_face(faces, 0x90, 0, 1, 2, 3, 0xFF);
  model(v, faces, 1);
  EXPECT_EQ(slot().batch_count, 1);
  EXPECT_EQ(r3d_stats().back, 1u);
}

// The screen-winding rule is the game emitter's: a quad is culled only when both its halves
// face away, a triangle when its one half does; the float rule agrees on these faces.
TEST_F(R3dFaces, TheScreenWindingCullsAQuadOnlyWhenBothHalvesFaceAway) {
  const std::vector<ModelVertex> facing = square(1000);
  const std::vector<ModelVertex> away = {facing[1], facing[0], facing[3], facing[2]};
  const std::vector<ModelVertex> second_half = {{300, 300, 1000, 0}, {100, -100, 1000, 0}, {-100, 100, 1000, 0}, {100, 100, 1000, 0}};
  const std::vector<ModelVertex> first_half = {{-100, -100, 1000, 0}, {100, -100, 1000, 0}, {-100, 100, 1000, 0}, {-300, -300, 1000, 0}};
  struct Case {
    const char* what;
    const std::vector<ModelVertex>* v;
    u32 flags;
    int batches;
  } cases[] = {
      {"quad facing", &facing, 0x80, 1},
      {"quad facing away", &away, 0x80, 0},
      {"quad, second half facing", &second_half, 0x80, 1},
      {"quad, first half facing", &first_half, 0x80, 1},
      {"triangle facing", &facing, 0x90, 1},
      {"triangle facing away", &away, 0x90, 0},
      {"triangle of the second half's quad", &second_half, 0x90, 0},
  };
  for (const char* nclip : {"0", "1"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", ZEPT_R3D_NCLIP=" << nclip);
      setenv("ZEPT_R3D_NCLIP", nclip, 1);
      stage();
      unsetenv("ZEPT_R3D_NCLIP");
      setup_view();
      put_face(faces, c.flags, 0, 1, 2, 3, 0xFF);
      model(*c.v, faces, 1);
      EXPECT_EQ(slot().batch_count, c.batches);
      EXPECT_EQ(r3d_stats().back, c.batches ? 0u : 1u);
      // The game's own emitter decides alike.
      clear_table(ot);
      fake_emitter(psx_ptr<u8>(faces), 0, 1);
      EXPECT_EQ(word(ot + 4 * 250) != ((ot + 4 * 249) & 0x00FFFFFF), c.batches == 1);
    }
  }
}

// A background model's faces, and their fade faces, carry the background bit; others do not.
TEST_F(R3dFaces, BackgroundFacesCarryTheBackgroundBit) {
  for (const int kind : {R3D_ITEM, R3D_BG}) {
    SCOPED_TRACE(kind);
    stage();
    setup_view();
    word(0x1F800354) = 0x00204060;  // a fading model
    psx_ref<s16>(0x1F800284) = 500;  // fog from depth 500
    put_face(faces, 0x80, 0, 1, 2, 3, 0x00306090);
    transform(&fake_item, kind, square(1000));
    EXPECT_EQ(emit(faces, 1), 0u);
    ASSERT_EQ(slot().batch_count, 2) << "the face and its fade face";
    for (int i = 0; i < slot().vertex_count; ++i)
      EXPECT_EQ((vertex(i).info & GL_INFO_BACKGROUND) != 0, kind == R3D_BG) << "vertex " << i;
  }
}

// An item beyond the game's view is fogged from its own fog start and shift, the fog never
// beyond the far colour itself (4096).
TEST_F(R3dFaces, TheFogOfAModelContextStopsAtTheFarColour) {
  gte_ctc2(21, 0x40 << 4);  // far colour (64, 128, 192)
  gte_ctc2(22, 0x80 << 4);
  gte_ctc2(23, 0xC0 << 4);
  struct Case {
    s32 fog_start, fog_shift;
    u8 r, g, b;
  } cases[] = {
      {100, 4, 0x40, 0x80, 0xC0},  // (1000 - 100) << 4: far past 4096, clamped: the far colour
      {744, 4, 0x40, 0x80, 0xC0},  // 256 << 4 = 4096 exactly
      {872, 4, 0x38, 0x70, 0xA8},  // 128 << 4 = 2048: half way
      {0x7FFFFFFF, 0, 0x30, 0x60, 0x90},  // no fog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fog_start);
    stage();
    gte_ctc2(21, 0x40 << 4);
    gte_ctc2(22, 0x80 << 4);
    gte_ctc2(23, 0xC0 << 4);
    setup_view();
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
    zept_call(r3d_set_model_context, m, t, c.fog_start, c.fog_shift);
    put_face(faces, 0x80, 0, 1, 2, 3, 0x00906030);
    transform(&fake_item, R3D_ITEM, square(1000));
    EXPECT_EQ(emit(faces, 1), 0u);
    zept_call(r3d_clear_model_context);
    ASSERT_GE(slot().batch_count, 1);
    EXPECT_EQ(vertex(0).r, c.r);
    EXPECT_EQ(vertex(0).g, c.g);
    EXPECT_EQ(vertex(0).b, c.b);
  }
}

TEST_F(R3dFaces, TheMirrorFlagCullsTheFrontFaceUnlessItTouchesTheNearPlane) {
  setup_view();
  psx_ref<u16>(0x1F8002D4) = 1;
  put_face(faces, 0x80, 0, 1, 2, 3, 0xFF);
  model(square(1000), faces, 1);
  EXPECT_EQ(slot().batch_count, 0);
  EXPECT_EQ(r3d_stats().back, 1u);
  std::vector<ModelVertex> near = square(1000);
  near[0] = {-1, -1, 5, 0};  // nearer than the near distance 10
  model(near, faces, 1);
  EXPECT_EQ(slot().batch_count, 1);
  EXPECT_EQ(r3d_stats().near_faces, 1u);
  psx_ref<u16>(0x1F8002D4) = 0;
}

TEST_F(R3dFaces, AStaleRecordDropsAFaceButNotATrianglesUnusedFourthIndex) {
  setup_view();
  std::vector<ModelVertex> v = square(1000);
  transform(&fake_item, R3D_ITEM, v);
  word(block + 8 * 9) = 0x12345678;  // record 9 was never stored
  u32 at = put_face(faces, 0x90, 0, 1, 2, 9, 0xFF);  // triangle: index 9 is not drawn
  put_face(at, 0x80, 0, 1, 2, 9, 0xFF);            // quad: its fourth corner is stale
  psx_ref<R3dOutRecord>(block + 8 * 9).outcode = 0xFF00;
  EXPECT_EQ(emit(faces, 2), 0u);
  ASSERT_EQ(slot().batch_count, 1);
  EXPECT_EQ(batch(0).vertex_count, 3);
  EXPECT_EQ(r3d_stats().stale, 1u);
  // A record whose word the game has changed since is stale too.
  word(block + 4 * 8) = 0;
  word(block) ^= 1;
  put_face(faces, 0x90, 0, 1, 2, 2, 0xFF);
  EXPECT_EQ(emit(faces, 1), 0u);
  EXPECT_EQ(r3d_stats().stale, 2u);
}

TEST_F(R3dFaces, TheWaterSplitKeepsTheDrySideAsAFan) {
  // The square's corners TL (-100, -100), TR (100, -100), BL (-100, 100), BR (100, 100); each
  // case's plane puts the marked corners (and only those) on the culled side.
  struct Case {
    const char* what;
    u32 flags;
    s16 nx, ny, offset;
    std::vector<int> marked;
    int vertices;
  };
  const Case cases[] = {
      {"quad, two corners marked", 0x80, 0, 4096, 0, {2, 3}, 6},
      {"quad, one corner marked", 0x80, 2896, 2896, 50, {3}, 9},
      {"triangle, one corner marked", 0x90, 0, 4096, 0, {2}, 6},
      {"triangle, two corners marked", 0x90, -4096, 0, 0, {0, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage();
    word(0x800D21B8) = 1;
    psx_ref<s16>(camera + 58) = c.nx;
    psx_ref<s16>(camera + 60) = c.ny;
    psx_ref<s16>(camera + 62) = 0;
    psx_ref<s16>(0x800D2186) = c.offset;
    setup_view();
    transform(&fake_item, R3D_ITEM, square(1000));
    for (int k : c.marked) psx_ref<R3dOutRecord>(block + 8u * k).outcode ^= 0x8080;
    put_face(faces, c.flags, 0, 1, 2, 3, 0xFF);
    EXPECT_EQ(emit(faces, 1), 0u);
    ASSERT_EQ(slot().batch_count, 1);
    EXPECT_EQ(batch(0).vertex_count, c.vertices);
    for (int k = 0; k < c.vertices; ++k) {
      const float d = (c.nx * vertex(k).x + c.ny * vertex(k).y) / 4096.0f - c.offset;
      EXPECT_LE(d, 0.01f) << "vertex " << k;
    }
    EXPECT_EQ(r3d_stats().water_clipped, 1u);
  }
  // Every corner marked: rejected by the outcodes.
  stage();
  word(0x800D21B8) = 1;
  setup_view();
  transform(&fake_item, R3D_ITEM, square(1000));
  for (u32 k = 0; k < 4; ++k) psx_ref<R3dOutRecord>(block + 8 * k).outcode ^= 0x8080;
  put_face(faces, 0x80, 0, 1, 2, 3, 0xFF);
  emit(faces, 1);
  EXPECT_EQ(slot().batch_count, 0);
  word(0x800D21B8) = 0;
}

TEST_F(R3dFaces, AFoggedFaceOfAFadingModelGetsAnOpaqueFadeBatchDrawnFirst) {
  setup_view();
  psx_ref<s16>(0x1F800284) = 500;  // fog start
  psx_ref<s16>(0x1F800294) = 2;    // fog shift
  word(0x1F800354) = 0x00406080;   // fade mode, the fade colour
  put_face(faces, 0x80, 0, 1, 2, 3, 0x00FFFFFF);
  model(square(1000), faces, 1);
  ASSERT_EQ(slot().batch_count, 2);
  EXPECT_EQ(batch(0).blend, 1) << "the face becomes semi-transparent, mode 1";
  EXPECT_EQ(vertex(0).info & GL_INFO_SEMI, GL_INFO_SEMI);
  EXPECT_EQ((vertex(0).info >> 5) & 3, 1);
  EXPECT_EQ(batch(1).blend, 0);
  EXPECT_EQ(batch(1).key, batch(0).key);
  EXPECT_EQ(vertex(batch(1).first_vertex).info, 0x4000);
  // Fog (1000 - 500) << 2 = 2000: the face's white pulled toward black by 2000 / 4096 and the
  // fade colour by (4096 - 2000) / 4096.
  EXPECT_NEAR(vertex(0).r, 255 * (4096 - 2000) / 4096, 1);
  EXPECT_NEAR(vertex(batch(1).first_vertex).r, 0x80 * 2000 / 4096, 1);
  EXPECT_NEAR(vertex(batch(1).first_vertex).b, 0x40 * 2000 / 4096, 1);
  EXPECT_EQ(r3d_stats().faded, 1u);
  // Fade with the subtractive bit stays with the game's emitter.
  word(0x1F800354) = 0x02406080;
  transform(&fake_item, R3D_ITEM, square(1000));
  EXPECT_EQ(emit(faces, 1), 1u);
  EXPECT_EQ(fake_emitter_calls, 1);
  EXPECT_EQ(r3d_stats().retail_fade, 1u);
}

TEST_F(R3dFaces, TexturedFacesCarryTheirPagePaletteAndCorners) {
  setup_view();
  R3dFace& f = psx_ref<R3dFace>(faces);
  put_face(faces, 0x1C3, 0, 1, 2, 3, 0x808080);  // textured, semi-transparent mode 3
  const u16 page = 5 | 1 << 4 | 1 << 7, clut = 0x1234 & 0x7FFF;
  f.texture0 = static_cast<u32>(clut) << 16 | 10 | 20 << 8;
  f.texture1 = static_cast<u32>(page) << 16 | 50 | 20 << 8;
  f.texture2 = (10u | 60u << 8) | (50u | 60u << 8) << 16;
  model(square(1000), faces, 1);
  ASSERT_EQ(slot().batch_count, 1);
  EXPECT_EQ(batch(0).blend, 1);
  const GlVertex& v = vertex(0);
  EXPECT_EQ(v.clut, clut);
  EXPECT_EQ(v.info, GL_INFO_NATIVE_3D | GL_INFO_TEXTURED | GL_INFO_SEMI | 5 | 1 << 4 | 3 << 5 | 1 << 7);
  EXPECT_FLOAT_EQ(v.u, 10);
  EXPECT_FLOAT_EQ(v.v, 20);
  EXPECT_FLOAT_EQ(vertex(4).u, 50);  // corner 3
  EXPECT_FLOAT_EQ(vertex(4).v, 60);
  EXPECT_EQ(v.lo_u, 10);
  EXPECT_EQ(v.hi_v, 60);
  ASSERT_EQ(slot().texture_word_count, 1);
  EXPECT_EQ(slot().texture_words[0], static_cast<u32>(page & 0x19F) << 16 | clut);
}

// A face whose first texture word is the address of a texture record takes its page and palette
// from the record, and its corners' half-texel coordinates (0 to 512 across the texture) are
// mapped into the record's rectangle on u and on v.
TEST_F(R3dFaces, ATextureRecordMapsTheCornersIntoItsRectangle) {
  setup_view();
  constexpr u32 record = faces + 0x100;
  R3dFace& f = psx_ref<R3dFace>(faces);
  put_face(faces, 0x83, 0, 1, 2, 3, 0x808080);
  f.word0 = 0x83 | 40u << 16;  // four u and four v values
  R3dTextureRecord& r = psx_ref<R3dTextureRecord>(record);
  std::memset(&r, 0, sizeof r);
  r.u0 = 16, r.v0 = 40, r.u1 = 80, r.v1 = 120;
  r.clut = 0x0123;
  r.page = 6 | 1 << 7;  // 8-bit texels
  f.texture0 = record;
  const u16 us[4] = {0, 512, 0, 512}, vs[4] = {0, 0, 256, 512};
  std::memcpy(&f.texture1, us, sizeof us);
  std::memcpy(&f.texture3, vs, sizeof vs);
  model(square(1000), faces, 1);
  ASSERT_EQ(slot().batch_count, 1);
  const int order[6] = {0, 1, 2, 1, 3, 2};
  const float u[4] = {16, 80, 16, 80}, v[4] = {40, 40, 80, 120};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(vertex(k).u, u[order[k]]);
    EXPECT_FLOAT_EQ(vertex(k).v, v[order[k]]);
    EXPECT_EQ(vertex(k).clut, 0x0123);
    EXPECT_EQ(vertex(k).info, GL_INFO_NATIVE_3D | GL_INFO_TEXTURED | 6 | 1 << 7);
    EXPECT_EQ(vertex(k).lo_u, 16);
    EXPECT_EQ(vertex(k).lo_v, 40);
    EXPECT_EQ(vertex(k).hi_u, 80);
    EXPECT_EQ(vertex(k).hi_v, 120);
  }
}

TEST_F(R3dFaces, AFullListOfTexturePagesIsReportedOncePerFrame) {
  setup_view();
  u32 at = faces;
  for (u32 i = 0; i < 260; ++i) {
    const u32 next = put_face(at, 0x83, 0, 1, 2, 3, 0x808080);
    psx_ref<R3dFace>(at).texture0 = i << 16;  // a palette of its own
    at = next;
  }
  const u32 start = frame_number;
  testing::internal::CaptureStderr();
  for (u32 f = 0; f < 2; ++f) {
    frame_number = start + 1000 + f;
    setup_view();  // two views in each frame
    model(square(1000), faces, 260);
    setup_view();
    model(square(1000), faces, 260);
  }
  frame_number = start;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(slot().texture_word_count, 256);
  EXPECT_EQ(slot().batch_count, 260) << "the faces are still drawn";
  int lines = 0;
  for (std::size_t p = 0; (p = err.find("texture pages in one frame's view", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 2) << "once in each frame\n" << err;
}

TEST_F(R3dFaces, AFaceOfAnImpossibleSizeEndsItsModelsFaces) {
  setup_view();
  const u32 second = put_face(faces, 0x80, 0, 1, 2, 3, 0xFF);
  put_face(second, 0x80, 0, 1, 2, 3, 0xFF);
  psx_ref<R3dFace>(second).word0 = 0x80 | 0u << 16;  // size 0: would be read again and again
  psx_ref<R3dFace>(faces).word0 = 0x80 | 32u << 16;
  word(0x1F8003F4) = 0x7FFF0000;  // a mask whose high half would clear the size if it applied to it
  model(square(1000), faces, 1000);
  EXPECT_EQ(slot().batch_count, 1) << "the first face, then the list ends";
  word(0x1F8003F4) = 0xFFFF0000;
}

TEST_F(R3dFaces, FastKindsTestThePackedWordsAndReadTheirDepthAtSix) {
  setup_view();
  const std::vector<ModelVertex> v = square(1000);
  r3d_transform(&fake_fast, R3D_FAST, v.data(), 4, nullptr, 0);
  put_face(faces, 0x80, 0, 1, 2, 3, 0x000000FF);
  EXPECT_EQ(r3d_process_polys(&fake_emitter, 1, psx_ptr<u8>(faces), 0, 1), 0u);
  ASSERT_EQ(slot().batch_count, 1);
  EXPECT_EQ(batch(0).key, 250);
  psx_ref<R3dFastRecord>(0x1F800000).screen &= 0x7FFFFFFF;  // beyond the far plane
  r3d_process_polys(&fake_emitter, 1, psx_ptr<u8>(faces), 0, 1);
  EXPECT_EQ(slot().batch_count, 1);
}

// ---- the walk -----------------------------------------------------------------------------

class R3dWalk : public R3dFaces {
 protected:
  // Offers the marker and the table's entries from `from` down to `to`, as the walk meets them.
  static void offer_entries(u32 table, int from, int to) {
    for (int e = from; e >= to; --e) r3d_offer_packet(table + 4 * static_cast<u32>(e), 0);
  }
  static void offer_marker(u32 table) {
    const u32 m = (word(table + 4095 * 4) & 0x00FFFFFF) | 0x80000000u;
    r3d_offer_packet(table + 4095 * 4, 0);
    EXPECT_EQ(r3d_offer_packet(m, 3), 1);
  }
};

TEST_F(R3dWalk, BatchesAreSortedByKeyDescendingAndTheLastAddedFirstWithinAKey) {
  setup_view();
  u32 at = put_face(faces, 0x80, 0, 1, 2, 3, 1);
  at = put_face(at, 0x80, 4, 5, 6, 7, 2);
  put_face(at, 0x80, 0, 1, 2, 3, 3);
  std::vector<ModelVertex> v = square(1000);
  const std::vector<ModelVertex> far = square(2000);
  v.insert(v.end(), far.begin(), far.end());
  model(v, faces, 3);
  offer_marker(ot);
  const R3dSlotView s = slot();
  ASSERT_TRUE(s.sorted);
  ASSERT_EQ(s.batch_count, 3);
  EXPECT_EQ(s.sorted_batches[0].key, 500);
  EXPECT_EQ(s.sorted_batches[1].face, faces + 64) << "added last within key 250";
  EXPECT_EQ(s.sorted_batches[2].face, faces);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.sorted_batches[i].first_vertex, 6 * i) << "vertices copied in draw order";
    EXPECT_EQ(s.sorted_vertices[6 * i].r, s.sorted_batches[i].face == faces ? 1 : s.sorted_batches[i].face == faces + 32 ? 2 : 3);
  }
  r3d_end_chain();
}

TEST_F(R3dWalk, AnOverlayPacketInTheTableSplitsTheDrawing) {
  setup_view();
  u32 at = put_face(faces, 0x80, 0, 1, 2, 3, 1);
  at = put_face(at, 0x80, 4, 5, 6, 7, 2);
  put_face(at, 0x80, 8, 9, 10, 11, 3);
  std::vector<ModelVertex> v = square(12000);  // key 3000
  for (s16 z : {8000, 4000}) {                 // keys 2000 and 1000
    const std::vector<ModelVertex> q = square(z);
    v.insert(v.end(), q.begin(), q.end());
  }
  model(v, faces, 3);
  offer_marker(ot);
  offer_entries(ot, 4095, 2000);
  EXPECT_EQ(slot().draw_index, 0) << "nothing drawn before a packet needs it";
  word(prim + 0x100) = 1u << 24;
  r3d_offer_packet(prim + 0x100, 1);  // an overlay linked at entry 2000
  EXPECT_EQ(slot().draw_index, 2) << "keys 4095 down to 2000 before it";
  EXPECT_EQ(r3d_stats().draws, 1u);
  offer_entries(ot, 1999, 0);
  r3d_end_chain();
  EXPECT_EQ(slot().draw_index, 3);
  EXPECT_EQ(r3d_stats().draws, 2u) << "the overlay split one run in two";
}

TEST_F(R3dWalk, TheNextViewsTableEndsThePassAndASkipMarkerDrawsNothing) {
  setup_view(ot);
  put_face(faces, 0x80, 0, 1, 2, 3, 1);
  model(square(1000), faces, 1);
  const int first = r3d_current_slot();
  setup_view(ot2);
  model(square(2000), faces, 1);
  word(ot) = (ot2 + 4095 * 4) & 0x00FFFFFF;  // the first table goes on into the second
  DrawChain(ot + 4095 * 4);
  EXPECT_EQ(r3d_stats().layers, 2u);
  EXPECT_EQ(r3d_slot_view(first).draw_index, 1) << "drawn by the end of its table";
  EXPECT_EQ(slot().draw_index, 1);
  // A marker with the skip bit closes the open pass and opens none.
  stage();
  setup_view();
  model(square(1000), faces, 1);
  offer_marker(ot);
  word(prim + 0x200 + 4) = r3d_marker_magic0;
  word(prim + 0x200 + 8) = r3d_marker_magic1;
  word(prim + 0x200 + 12) = r3d_marker_skip | slot().frame_tag << 4;
  EXPECT_EQ(r3d_offer_packet(prim + 0x200, 3), 1);
  EXPECT_EQ(slot().draw_index, 1) << "closed: all drawn";
  EXPECT_EQ(r3d_stats().layers, 1u);
  r3d_offer_packet(ot + 4, 0);
  r3d_end_chain();
}

TEST_F(R3dWalk, ARunOfOpaqueBatchesBreaksWhenTheNextLiesBehindItsNearest) {
  struct Case {
    bool deep_first;  // the deep face (900..1000) added first: drawn after the flat one
    u32 draws;
  };
  for (const Case c : {Case{true, 1}, Case{false, 2}}) {
    stage();
    setup_view();
    std::vector<ModelVertex> v = square(1000);
    v[0].z = 900, v[0].x = -90, v[0].y = -90;  // nearest 900, entry 250
    const std::vector<ModelVertex> flat = square(1003);
    v.insert(v.end(), flat.begin(), flat.end());
    const u32 deep_face = c.deep_first ? faces : faces + 32, flat_face = c.deep_first ? faces + 32 : faces;
    put_face(deep_face, 0x80, 0, 1, 2, 3, 1);
    put_face(flat_face, 0x80, 4, 5, 6, 7, 2);
    model(v, faces, 2);
    offer_marker(ot);
    r3d_end_chain();
    EXPECT_EQ(r3d_stats().draws, c.draws) << (c.deep_first ? "flat first: 1003 >= 1000 - 5.9" : "deep first: 900 < 1003 - 5.9");
  }
}

TEST_F(R3dWalk, TheFacesFileOfTheLastView) {
  setup_view();
  put_face(faces, 0x90, 0, 1, 2, 3, 0x00302010);
  model(square(1000), faces, 1);
  offer_marker(ot);
  r3d_end_chain();
  const std::string path = test_temp_dir("r3d_dump") + "/faces.txt";
  r3d_dump_faces(path.c_str());
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "160 160 120 10 0 0\n"
            "F 250 0 80150000 3\n"
            "-100.0000 -100.0000 1000.0000 0 0 102030\n"
            "100.0000 -100.0000 1000.0000 0 0 102030\n"
            "-100.0000 100.0000 1000.0000 0 0 102030\n");
}

TEST_F(R3dWalk, OneStatisticsLineEverySixtyFrames) {
  setenv("ZEPT_R3DSTATS", "1", 1);
  stage();
  unsetenv("ZEPT_R3DSTATS");
  const u32 start = frame_number;
  testing::internal::CaptureStderr();
  for (u32 f = 1; f <= 120; ++f) {
    frame_number = start + f;
    setup_view();
    put_face(faces, 0x80, 0, 1, 2, 3, 1);
    model(square(1000), faces, 1);
    r3d_end_chain();
  }
  frame_number = start;
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "[r3d] 60 faces (0 back faces culled, 0 stale vertices, 0 clipped by water) in 60 calls, 0 layers, 0 draws, 0 faded; retail: 0 fade, 0 no layer\n";
  std::size_t first = err.find(line);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find(line, first + 1), std::string::npos) << err;
  EXPECT_EQ(err.find("[r3d] ", err.find(line, first + 1) + 1), std::string::npos) << "two lines in 120 frames\n" << err;
}

}  // namespace

namespace {

// ---- the diagnostics --------------------------------------------------------------------

TEST_F(R3dFaces, TheProbeReportsEveryFaceOverItsPointInItsFrame) {
  setenv("ZEPT_R3D_PROBE", "7000,160,120", 1);  // read at the first use
  stage();
  const u32 start = frame_number;
  frame_number = 7000;
  setup_view();
  std::vector<ModelVertex> v = square(1000);                      // over the screen's centre
  const std::vector<ModelVertex> aside = square(1000, 400, 0);    // elsewhere
  v.insert(v.end(), aside.begin(), aside.end());
  u32 at = put_face(faces, 0x80, 0, 1, 2, 3, 0x00112233);
  at = put_face(at, 0x80, 1, 0, 3, 2, 0x00112233);  // the same square facing away
  put_face(at, 0x80, 4, 5, 6, 7, 0x00112233);
  testing::internal::CaptureStderr();
  model(v, faces, 3);
  frame_number = 7001;
  model(v, faces, 3);
  frame_number = start;
  unsetenv("ZEPT_R3D_PROBE");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("r3d probe drawn: flags 0080 fast 0 box 143,103-176,136 a fa col 112233 z 1000\n"), std::string::npos)
      << err;
  EXPECT_NE(err.find("r3d probe back: flags 0080 fast 0 box 143,103-176,136 a 0 col 000000 z 0\n"), std::string::npos) << err;
  int lines = 0;
  for (std::size_t p = 0; (p = err.find("r3d probe ", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 2) << "only the faces over the point, only in its frame\n" << err;
}

TEST_F(R3dFaces, TheRenderTraceCountsEachFramesTransformsAndEmitterCalls) {
  setenv("ZEPT_TRACE_RENDER", "1", 1);  // read at the first count
  stage();
  const u32 start = frame_number;
  frame_number = 8000;
  setup_view();
  put_face(faces, 0x80, 0, 1, 2, 3, 1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    trace_render_count('T', transform(&fake_item, R3D_ITEM, square(1000)));
    emit(faces, 1);
  }
  trace_render_count('T', transform(&fake_item, R3D_ITEM, square(1000, 5000)));  // right of the screen: culled
  frame_number = 8001;
  emit(faces, 1);
  frame_number = start;
  unsetenv("ZEPT_TRACE_RENDER");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("render f8000: 4 transform+outcode (1 culled), 3 ProcessPolys\n"), std::string::npos) << err;
}

}  // namespace
