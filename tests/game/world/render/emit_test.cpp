// The polygon emitters over transformed vertices the tests place, and the ordering table's
// compaction, drawn through the GPU command processor.
#include <cstring>

#include "tests/game/world/render/draw_fixture.h"

namespace {

using namespace m3d_gte;

constexpr u32 kFaces = 0x801b8000;

class Emitters : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    emitter_scratch_defaults();
    M3d_RegionColours = 0;
    // A projection of view space: identity rotation, H 100, centre (256, 120).
    const s16 identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    load_matrix(RT, identity);
    load_vector(TR, 0, 0, 0);
    gte_ctc2(26, 100);
    gte_ctc2(24, 256u << 16);
    gte_ctc2(25, 120u << 16);
    psx_test_clear(kFaces, 0x4000);
  }
  // View-space vertices through the item transform.
  void place(const std::vector<SVertex>& v) {
    vertices_ = v;
    at::M3dAsm_TransformItem(vertices_.data(), static_cast<s32>(vertices_.size()), nullptr, 0);
  }
  static M3dVertex* tv() { return psx_ptr<M3dVertex>(VertexWorkBuffers[0]); }
  // Faces in PS1 memory, one after the other; emitted by the full emitter.
  u8* faces(const std::vector<std::vector<u8>>& list) {
    u32 at = kFaces;
    for (const auto& f : list) {
      std::memcpy(psx_ptr<u8>(at), f.data(), f.size());
      at += static_cast<u32>(f.size());
    }
    count_ = static_cast<s32>(list.size());
    return psx_ptr<u8>(kFaces);
  }
  void emit(const std::vector<std::vector<u8>>& list) {
    const u8* f = faces(list);
    at::M3dAsm_ProcessPolys(f, 0, count_);
  }
  // A face as the fix-up leaves it (opaque: 0x80).
  static std::vector<u8> face(u16 flags, const u8 (&c)[4], u32 colour = 0x808080) {
    return face_bytes(static_cast<u16>(flags | 0x80), 16, c, colour, 0, 0);
  }
  std::vector<SVertex> vertices_;
  s32 count_ = 0;
};

// Twice the area of the drawn triangles.
double drawn_area(const std::vector<GpuCall>& t) {
  double a = 0;
  for (const GpuCall& c : t)
    a += std::fabs(double(c.v[1].x - c.v[0].x) * (c.v[2].y - c.v[0].y) - double(c.v[2].x - c.v[0].x) * (c.v[1].y - c.v[0].y));
  return a;
}

TEST_F(Emitters, RejectionFacingAndEntries) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}, {10, 10, 20000, 0}});
  emit({face(0, {0, 1, 2, 3})});
  EXPECT_EQ(used_entries(), (std::vector<u32>{25}));

  // A corner beyond the far plane: not drawn at all.
  setup();
  emit({face(0, {0, 1, 2, 4})});
  EXPECT_TRUE(walk().empty());

  // Facing away as a whole: skipped; only the second half facing: drawn.
  setup();
  emit({face(0, {1, 0, 3, 2})});
  EXPECT_TRUE(walk().empty());
  tv()[3].screen = pack16(lo16(tv()[1].screen) + 40, hi16(tv()[2].screen));  // corners 1, 2, 3 turn clockwise...
  tv()[0].screen = pack16(lo16(tv()[1].screen), hi16(tv()[1].screen) + 30);   // ...while 0, 1, 2 do not
  setup();
  emit({face(0, {0, 1, 2, 3})});
  EXPECT_EQ(walk().size(), 2u) << "a quad whose second half faces the camera";

  // Sort offset A of 128 with a face at depth 100: entry 57; depth 20000: the last entry.
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  Scratch_SortOffsetA = 128;
  setup();
  emit({face(0x2000, {0, 1, 2, 3})});
  EXPECT_EQ(used_entries(), (std::vector<u32>{57}));
  for (u32 i = 0; i < 4; ++i) tv()[i].z = 20000;
  ViewSingle.far_z = 30000;
  setup();
  emit({face(0, {0, 1, 2, 3})});
  EXPECT_EQ(used_entries(), (std::vector<u32>{4095}));
}

TEST_F(Emitters, FogAndTheFadePolygon) {
  place({{-10, -10, 6200, 0}, {10, -10, 6200, 0}, {-10, 10, 6200, 0}, {10, 10, 6200, 0},
         {-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  ViewSingle.far_z = 8048;
  Scratch_EmitterFlags = 0x02000000u | 0x00404040u;  // fade mode (bit 31 clear), subtractive
  emit({face(0, {0, 1, 2, 3}), face(0, {4, 5, 6, 7})});
  EXPECT_EQ(Scratch_FogValue, 0) << "the last face is nearer than the fog start";
  const u32 far_entry = 6200 / 4, near_entry = 100 / 4;
  ASSERT_EQ(packets_at(far_entry).size(), 3u) << "the fade polygon, the face's draw mode, the face";
  EXPECT_EQ(packets_at(near_entry).size(), 1u) << "no fade polygon without fog";
  const u32* fade = psx_ptr<u32>(packets_at(far_entry)[0]);
  EXPECT_EQ(fade[0] >> 24, 6u);
  EXPECT_EQ(fade[1], 0xe1000240u) << "subtractive blending starts the packet";
  EXPECT_EQ(fade[2] >> 24, 0x2au) << "a semi-transparent flat quad";
  const auto t = walk();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_TRUE(t[0].state.semi);
  EXPECT_EQ(t[0].state.abr, 2) << "fade polygon drawn first, subtracting";
  EXPECT_TRUE(t[2].state.semi);
  EXPECT_EQ(t[2].state.abr, 1) << "the fogged face adds";
  EXPECT_FALSE(t[4].state.semi) << "the near face stays opaque";
  // The fogged face is darker: fog 200 << 1 = 400 of 4096 toward black.
  EXPECT_LT(t[2].v[0].r, 0x80);
  EXPECT_GE(t[2].v[0].r, 0x70);
}

TEST_F(Emitters, AQuadWithOneCornerUnderWaterDrawsOnlyTheKeptSideCutOnThePlane) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  // The plane x + y = 16 (view space): only the bottom-right corner lies beyond it.
  M3d_WaterPlane[0] = 2896;
  M3d_WaterPlane[1] = 2896;
  M3d_WaterPlane[2] = 0;
  M3d_WaterPlane[3] = -11;
  tv()[3].outcodes ^= 0x8080;
  emit({face(0, {0, 1, 2, 3})});
  EXPECT_EQ(Scratch_GeneratedFaceCount, 0u) << "every generated face was drawn, none split again";
  const auto t = walk();
  ASSERT_EQ(t.size(), 3u) << "a pentagon: a quad and a triangle";
  double most = -1e9;
  for (const DrawnPoint& p : points(t)) most = std::max(most, double(p.x - 256 + p.y - 120));
  EXPECT_NEAR(most, 15.6, 1.0) << "nothing past the plane";
  EXPECT_NEAR(drawn_area(t), 2 * (400 - 0.5 * 4.4 * 4.4), 8.0) << "the whole kept side";
}

// A twisted quad whose corners lie alternately above and below the water around its edge: two
// corners are kept and every edge crosses the plane, a hexagon drawn as two quads.
TEST_F(Emitters, ATwistedQuadAcrossTheWaterDrawsItsWholeKeptHexagon) {
  // Corners 0 and 3 at depth 100, 1 and 2 at 200; the plane z = 150 (view space).
  place({{-10, -10, 100, 0}, {10, -10, 200, 0}, {-10, 10, 200, 0}, {10, 10, 100, 0}});
  M3d_WaterPlane[0] = 0;
  M3d_WaterPlane[1] = 0;
  M3d_WaterPlane[2] = 4096;
  M3d_WaterPlane[3] = -150;
  tv()[1].outcodes ^= 0x8080;
  tv()[2].outcodes ^= 0x8080;
  const u32 vertex_end = Scratch_VertexEnd;
  emit({face(0, {0, 1, 2, 3})});
  EXPECT_EQ(Scratch_VertexEnd, vertex_end + 4 * 8) << "a new vertex on each of the four edges";
  const auto t = walk();
  ASSERT_EQ(t.size(), 4u) << "two quads";
  // The hexagon of the two kept corners and the four edges' middles at depth 150, on screen.
  const double third = 20.0 / 3;
  const double hexagon[6][2] = {{-10, -10}, {0, -third}, {third, 0}, {10, 10}, {0, third}, {-third, 0}};
  for (const auto& corner : hexagon) {
    bool drawn = false;
    for (const DrawnPoint& p : points(t)) drawn |= std::abs(p.x - 256 - corner[0]) <= 1 && std::abs(p.y - 120 - corner[1]) <= 1;
    EXPECT_TRUE(drawn) << "a corner at " << corner[0] << ", " << corner[1];
  }
  EXPECT_NEAR(drawn_area(t), 2 * 177.8, 16.0) << "the whole hexagon, once (its corners on whole pixels)";
}

TEST_F(Emitters, SplitFacesStopAtTheVertexBlockAndTheGeneratedBuffer) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  M3d_WaterPlane[0] = 2896;
  M3d_WaterPlane[1] = 2896;
  M3d_WaterPlane[3] = -11;
  tv()[3].outcodes ^= 0x8080;
  std::vector<std::vector<u8>> many(200, face(0, {0, 1, 2, 3}));
  psx_ref<u32>(0x80089790) = 0x5e5e5e5e;
  emit(many);
  EXPECT_EQ(psx_ref<u32>(0x80089790), 0x5e5e5e5eu) << "the generated faces stay in their buffer";
  EXPECT_LE(Scratch_VertexEnd, VertexWorkBuffers[0] + 256 * 8) << "new vertices a face can name";
  const size_t split = (256 - 4) / 2;
  EXPECT_EQ(walk().size(), split * 3 + (200 - split) * 2) << "the rest drawn whole";
}

TEST_F(Emitters, LargeFacesAreCoveredByTheirLatticeAndLeaveTheParameterWords) {
  place({{-100, -100, 100, 0}, {100, -100, 100, 0}, {-100, 100, 100, 0}, {100, 100, 100, 0},
         {-100, -100, 5, 0}});
  const u32 mask = Scratch_FaceFlagMask;
  const s16 fog = Scratch_FogStart;
  emit({face(0x1000, {0, 1, 2, 3})});
  auto t = walk();
  EXPECT_EQ(t.size(), 2u * 7 * 7) << "winding 40000: 7 pieces a side";
  EXPECT_NEAR(drawn_area(t), 2.0 * 200 * 200, 200 * 4 * 2.0) << "covering the face (edges moved by a pixel)";
  EXPECT_EQ(Scratch_FaceFlagMask, mask);
  EXPECT_EQ(Scratch_FogStart, fog);

  // A face reaching before the near plane is drawn as the largest lattice when it faces the eye.
  setup();
  emit({face(0x1000, {4, 1, 2, 3})});
  t = walk();
  EXPECT_GT(t.size(), 20u);
  setup();
  emit({face(0, {4, 1, 2, 3})});
  EXPECT_TRUE(walk().empty()) << "without face flag 0x1000 it is skipped";

  // The room check runs before every piece: a nearly full buffer takes what fits.
  setup();
  PrimLimit = PrimPtr + 100 + 10 * 24;  // ten flat quads
  emit({face(0x1000, {0, 1, 2, 3})});
  EXPECT_LE(PrimPtr, PrimLimit);
  EXPECT_EQ(walk().size(), 2u * 10);
}

// A texture-window face opens its window once in front of all its pieces; every piece is drawn
// with it and the reset comes after the last, so the faces drawn later have none.
TEST_F(Emitters, EveryPieceOfASubdividedWindowFaceIsDrawnWithTheWindow) {
  const std::vector<u32> texture = {0x7e000000u, 0x001f0010u, 0x10101000u, 0xe20003ffu};
  const u8 large[4] = {0, 1, 2, 3}, small[4] = {4, 5, 6, 7};
  for (u16 triangle : {u16(0), u16(0x10)}) {
    SCOPED_TRACE(triangle ? "triangle" : "quad");
    SetUp();  // the lattice projects with the view-space projection again
    place({{-100, -100, 100, 0}, {100, -100, 100, 0}, {-100, 100, 100, 0}, {100, 100, 100, 0},
           {-10, -10, 50, 0}, {10, -10, 50, 0}, {-10, 10, 50, 0}, {10, 10, 50, 0}});
    emit({face_bytes(static_cast<u16>(0x10a3 | triangle), 32, large, 0x808080, 0, 0, texture),
          face_bytes(static_cast<u16>(0x0083 | triangle), 28, small, 0x808080, 0, 0, texture)});
    const auto t = walk();
    const size_t pieces = triangle ? 7 + 2 * 21 : 2 * 7 * 7, plain = triangle ? 1 : 2;  // 7 pieces a side
    ASSERT_EQ(t.size(), pieces + plain);
    for (size_t i = 0; i < pieces; ++i) {
      EXPECT_EQ(t[i].state.win_mask_x, 0x07) << "piece " << i;  // a 32-texel window on x and y
      EXPECT_EQ(t[i].state.win_mask_y, 0x07) << "piece " << i;
    }
    for (size_t i = pieces; i < t.size(); ++i) EXPECT_EQ(t[i].state.win_mask_x, 0xff) << "the nearer face: no window";
  }
}

// A window face cut short by a full primitive buffer: the pieces that fit are drawn with the
// window all the same, and it is reset after them.
TEST_F(Emitters, ASubdividedWindowFaceCutShortByAFullBufferKeepsItsWindow) {
  const std::vector<u32> texture = {0x7e000000u, 0x001f0010u, 0x10101000u, 0xe20003ffu};
  const u8 large[4] = {0, 1, 2, 3};
  place({{-100, -100, 100, 0}, {100, -100, 100, 0}, {-100, 100, 100, 0}, {100, 100, 100, 0}});
  PrimLimit = PrimPtr + 100 + 10 * 40;  // room for ten textured quads of the 98
  emit({face_bytes(0x10a3, 32, large, 0x808080, 0, 0, texture)});
  EXPECT_LE(PrimPtr, PrimLimit);
  const auto t = walk();
  ASSERT_GE(t.size(), 2u * 9);
  ASSERT_LT(t.size(), 2u * 7 * 7);
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].state.win_mask_x, 0x07) << "piece " << i;
    EXPECT_EQ(t[i].state.win_mask_y, 0x07) << "piece " << i;
  }
}

// A window face whose every piece lies off the screen (a triangle across the screen's corner,
// each piece beyond the top or the left edge) draws nothing and opens no window: the face
// drawn after it has none.
TEST_F(Emitters, AWindowFaceWithEveryPieceDroppedOpensNoWindow) {
  const std::vector<u32> texture = {0x7e000000u, 0x001f0010u, 0x10101000u, 0xe20003ffu};
  const u8 large[4] = {0, 2, 1, 1}, small[4] = {3, 4, 5, 6};
  // Screen (-300, 100), (100, -300), (-300, -300) at depth 100; a small square nearer.
  place({{-556, -20, 100, 0}, {-156, -420, 100, 0}, {-556, -420, 100, 0},
         {-10, -10, 50, 0}, {10, -10, 50, 0}, {-10, 10, 50, 0}, {10, 10, 50, 0}});
  for (u32 i = 0; i < 3; ++i) ASSERT_NE(tv()[i].outcodes & 0xff, 0u) << "corner " << i << " is off the screen";
  ASSERT_EQ(tv()[0].outcodes & tv()[1].outcodes & tv()[2].outcodes & 0xff, 0u) << "but not all beyond one edge";
  emit({face_bytes(0x10b3, 32, large, 0x808080, 0, 0, texture), face_bytes(0x0083, 28, small, 0x808080, 0, 0, texture)});
  const auto t = walk();
  ASSERT_EQ(t.size(), 2u) << "only the small face";
  for (const GpuCall& c : t) {
    EXPECT_EQ(c.state.win_mask_x, 0xff);
    EXPECT_EQ(c.state.win_mask_y, 0xff);
  }
}

// With the mirror word set the full emitter draws what would face away and drops what faces
// the eye, quads and triangles alike.
TEST_F(Emitters, TheMirrorWordTurnsTheFullEmittersFacing) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  const struct {
    s16 mirror;
    u16 triangle;
    u8 corners[4];
    size_t drawn;
  } cases[] = {{0, 0, {0, 1, 2, 3}, 2}, {1, 0, {0, 1, 2, 3}, 0}, {1, 0, {1, 0, 3, 2}, 2},
               {0, 0x10, {0, 1, 2, 2}, 1}, {1, 0x10, {0, 1, 2, 2}, 0}, {1, 0x10, {1, 0, 2, 2}, 1}};
  for (const auto& c : cases) {
    Scratch_MirrorWinding = c.mirror;
    setup();
    emit({face(c.triangle, c.corners)});
    EXPECT_EQ(walk().size(), c.drawn) << c.mirror << " " << c.triangle << " " << int(c.corners[0]);
  }
}

// A face crossing the water is cut where its edge meets the plane, also when the kept end of the
// edge lies off the plane (here the plane x = 5, the kept corners at x = -10).
TEST_F(Emitters, TheWaterCutSitsOnThePlaneFromAKeptCornerOffIt) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  M3d_WaterPlane[0] = 4096;
  M3d_WaterPlane[1] = 0;
  M3d_WaterPlane[2] = 0;
  M3d_WaterPlane[3] = -5;
  tv()[1].outcodes ^= 0x8080;
  tv()[3].outcodes ^= 0x8080;
  emit({face(0, {0, 1, 2, 3})});
  const auto t = walk();
  ASSERT_FALSE(t.empty());
  s32 right = -1000;
  for (const DrawnPoint& p : points(t)) right = std::max(right, p.x);
  EXPECT_EQ(right, 256 + 5) << "x 5 at depth 100 with H 100";
  EXPECT_NEAR(drawn_area(t), 2 * 15.0 * 20, 4.0);
}

// Fog is the depth past the fog start shifted left by a positive shift and right by a negative.
TEST_F(Emitters, FogShiftsEitherWay) {
  place({{-10, -10, 6400, 0}, {10, -10, 6400, 0}, {-10, 10, 6400, 0}, {10, 10, 6400, 0}});
  ViewSingle.far_z = 8048;
  for (const auto& [shift, fog] : {std::pair{s16(1), s16(800)}, std::pair{s16(-2), s16(100)}, std::pair{s16(0), s16(400)}}) {
    Scratch_FogShift = shift;
    setup();
    emit({face(0, {0, 1, 2, 3})});
    EXPECT_EQ(Scratch_FogValue, fog) << shift;
  }
}

// A semi-transparent face's blending bits (0x80, 0x100) go into its texture page word.
TEST_F(Emitters, TheBlendingBitsGoIntoThePage) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  const std::vector<u32> texture = {0x7e000000u, 0x001f0010u, 0x10101000u};
  const u8 corners[4] = {0, 1, 2, 3};
  for (const auto& [bits, abr] : {std::pair{0x000, 0}, std::pair{0x080, 1}, std::pair{0x100, 2}, std::pair{0x180, 3}}) {
    setup();
    emit({face_bytes(static_cast<u16>(0x43 | bits), 28, corners, 0x808080, 0, 0, texture)});
    const auto t = walk();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].state.semi);
    EXPECT_EQ(t[0].state.abr, abr) << bits;
  }
}

// In fade mode without the subtractive bit the fade polygon takes the fade colour depth-cued by
// 4096 - fog: nearly black for a face just past the fog start.
TEST_F(Emitters, AnAddingFadePolygonIsCuedByTheRestOfTheFog) {
  place({{-10, -10, 6200, 0}, {10, -10, 6200, 0}, {-10, 10, 6200, 0}, {10, 10, 6200, 0}});
  ViewSingle.far_z = 8048;
  Scratch_EmitterFlags = 0x00404040u;  // fade mode (bit 31 clear), not subtractive
  setup();
  emit({face(0, {0, 1, 2, 3})});
  const auto at = packets_at(6200 / 4);
  ASSERT_EQ(at.size(), 3u) << "the fade polygon, the face's draw mode, the face";
  const u32* fade = psx_ptr<u32>(at[0]);
  EXPECT_EQ(fade[0] >> 24, 5u) << "no draw-mode word";
  EXPECT_EQ(fade[1] >> 24, 0x28u);
  EXPECT_EQ(fade[1] & 0xff, 0x40u * 400 / 4096) << "fog 400 of 4096 left of the colour";
}

// A large face is cut into pieces only when its winding is above 0x800: at 0x800 it is one quad.
TEST_F(Emitters, SubdivisionStartsAboveAWindingOf0x800) {
  for (const auto& [right, triangles] : {std::pair{32, 2u}, std::pair{33, 8u}}) {
    SetUp();  // the view-space projection again
    place({{-32, -16, 100, 0}, {static_cast<s16>(right), -16, 100, 0}, {-32, 16, 100, 0},
           {static_cast<s16>(right), 16, 100, 0}});
    emit({face(0x1000, {0, 1, 2, 3})});
    EXPECT_EQ(walk().size(), triangles) << "winding " << (32 + right) * 32;
  }
}

// A reflection-mapped face (flag 0x2) takes the reflection coordinates when it is flat, and is
// drawn Gouraud without them when its corners have colours of their own (flag 0x800).
TEST_F(Emitters, OnlyFlatReflectionFacesTakeTheReflection) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  psx_test_clear(kFaces + 0x3000, 16);
  psx_ref<u32>(kFaces + 0x2ffc) = 16;  // the table chunk's size
  psx_ref<u32>(kFaces + 0x3000) = 0x00204080;
  M3d_RegionColours = kFaces + 0x3000;
  for (const auto& [flags, textured] : {std::pair{u16(0x2), true}, std::pair{u16(0x802), false}}) {
    setup();
    emit({face(flags, {0, 1, 2, 3}, 0)});
    const auto t = walk();
    ASSERT_EQ(t.size(), 2u) << flags;
    EXPECT_EQ(t[0].state.textured, textured) << flags;
    if (!textured) {
      EXPECT_EQ(t[0].v[0].r, 0x80) << "the table's colour";
    }
  }
}

// A Gouraud face's corners name entries of the region's colour table (the chunk's size in the
// word before it); an entry past the table's end (a damaged face) is black, not whatever follows
// the table.
TEST_F(Emitters, ACornerColourPastTheRegionsTableIsBlack) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0}});
  psx_test_clear(kFaces + 0x2ffc, 64);
  psx_ref<u32>(kFaces + 0x2ffc) = 8;  // two entries
  psx_ref<u32>(kFaces + 0x3000) = psx_ref<u32>(kFaces + 0x3004) = 0x00204080;
  for (u32 i = 2; i < 8; ++i) psx_ref<u32>(kFaces + 0x3000 + 4 * i) = 0x00f0f0f0;  // what follows the table
  M3d_RegionColours = kFaces + 0x3000;
  emit({face(0x800, {0, 1, 2, 3}, 0x07020100)});
  const auto t = walk();
  ASSERT_EQ(t.size(), 2u);
  u32 table = 0, black = 0;
  for (const GpuCall& c : t)
    for (const GpuVertex& v : c.v) {
      EXPECT_NE(v.r, 0xf0) << "a colour from past the table";
      table += v.r == 0x80 && v.g == 0x40 && v.b == 0x20;
      black += v.r == 0 && v.g == 0 && v.b == 0;
    }
  EXPECT_GT(table, 0u) << "entries 0 and 1";
  EXPECT_GT(black, 0u) << "entries 2 and 7";
}

TEST_F(Emitters, CompactionKeepsThePacketsAndTheirOrder) {
  place({{-10, -10, 100, 0}, {10, -10, 100, 0}, {-10, 10, 100, 0}, {10, 10, 100, 0},
         {-10, -10, 3000, 0}, {10, -10, 3000, 0}, {-10, 10, 3000, 0}, {10, 10, 3000, 0}});
  emit({face(0, {0, 1, 2, 3}), face(0, {4, 5, 6, 7}), face(0x1000, {0, 1, 2, 3})});
  const auto before = walk();
  at::M3dAsm_CompactOT(ot(), DB_VIEW_ENTRIES);
  const auto after = walk();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(after[i].v[k].x, before[i].v[k].x);
      EXPECT_EQ(after[i].v[k].y, before[i].v[k].y);
    }
  // The walk now jumps from the last entry straight to the first packets.
  u32 link = ot()[4095] & 0xffffff;
  EXPECT_EQ(psx_ref<u32>(0x80000000u | link) >> 24, 5u) << "the far face's F4 follows the last entry";
  EXPECT_EQ(at::M3dAsm_CompactOT(ot(), 1), 0);
}

}  // namespace
