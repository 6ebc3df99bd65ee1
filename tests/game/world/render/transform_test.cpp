// The model transforms' outputs and the per-vertex passes, through their PS1 addresses.
#include <cstring>

#include "tests/game/world/render/draw_fixture.h"

namespace {

using namespace m3d_gte;

class Transforms : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // A projection of view space: identity rotation, H 256, centre (256, 120).
    const s16 identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    load_matrix(RT, identity);
    load_vector(TR, 0, 0, 0);
    gte_ctc2(26, 256);
    gte_ctc2(24, 256u << 16);
    gte_ctc2(25, 120u << 16);
  }
  static M3dVertex* tv() { return psx_ptr<M3dVertex>(VertexWorkBuffers[0]); }
  static M3dVertexExtra* tx() { return psx_ptr<M3dVertexExtra>(VertexWorkBuffers[1]); }
  static M3dFastVertex* fv() { return psx_ptr<M3dFastVertex>(fast_vertices_addr); }
};

TEST_F(Transforms, OutcodesOnTheEdgeBehindTheEyeAndTheFastWord) {
  const SVertex v[] = {{256, 0, 256, 0}, {257, 0, 256, 0}, {0, 0, -100, 0}, {0, 0, 9000, 0}};
  const u32 r = at::M3dAsm_TransformItem(v, 4, nullptr, 0);
  EXPECT_EQ(lo16(tv()[0].screen), 512);
  EXPECT_EQ(tv()[0].outcodes, 0xff00) << "x = right is inside";
  EXPECT_EQ(tv()[1].outcodes & 0xff, OUT_RIGHT);
  EXPECT_EQ(tv()[2].outcodes, 0xe01f) << "behind the eye: the screen bits inverted, and nearer than near";
  EXPECT_EQ(tv()[3].outcodes & 0xff, OUT_FAR) << "far 8048";
  EXPECT_EQ(r & 0xff, 0u) << "no bit shared by every vertex";
  EXPECT_EQ(Scratch_VertexEnd, VertexWorkBuffers[0] + 32);
  EXPECT_EQ(at::M3dAsm_TransformItem(v, 0, nullptr, 0), 255u);

  // The fast word: x = right sets bit 14; the halfword at +4 is never written.
  for (u32 i = 0; i < 4; ++i) fv()[i].untouched = 0xabcd;
  const CVector none{0, 0, 0};
  const u32 f = at::M3dAsm_TransformFast(v, 2, &none, 0);
  EXPECT_EQ(fv()[0].packed & 0x3fff, 512u & 0x3fff);
  EXPECT_TRUE(fv()[0].packed & FAST_X_RIGHT);
  EXPECT_TRUE(fv()[0].packed & FAST_NEARER_THAN_FAR);
  EXPECT_EQ(fv()[0].z, 256);
  EXPECT_EQ(fv()[0].untouched, 0xabcd);
  EXPECT_EQ(fv()[1].untouched, 0xabcd);
  EXPECT_TRUE(f & FAST_X_RIGHT) << "both at or beyond the right edge";
  EXPECT_EQ(at::M3dAsm_TransformFast(v, 0, &none, 0), 0xffffffffu);
  EXPECT_EQ(at::M3dAsm_TransformSuperFastScaled(v, 0, nullptr, 0), 0x60000000u);
}

TEST_F(Transforms, ModelsLargerThanTheBlockBesideTheStackAreNotTransformed) {
  std::vector<SVertex> v(401, SVertex{0, 0, 100, 0});
  psx_ref<u32>(VertexWorkBuffers[1] + 3200) = 0x77777777;  // the wibble table begins there
  EXPECT_EQ(at::M3dAsm_TransformItem(v.data(), 401, nullptr, 0), 255u);
  EXPECT_EQ(at::M3dAsm_TransformItem(v.data(), 400, nullptr, 0), 0xff00u);
  // With 30 vertices on the stack, 371 no longer fit.
  M3d_SharedVertexTop = VertexWorkBuffers[0] + shared_stack_first - 30 * 8;
  EXPECT_EQ(at::M3dAsm_TransformSuperScaled(v.data(), 371, nullptr, 0), 255u);
  EXPECT_NE(at::M3dAsm_TransformSuperScaled(v.data(), 370, nullptr, 0), 255u);
  std::vector<SVertex> normals(401, SVertex{0, 0, -4096, 0});
  at::M3dAsm_LightNormals(normals.data(), 401);
  EXPECT_EQ(psx_ref<u32>(VertexWorkBuffers[1] + 3200), 0x77777777u) << "lit colours stop at the block";
}

TEST_F(Transforms, RibbonVerticesSitBesideTheirSegment) {
  // Two vertices projecting to the same point, then a ribbon vertex between them: normal
  // (-1, -1) in 4.12, offset (-1, -1), after the ribbon rotation (-3, -1) at A's depth.
  const SVertex v[] = {{10, 10, 256, 0}, {10, 10, 256, 0}, {0, 8, 4096, VERTEX_FLAG_10}, {0, 0, 100, 0}};
  const CVector none{0, 0, 0};
  at::M3dAsm_TransformBlock(v, 4, &none, 0);
  const s32 ax = lo16(tv()[0].screen), ay = hi16(tv()[0].screen);
  EXPECT_EQ(lo16(tv()[2].screen), ax + (256 * -3) / 256);
  EXPECT_EQ(hi16(tv()[2].screen), ay + (256 * -1) / 256);
  EXPECT_EQ(tv()[2].z, tv()[0].z);
  EXPECT_EQ(lo16(tv()[3].screen), ax - 3) << "an ordinary vertex after the first ribbon vertex is a ribbon vertex too";
  EXPECT_EQ(gte_cfc2(24), 256u << 16) << "the screen offset is the view's centre again";
}

TEST_F(Transforms, WaterMarksBySide) {
  // The camera looks along z; the water 5 units below the eye (y grows downward).
  const SVertex v[] = {{0, -20, 100, 0}, {0, 20, 100, 0}};
  at::M3dAsm_TransformItem(v, 2, nullptr, 0);
  M3d_WaterPlane[3] = 5;
  at::M3dAsm_MarkUnderwaterVertices(2, 0xffff);
  EXPECT_EQ(tv()[0].outcodes & 0x8080, 0x8000) << "above the water: unmarked (the complement has the bit)";
  EXPECT_EQ(tv()[1].outcodes & 0x8080, 0x80) << "below it: culled side in the normal pass";
  at::M3dAsm_TransformItem(v, 2, nullptr, 0);
  at::M3dAsm_MarkUnderwaterVertices(2, 0);
  EXPECT_EQ(tv()[0].outcodes & 0x8080, 0x80) << "the tinted pass culls those above";
  EXPECT_EQ(tv()[1].outcodes & 0x8080, 0x8000);
}

TEST_F(Transforms, LitColoursPackAsElevenElevenTen) {
  const s16 light[3][3] = {{0, 0, -4096}, {0, 0, -2048}, {0, 0, -1024}};
  const s16 colour[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
  load_matrix(LLM, light);
  load_matrix(LCM, colour);
  at::M3dAsm_SetBackColour(0, 0, 0);
  const SVertex n[] = {{0, 0, -4096, 0}};
  at::M3dAsm_LightNormals(n, 1);
  const u32 w = tx()[0].colour;
  // IR = 4096, 2048, 1024, each >> 5.
  EXPECT_EQ(w & 0x7ff, 128u);
  EXPECT_EQ((w >> 11) & 0x7ff, 64u);
  EXPECT_EQ(w >> 22, 32u);
}

// A shared normal takes the lit colour of the slot its offset names below the general stack's
// first slot, a multiple of the slots' 8 bytes; an offset between two slots or beyond the stack
// (a damaged model) names none, and the colour stays as it was instead of being read from the
// halves of two slots' words.
TEST_F(Transforms, ASharedNormalTakesTheColourOfItsSlotOnlyOnTheSlotsGrid) {
  const u32 first = VertexWorkBuffers[0] + shared_stack_first, extras = VertexWorkBuffers[1] - VertexWorkBuffers[0];
  psx_ref<u32>(first + extras) = 0x22222222;  // slot 0: view position, colour
  psx_ref<u32>(first + extras + 4) = 0x11111111;
  psx_ref<u32>(first - 8 + extras) = 0x44444444;  // slot 1
  psx_ref<u32>(first - 8 + extras + 4) = 0x33333333;
  const struct {
    u16 offset;
    u32 colour;
  } cases[] = {{0, 0x11111111}, {8, 0x33333333}, {4, 0xaaaaaaaa}, {2, 0xaaaaaaaa}, {13, 0xaaaaaaaa}, {0xfff8, 0xaaaaaaaa}};
  for (const auto& c : cases) {
    M3d_SharedVertexTop = first - 16;  // two pushed
    tx()[0].colour = 0xaaaaaaaa;
    const SVertex n[] = {{static_cast<s16>(c.offset), 0, 0, VERTEX_SHARED}};
    at::M3dAsm_LightNormals(n, 1);
    EXPECT_EQ(tx()[0].colour, c.colour) << "offset " << c.offset;
  }
}

TEST_F(Transforms, ReflectionCoordinatesFromTheEyeAndTheNormal) {
  // A flat model facing the eye at 100 units: the reflected ray returns along -z and projects to
  // the map's centre (32, 32) plus the map's corner.
  RegionBuilder r(5, kDrawRegion);
  ModelSpec& m = r.add_model(1);
  m.vertices = {{0, 0, 0, 0}};
  m.normals = {{0, 0, -4096, 0}};
  r.build();
  M3d_ReflectUV = 0x0408;
  MATRIX identity{};
  identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
  const VECTOR p{0, 0, 100, 0};
  at::M3dAsm_EnvMapVertices(&identity, &p, r.model(0));
  EXPECT_EQ(tx()[0].colour, (32u | 32u << 8) + 0x0408u);
  EXPECT_EQ(gte_cfc2(26), 256u) << "the projection is restored";
}

TEST_F(Transforms, TheFastStackRunsIntoTheScratchWordsAfterTwentyTwoPushes) {
  // Kept as the game has it: the scratchpad map puts the fast stack's slots (depth at +6) under
  // the high halves of the 32-bit parameter words, so the game's own memory overlaps this way.
  std::vector<SVertex> v(22, SVertex{0, 0, 300, VERTEX_PUSH});
  Scratch_EmitterFlags = 0x80000000u;
  Scratch_FaceFlagMask = 0xffff0000u;
  M3d_SharedVertexTop = fast_stack_first;
  at::M3dAsm_TransformSuperFastScaled(v.data(), 22, nullptr, 0);
  EXPECT_EQ(M3d_SharedVertexTop, fast_stack_first - 22 * 8);
  EXPECT_EQ(Scratch_FaceFlagMask >> 16, 300u >> 4) << "push 2's depth";
  EXPECT_EQ(Scratch_EmitterFlags >> 16, 300u >> 4) << "push 22's depth: the fade bit is gone";
  EXPECT_EQ(Scratch_FaceFlagMask & 0xffff, 0u) << "the low halves stay";
}

}  // namespace
