// The native 3D renderer reads the game renderer's records and words through its own view of
// them (gpu/r3d/r3d_game_view.h, one floor below the game): both descriptions of the same
// memory must agree.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/world/render/render.h"
#include "gpu/r3d/r3d_game_view.h"

namespace {

// Compares two descriptions of the same memory, the renderer's r3d_ and R3D_ names and the game's
// own, without running any drawing code. The first test checks where words lie, the second the
// sizes and field offsets of the records, and the third the vertex, face and outcode flags. The
// tests share no state and can run in any order. EXPECT rather than ASSERT lets one run list every
// mismatch. A field moved or a flag renumbered on one side must be changed on the other too.
TEST(R3dGameView, TheWordsLieWhereTheGameKeepsThem) {
  EXPECT_EQ(r3d_word_vertex_block, VertexWorkBuffers_addr);
  EXPECT_EQ(r3d_word_view_array, VertexWorkBuffers_addr + 4);
  EXPECT_EQ(r3d_word_viewport, M3d_CurrentViewport_addr);
  EXPECT_EQ(r3d_word_camera, M3d_CurrentCamera_addr);
  // The offset lies six bytes into the plane, after the three 16-bit components of its normal.
  EXPECT_EQ(r3d_word_water_offset, M3d_WaterPlane_addr + 6);
  EXPECT_EQ(r3d_word_screen_width, M3d_ScreenWidth_addr);
  EXPECT_EQ(r3d_word_shared_top, M3d_SharedVertexTop_addr);
  EXPECT_EQ(r3d_word_colour_table, M3d_RegionColours_addr);
  EXPECT_EQ(r3d_word_current_ot, M3d_CurrentOT_addr);
  EXPECT_EQ(r3d_word_water_split, M3d_WaterSplit_addr);
  EXPECT_EQ(r3d_word_tint_pass, M3d_WaterTintPass_addr);
  EXPECT_EQ(r3d_word_prim_next, PrimPtr_addr);
  EXPECT_EQ(r3d_word_prim_limit, PrimLimit_addr);
  EXPECT_EQ(r3d_generated_faces, M3d_GeneratedFaces_addr);
  EXPECT_EQ(r3d_scratch_fog_start, Scratch_FogStart_addr);
  EXPECT_EQ(r3d_scratch_fog_shift, Scratch_FogShift_addr);
  EXPECT_EQ(r3d_scratch_generated_count, Scratch_GeneratedFaceCount_addr);
  EXPECT_EQ(r3d_scratch_sort_offset_a, Scratch_SortOffsetA_addr);
  EXPECT_EQ(r3d_scratch_sort_offset_b, Scratch_SortOffsetB_addr);
  EXPECT_EQ(r3d_scratch_mirror, Scratch_MirrorWinding_addr);
  EXPECT_EQ(r3d_scratch_model_flags, Scratch_EmitterFlags_addr);
  EXPECT_EQ(r3d_scratch_reflect_clut, Scratch_ReflectClut_addr);
  EXPECT_EQ(r3d_scratch_reflect_page, Scratch_ReflectPage_addr);
  EXPECT_EQ(r3d_scratch_generated_end, Scratch_GeneratedFaceEnd_addr);
  EXPECT_EQ(r3d_scratch_vertex_end, Scratch_VertexEnd_addr);
  EXPECT_EQ(r3d_scratch_model_light, Scratch_TintColour_addr);
  EXPECT_EQ(r3d_scratch_face_mask, Scratch_FaceFlagMask_addr);
  EXPECT_EQ(r3d_scratch_records, fast_vertices_addr);
  EXPECT_EQ(r3d_fast_stack_top, fast_stack_first);
  EXPECT_EQ(r3d_block_stack_top, shared_stack_first);
  EXPECT_EQ(r3d_block_records, vertex_block_entries);
}

// Equal sizes matter as much as equal offsets: where records lie one after another, a size that
// differs by a few bytes leaves the first one readable and shifts those behind it.
TEST(R3dGameView, TheRecordsHaveTheGamesLayout) {
  EXPECT_EQ(sizeof(R3dOutRecord), sizeof(M3dVertex));
  EXPECT_EQ(offsetof(R3dOutRecord, depth), offsetof(M3dVertex, z));
  EXPECT_EQ(offsetof(R3dOutRecord, outcode), offsetof(M3dVertex, outcodes));
  EXPECT_EQ(sizeof(R3dFastRecord), sizeof(M3dFastVertex));
  EXPECT_EQ(offsetof(R3dFastRecord, depth), offsetof(M3dFastVertex, z));
  // The view array's second word is the per-vertex light (or reflection) word.
  EXPECT_EQ(offsetof(M3dVertexExtra, colour), 4u);
  EXPECT_EQ(offsetof(R3dViewport, right), offsetof(SViewport, right));
  EXPECT_EQ(offsetof(R3dViewport, bottom), offsetof(SViewport, bottom));
  EXPECT_EQ(offsetof(R3dViewport, left), offsetof(SViewport, left));
  EXPECT_EQ(offsetof(R3dViewport, top), offsetof(SViewport, top));
  EXPECT_EQ(offsetof(R3dViewport, near_z), offsetof(SViewport, near_z));
  // The view matrix's second row gives the water plane its normal, so this offset is the matrix's
  // place in the camera plus that of m[1][0].
  EXPECT_EQ(r3d_camera_water_normal, offsetof(SCamera, view) + offsetof(MATRIX, m[1][0]));
  EXPECT_EQ(offsetof(R3dFace, index), offsetof(SFace, vertex));
  EXPECT_EQ(offsetof(R3dFace, colour), offsetof(SFace, colour));
  EXPECT_EQ(offsetof(R3dFace, light), offsetof(SFace, normal));
  EXPECT_EQ(offsetof(R3dFace, texture0), offsetof(SFace, texture));
  // R3dFace is one record for both kinds of face, so its later texture words are checked against
  // SFaceTextured, and its first fields against the plain SFace.
  EXPECT_EQ(offsetof(R3dFace, texture1), offsetof(SFaceTextured, texture1));
  EXPECT_EQ(offsetof(R3dFace, texture3), offsetof(SFaceTextured, window));
}

TEST(R3dGameView, TheFlagsMeanTheSame) {
  // A model vertex's second word holds z and the flags.
  SVertex v{1, 2, 3, VERTEX_PUSH};
  // The four 16-bit fields are copied as raw bytes and read back as two 32-bit words, low half
  // first: x = 1 and y = 2 must give 0x00020001.
  R3dModelVertex r;
  static_assert(sizeof v == sizeof r);
  std::memcpy(&r, &v, sizeof r);
  EXPECT_EQ(r.first, 1u | 2u << 16);
  EXPECT_EQ(r.second, 3u | R3D_VERTEX_PUSHED);
  // Vertex flags fill the upper half of the second word, above z, so the game's 16-bit values are
  // shifted by 16 before comparing. The face flags below are compared unshifted.
  EXPECT_EQ(u32{VERTEX_SHARED} << 16, R3D_VERTEX_REUSED);
  EXPECT_EQ(u32{VERTEX_FLAG_10} << 16, R3D_VERTEX_LINE);
  EXPECT_EQ(u32{FACE_TEXTURED}, R3D_FACE_TEXTURE_BITS);
  EXPECT_EQ(u32{FACE_LIT}, R3D_FACE_LIT);
  EXPECT_EQ(u32{FACE_TRIANGLE}, R3D_FACE_TRIANGLE);
  EXPECT_EQ(u32{FACE_WINDOW}, R3D_FACE_WINDOW);
  EXPECT_EQ(u32{FACE_KIND_40}, R3D_FACE_SEMI);
  EXPECT_EQ(u32{FACE_KIND_80}, R3D_FACE_OPAQUE);
  EXPECT_EQ(u32{FACE_KEEP_CODE}, R3D_FACE_TABLE);
  EXPECT_EQ(u32{FACE_FLAG_1000}, R3D_FACE_KEEP_NEAR);
  EXPECT_EQ(u32{FACE_SORT_A}, R3D_FACE_SORT_A);
  EXPECT_EQ(u32{FACE_SORT_B}, R3D_FACE_SORT_B);
  const u32 pairs[][2] = {{OUT_RIGHT, R3D_OUT_RIGHT}, {OUT_LEFT, R3D_OUT_LEFT}, {OUT_BELOW, R3D_OUT_BELOW},
                          {OUT_ABOVE, R3D_OUT_ABOVE}, {OUT_NEAR, R3D_OUT_NEAR}, {OUT_FAR, R3D_OUT_FAR},
                          {OUT_INVALID, R3D_OUT_INVALID}, {OUT_WATER, R3D_OUT_WATER}};
  for (const auto& p : pairs) EXPECT_EQ(p[0], p[1]);
}

}  // namespace
