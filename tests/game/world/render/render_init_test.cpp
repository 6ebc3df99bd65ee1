// The renderer's start-up and the fix-up of a region built in PS1 memory, called through their
// PS1 addresses.
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/object/object.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom_tables.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/region_builder.h"

namespace {

// Builds small region files in PS1 memory, runs the renderer's start-up or region fix-up on them
// and reads the results back from the same records. The fix-up rewrites its input in place: a test
// fills a RegionBuilder, calls build, then M3dInit_ParsePSX for that slot, and looks at the
// models, faces and items through the builder. Besides the records, it checks the counts that the
// fix-up leaves in SpoolRegions. M3d_BigModelIndex is shared state that changes how vertices come
// out, so it has to be -1 except where enlargement is under test.
constexpr s32 kSlot = 5;
constexpr u32 kTextures = 0x80170000;

class RenderInit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_geometry(); }
  void SetUp() override {
    game_image_seed("render");
    // With -1 no model is enlarged, which the vertex values expected below depend on. A failed
    // ASSERT here keeps the test body from running.
    ASSERT_EQ(M3d_BigModelIndex, -1);
  }
};

SVertex vertex(s16 x, s16 y, s16 z, u16 flags = 0) { return {x, y, z, flags}; }

// Vertex 0 and every pushed_every-th one after it get VERTEX_PUSH, so 60 vertices with a step of 2
// hold 30 pushed ones. A step of 0 pushes none, and the test for it comes first so that the
// remainder is never taken by zero.
ModelSpec& cube_model(RegionBuilder& r, u32 checksum, u32 vertices, u32 pushed_every = 0) {
  ModelSpec& m = r.add_model(checksum);
  for (u32 i = 0; i < vertices; ++i)
    m.vertices.push_back(vertex(static_cast<s16>(i), static_cast<s16>(-i), 7,
                                pushed_every && i % pushed_every == 0 ? VERTEX_PUSH : 0));
  m.faces.push_back(face_bytes(FACE_KIND_40, 16, {0, 1, 2, 3}, 0x808080, 0, 0));
  return m;
}

}  // namespace

TEST_F(RenderInit, ResolutionFogAndTheWibbleTable) {
  at::M3dInit_SetResolution(640, 480);
  EXPECT_EQ(M3d_AspectX, 4096);
  EXPECT_EQ(M3d_AspectY, 4096);
  at::M3dInit_SetResolution(512, 240);
  EXPECT_EQ(M3d_AspectX, 6553) << "x is stretched by 1.6";
  EXPECT_EQ(M3d_AspectY, 4096);
  // The axis that is too dense for a 4:3 picture is stretched and the other stays at 4096. 320 /
  // 480 is half of 4 / 3, so y doubles to 8192.
  at::M3dInit_SetResolution(320, 480);
  EXPECT_EQ(M3d_AspectX, 4096);
  EXPECT_EQ(M3d_AspectY, 8192);

  struct Fog {
    s32 start;
    u32 range;
    s32 shift;
  };
  // For a power of two the shift is 12 minus its exponent: 2048 is 2^11 and gives 1, 8192 gives
  // -1. The range 3000 takes the shift of 4096, not that of 2048, and an empty range gives 0.
  const Fog fogs[] = {{6000, 2048, 1}, {100, 8192, -1}, {0, 4096, 0}, {0, 1, 12}, {50, 3000, 0}, {9, 0, 0}};
  for (const Fog& f : fogs) {
    at::M3dInit_SetFoggingParams(10, f.start, f.range);
    EXPECT_EQ(M3d_FogShift, f.shift) << f.range;
    EXPECT_EQ(M3d_FogEnd, f.start + static_cast<s32>(f.range));
    EXPECT_EQ(M3d_FogStartCopy, f.start);
    EXPECT_EQ(M3d_FogEndCopy, M3d_FogEnd);
    EXPECT_EQ(M3d_FogShiftCopy, f.shift);
  }

  // The table and the flags are cleared first, so the values found afterwards must have been
  // written by M3dInit_Init.
  psx_test_clear(M3d_WibbleTable_addr, sizeof M3d_WibbleTable);
  M3d_EmitterFlags = 0;
  at::M3dInit_Init();
  EXPECT_EQ(M3d_ScreenWidth, 512u);
  EXPECT_EQ(M3d_ScreenHeight, 240u);
  EXPECT_EQ(M3d_FogStart, 6000);
  EXPECT_EQ(M3d_FogEnd, 8048);
  EXPECT_EQ(M3d_FogShift, 1);
  EXPECT_EQ(M3d_EmitterFlags, 0x80000000u);
  // The row scales the wave and the 64 columns make one full turn: column 16 is the crest, 48 the
  // trough (-4096 >> 4 = -256 in row 1), and column 8 is an eighth of a turn, entry 512 of the
  // sine table.
  EXPECT_EQ(M3d_WibbleTable[0][16], 0);
  EXPECT_EQ(M3d_WibbleTable[15][16], 15 * 4096 >> 4) << "a quarter turn";
  EXPECT_EQ(M3d_WibbleTable[1][48], -4096 >> 4);
  EXPECT_EQ(M3d_WibbleTable[8][8], 8 * SinCosTable[512].sin >> 4);
}

TEST_F(RenderInit, ModelsTheirFacesAndTheRegionsCounts) {
  RegionBuilder r(kSlot);
  ModelSpec& a = r.add_model(0xa);
  // The chain goes on from this model to model 1, so this one is not counted as a part; models 1
  // and 2 end their chains and make part_count 2.
  a.lod_next = 1;
  a.vertices = {vertex(10, 20, 30), vertex(1, 5, 2, VERTEX_SHARED), vertex(4, 4, 4, VERTEX_FLAG_10 | VERTEX_PUSH)};
  // Five normals for three vertices and two faces: the first three belong to the vertices, the
  // last two to the faces. This equality is what makes the fix-up carry vertex flags over to the
  // normals.
  a.normals = {vertex(0, 4096, 0), vertex(0, 0, 4096), vertex(4096, 0, 0), vertex(1, 1, 1, 3), vertex(2, 2, 2)};
  a.faces.push_back(face_bytes(FACE_KIND_40 | FACE_LIT, 16, {0, 1, 2, 9}, 0x7f102030, 3, 0x1));
  // Index 9 in the unused fourth corner shows the triangle rule: the fix-up replaces it with the
  // third corner, 2, while the quad above keeps its 9. The size is 20 because one extra word
  // follows the 16 bytes.
  a.faces.push_back(face_bytes(FACE_TRIANGLE | FACE_KEEP_CODE | FACE_FLAG_1000, 20, {0, 1, 2, 9}, 0x7f102030, 4, 0x2, {0}));
  ModelSpec& b = r.add_model(0xb);
  b.lod_distance = 1234;
  b.vertices = {vertex(1, 2, 3)};
  // Collision bit 0 on the model's sole face makes the model non-collidable. Its 0x80 is toggled
  // off, which leaves nothing to draw.
  b.faces.push_back(face_bytes(FACE_KIND_80, 16, {0, 0, 0, 0}, 0, 0, 0x1));
  ModelSpec& c = r.add_model(0xc);  // no faces
  c.vertices = {vertex(1, 2, 3)};
  r.add_item(0, 1, 2, 3).add_item(1, 4, 5, 6, ITEM_LIT).add_item(2, 7, 8, 9);
  r.build();
  at::M3dInit_ParsePSX(kSlot);

  SModel* ma = r.model(0);
  EXPECT_EQ(ma->lod_distance, 6000) << "-1 takes the default";
  EXPECT_EQ(r.model(1)->lod_distance, 1234);
  const SVertex* v = model_vertices(ma);
  EXPECT_EQ(v[1].x, 40) << "a shared vertex holds its stack offset y x 8";
  EXPECT_EQ(v[1].y, 0);
  EXPECT_EQ(v[0].x, 10);
  const SVertex* n = model_normals(ma);
  EXPECT_EQ(n[1].flags, VERTEX_SHARED) << "normal count = vertices + faces: the vertex's flags";
  // This normal's own y was 0, so 40 can only come from the matching vertex: 5 x 8.
  EXPECT_EQ(n[1].x, 40);
  EXPECT_EQ(n[1].y, 0);
  // The matching vertex also has VERTEX_FLAG_10, which is not carried over to the normal.
  EXPECT_EQ(n[2].flags, VERTEX_PUSH);
  EXPECT_EQ(n[3].flags, 3) << "the face normals keep theirs";
  // Face flags: 0x80 toggled where 0x40 is clear, colour top byte, normal offsets, triangles.
  const SFace* f0 = reinterpret_cast<const SFace*>(r.face(0, 0));
  const SFace* f1 = reinterpret_cast<const SFace*>(r.face(0, 1));
  EXPECT_EQ(f0->flags, FACE_KIND_40 | FACE_LIT);
  EXPECT_EQ(f0->colour, 0x102030u);
  // A normal index becomes a byte offset at 8 bytes a normal: 3 gives 24, and 4 gives 32 for the
  // next face.
  EXPECT_EQ(f0->normal, 24);
  EXPECT_EQ(f0->vertex[3], 9);
  EXPECT_EQ(f1->flags, FACE_TRIANGLE | FACE_KEEP_CODE | FACE_FLAG_1000 | FACE_KIND_80);
  EXPECT_EQ(f1->colour, 0x7f102030u);
  EXPECT_EQ(f1->normal, 32);
  EXPECT_EQ(f1->vertex[3], 2);
  EXPECT_EQ(reinterpret_cast<const SFace*>(r.face(1, 0))->flags, 0) << "an inverted 0x80 becomes clear";
  // Model flags from the faces.
  EXPECT_EQ(ma->flags, MODEL_VERTEX_10 | MODEL_LIT | MODEL_FACE_1000);
  EXPECT_EQ(r.model(1)->flags, MODEL_NO_COLLISION | MODEL_NOTHING_DRAWN);
  // A model without faces gets the same two flags as one whose faces neither collide nor draw.
  EXPECT_EQ(r.model(2)->flags, MODEL_NO_COLLISION | MODEL_NOTHING_DRAWN);
  // The region's counts: models ending a level-of-detail chain, and small parts.
  EXPECT_EQ(SpoolRegions[kSlot].part_count, 2);
  EXPECT_EQ(SpoolRegions[kSlot].small_parts, 1);
  // Items: one chain from the file's first item, region slot, flags from their models.
  EXPECT_EQ(r.item(0)->next, psx_addr(r.item(1)));
  EXPECT_EQ(r.item(1)->next, psx_addr(r.item(2)));
  EXPECT_EQ(r.item(2)->next, 0u);
  EXPECT_EQ(r.item(0)->region, kSlot);
  EXPECT_EQ(r.item(0)->flags, 0);
  // Flags from the model are added to those the item was loaded with, so ITEM_LIT stays.
  EXPECT_EQ(r.item(1)->flags, ITEM_LIT | ITEM_NOT_COLLIDABLE | ITEM_NOT_DRAWN);
  EXPECT_EQ(r.item(2)->flags, ITEM_NOT_COLLIDABLE | ITEM_NOT_DRAWN);

  RegionBuilder empty(kSlot);
  empty.build();
  // The stale 9 shows that a region without models has its count written as 0, not left alone.
  SpoolRegions[kSlot].part_count = 9;
  at::M3dInit_ParsePSX(kSlot);
  EXPECT_EQ(SpoolRegions[kSlot].part_count, 0);
  EXPECT_EQ(SpoolRegions[kSlot].small_parts, 1);
}

TEST_F(RenderInit, SmallPartsCountPushedVerticesAcrossTheRegion) {
  struct Case {
    u32 first_vertices, first_push_every, second_vertices;
    u8 small;
  };
  // 60 vertices with 30 pushed (30 + 60 = 90), then 75 without: 30 + 75 = 105.
  const Case cases[] = {{60, 2, 75, 0}, {60, 2, 70, 1}, {60, 0, 75, 1}, {101, 0, 1, 0}};
  // A model's total is its own vertices plus the pushed ones of the models before it. 30 + 70 =
  // 100 still counts as small, while 30 + 75 and a lone 101 do not. The third case, 60 then 75
  // with none pushed, stays small because unpushed vertices are not carried over.
  for (const Case& c : cases) {
    RegionBuilder r(kSlot);
    cube_model(r, 1, c.first_vertices, c.first_push_every);
    cube_model(r, 2, c.second_vertices);
    r.build();
    at::M3dInit_ParsePSX(kSlot);
    EXPECT_EQ(SpoolRegions[kSlot].small_parts, c.small) << c.first_vertices << " " << c.second_vertices;
  }
}

TEST_F(RenderInit, TheBigModelIsEnlargedInEveryRegionButNotItsSharedVertices) {
  M3d_BigModelIndex = 1;
  for (s32 slot : {kSlot, kSlot + 1}) {
    // The two regions lie 0x8000 bytes apart, so building the second does not overwrite the first.
    RegionBuilder r(slot, 0x80180000u + 0x8000u * static_cast<u32>(slot - kSlot));
    for (u32 i = 0; i < 3; ++i) {
      ModelSpec& m = r.add_model(i);
      m.vertices = {vertex(10, 20, 30), vertex(10, 5, 30, VERTEX_SHARED), vertex(10, 20, 30, VERTEX_FLAG_10),
                    vertex(-10000, 20000, 11000, VERTEX_PUSH)};
    }
    r.build();
    at::M3dInit_ParsePSX(slot);
    for (u32 i = 0; i < 3; ++i) {
      const SVertex* v = model_vertices(r.model(i));
      if (i == 1) {
        // The scale differs by axis: x and z are tripled, y is doubled. -10000 x 3 still fits 16
        // bits, but 20000 x 2 = 40000 wraps to -25536.
        EXPECT_EQ(v[0].x, 30);
        EXPECT_EQ(v[0].y, 40);
        EXPECT_EQ(v[0].z, 90);
        EXPECT_EQ(v[3].x, static_cast<s16>(-30000));
        EXPECT_EQ(v[3].y, static_cast<s16>(40000)) << "16 bits wrap";
      } else {
        EXPECT_EQ(v[0].x, 10);
        EXPECT_EQ(v[0].y, 20);
      }
      // The offset is 5 x 8 from the loaded y; enlarging y first would have given 80.
      EXPECT_EQ(v[1].x, 40) << "flag 0x2 keeps its size";
      EXPECT_EQ(v[2].x, 10) << "flag 0x10 keeps its size";
      EXPECT_EQ(v[2].z, 30);
    }
  }
  M3d_BigModelIndex = -1;
}

TEST_F(RenderInit, TexturedFacesArePackedFromTheirTextureEntries) {
  const Texture* t = make_texture(kTextures, 0x11, 64, 32, 0x7a40, 0x0118, 0xE2012345);
  for (u16 version : {u16{1}, psx_version_dreamcast}) {
    RegionBuilder r(kSlot);
    r.version(version);
    ModelSpec& m = r.add_model(7);
    m.vertices = {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0), vertex(1, 1, 0)};
    // Each coordinate pair has u in the low byte and v in the high byte, so 0x1f00 is u = 0, v =
    // 31.
    const u16 coords[4] = {0x0000, 0x001f, 0x1f00, 0x1f1f};
    m.faces.push_back(textured_face_bytes(FACE_TEXTURED | FACE_KIND_40, {0, 1, 2, 3}, 0x404040, t, coords));
    m.faces.push_back(textured_face_bytes(FACE_TEXTURED | FACE_WINDOW | FACE_KIND_40, {0, 1, 2, 3}, 0, t, coords));
    // The three trailing words are written by hand: the texture's address, then two coordinate
    // pairs to a word. With bit 0 alone set, the address must come through unchanged.
    m.faces.push_back(face_bytes(0x1 | FACE_KIND_40, 28, {0, 1, 2, 3}, 0, 0, 0, {psx_addr(t), 0x001f0000, 0x1f1f1f00}));
    r.build();
    at::M3dInit_ParsePSX(kSlot);
    const SFaceTextured* plain = reinterpret_cast<const SFaceTextured*>(r.face(0, 0));
    const SFaceTextured* window = reinterpret_cast<const SFaceTextured*>(r.face(0, 1));
    const SFaceTextured* bit0 = reinterpret_cast<const SFaceTextured*>(r.face(0, 2));
    SCOPED_TRACE(version);
    if (version == psx_version_dreamcast) {
      EXPECT_EQ(plain->face.texture, psx_addr(t)) << "version 6 keeps its words as loaded";
      EXPECT_EQ(plain->texture1, 0x001f0000u);
      EXPECT_EQ(window->window, 0u);
      continue;
    }
    // Top-left (64, 32) added: u + (v << 8) = 0x2040.
    EXPECT_EQ(plain->face.texture, 0x7a40u << 16 | 0x2040);
    EXPECT_EQ(plain->texture1, 0x0118u << 16 | 0x205f);
    // The last word holds two coordinate pairs, the fourth corner above the third: 0x1f1f + 0x2040
    // = 0x3f5f and 0x1f00 + 0x2040 = 0x3f40.
    EXPECT_EQ(plain->texture2, 0x3f5fu << 16 | 0x3f40);
    // A window face keeps relative coordinates and takes the window word.
    EXPECT_EQ(window->face.texture, 0x7a40u << 16 | 0x0000);
    EXPECT_EQ(window->texture1, 0x0118u << 16 | 0x001f);
    EXPECT_EQ(window->texture2, 0x1f1fu << 16 | 0x1f00);
    EXPECT_EQ(window->window, 0xE2012345u);
    EXPECT_EQ(bit0->face.texture, psx_addr(t)) << "bit 0 alone is not a textured face here";
  }
}

TEST_F(RenderInit, AFaceSizeThatCannotBeAFaceEndsItsModelsFaces) {
  // A size of 0 would never move on to the next face, 12 is shorter than the 16-byte plain face,
  // and 18 is not a whole number of words.
  for (u16 size : {u16{0}, u16{12}, u16{18}}) {
    RegionBuilder r(kSlot);
    ModelSpec& m = r.add_model(1);
    m.vertices = {vertex(0, 0, 0)};
    // Normal index 1 marks whether a face was reached: a fixed-up face holds 8, an untouched one
    // still holds 1.
    m.faces.push_back(face_bytes(FACE_KIND_40, 16, {0, 0, 0, 0}, 0, 1, 0));
    m.faces.push_back(face_bytes(FACE_KIND_40 | FACE_FLAG_1000, size, {0, 0, 0, 0}, 0, 1, 0));
    m.faces.push_back(face_bytes(FACE_LIT, 16, {0, 0, 0, 0}, 0, 1, 0));
    ModelSpec& next = r.add_model(2);
    next.vertices = {vertex(0, 0, 0)};
    next.faces.push_back(face_bytes(0, 16, {0, 0, 0, 0}, 0, 1, 0));
    r.build();
    // The capture keeps any message about the bad size out of the test output; its text is not
    // checked.
    testing::internal::CaptureStderr();
    at::M3dInit_ParsePSX(kSlot);
    testing::internal::GetCapturedStderr();
    SCOPED_TRACE(size);
    EXPECT_EQ(reinterpret_cast<const SFace*>(r.face(0, 0))->normal, 8);
    EXPECT_EQ(reinterpret_cast<const SFace*>(r.face(0, 1))->normal, 1) << "the bad face is left alone";
    EXPECT_EQ(reinterpret_cast<const SFace*>(r.face(0, 2))->normal, 1) << "and so are the faces behind it";
    // The bad face carries FACE_FLAG_1000 and the one behind it FACE_LIT, so either model flag
    // would show that the walk had gone too far.
    EXPECT_EQ(r.model(0)->flags & (MODEL_FACE_1000 | MODEL_LIT), 0);
    EXPECT_EQ(reinterpret_cast<const SFace*>(r.face(1, 0))->normal, 8) << "the next model is fixed up";
  }
}
