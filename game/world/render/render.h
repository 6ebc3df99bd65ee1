// The game's world renderer: its start-up (screen size, aspect factors, fog, the wibble table),
// the fix-up of a loaded region's models and items for drawing and collision, and the per-view
// set-up (projection, view planes, view matrices, reflection map, water plane) that every
// later renderer call of a view relies on. The renderer's globals are declared here, once.
//
// Records shared with the engine live below it: `Item`, `SModel`, `SFace` and `SpoolRegion` in
// game/engine/spool/spool.h, `Texture` in game/engine/texture/texture.h, `SViewport` and `SCamera` in
// game/engine/display/display.h, the objects' fields of the first 72 bytes (`CItem`) in
// game/engine/object/object.h. The water heights that the view set-up and the
// item lists read are `WaterLevels` in game/engine/game/game.h ([0] player 1's surface, used for
// the view's water plane and the first skater; [1] player 2's, for every other animated object).
#pragma once

#include "game/engine/display/display.h"
#include "game/engine/math/vector.h"
#include "game/engine/spool/spool.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// ---- views ---------------------------------------------------------------------------------

// The views' cameras (`SCamera`, `SCameras`) are declared with the display (game/engine/display/display.h),
// whose front-end reset writes the first.

// ---- model records ----------------------------------------------------------------------

// Model flags (SModel::flags).
enum : u16 {
  MODEL_REFLECTION = 0x0001,     // file: per-vertex texture coordinates from the reflection map
  MODEL_LIT = 0x0004,            // some face is lit (face flag 0x4)
  MODEL_NO_COLLISION = 0x0010,   // no face, or no collidable face
  MODEL_NOTHING_DRAWN = 0x0020,  // no face has face flag 0x40 or 0x80
  MODEL_FACE_1000 = 0x0040,      // some face has face flag 0x1000
  MODEL_VERTEX_10 = 0x0100,      // some vertex has vertex flag 0x10: never the fast path
  MODEL_MOVIE_SCREEN = 0x0200,   // file: drawing it shows the movie player its screen
};

// A vertex, and a normal (4096 = unit length), of a model: 8 bytes.
struct SVertex {
  s16 x, y, z;
  u16 flags;
};
ZEPT_SIZE(SVertex, 8);

// Vertex (and normal) flags.
enum : u16 {
  VERTEX_PUSH = 0x1,    // pushed onto the shared-vertex stack after transforming
  VERTEX_SHARED = 0x2,  // not transformed: taken from the stack (x = byte offset into it, y = 0)
  VERTEX_FLAG_10 = 0x10,
};

// Face flags (SFace::flags).
enum : u16 {
  FACE_TEXTURED = 0x0003,  // both bits
  FACE_LIT = 0x0004,
  FACE_TRIANGLE = 0x0010,  // the fourth vertex index repeats the third
  FACE_WINDOW = 0x0020,    // texture-window face: coordinates stay relative, window word at +28
  FACE_KIND_40 = 0x0040,   // drawing kind bits; 0x80 is stored inverted in the file when 0x40 is clear
  FACE_KIND_80 = 0x0080,
  FACE_KEEP_CODE = 0x0800,  // keep the colour's top byte
  FACE_FLAG_1000 = 0x1000,
  FACE_SORT_A = 0x2000,    // depth offset from the item's (or the list's) first sort offset
  FACE_SORT_B = 0x4000,
};
inline constexpr u16 FACE_COLLISION_OFF = 0x1;  // SFace::collision bit 0: not collidable

// A textured face as it is drawn: the face and its three texture words, then, with face flag
// 0x20, the texture-window word. Before the fix-up `face.texture` is the Texture pointer and
// the words hold the corners' coordinates u + (v << 8) (+20 corners 0 and 1, +24 corners 2 and
// 3); after it:
//   +16 palette word << 16 | corner 0,  +20 page word << 16 | corner 1,  +24 corner 3 << 16 | corner 2.
struct SFaceTextured {
  SFace face;
  u32 texture1;  // +20
  u32 texture2;  // +24
  u32 window;    // +28
};
ZEPT_OFFSET(SFaceTextured, texture1, 20);
ZEPT_OFFSET(SFaceTextured, window, 28);
ZEPT_SIZE(SFaceTextured, 32);

inline SVertex* model_vertices(SModel* m) { return reinterpret_cast<SVertex*>(m + 1); }
inline SVertex* model_normals(SModel* m) { return model_vertices(m) + m->vertex_count; }
inline u8* model_faces(SModel* m) { return reinterpret_cast<u8*>(model_normals(m) + m->normal_count); }

// ---- items ------------------------------------------------------------------------------

// Item flags are declared with the object model (game/engine/object/object.h), which every
// object begins with. A region file's items: the header's count, 36 bytes each from +12.
inline Item* region_items(PsxFileHeader* file) { return reinterpret_cast<Item*>(file + 1); }

namespace m3d {
// Whether an item's own bytes carry scales: item flag 0x200 on a game object. A region file's
// 36-byte item ends where an object's scales (+36) begin, so on one of those the flag reads as
// unscaled (the bytes there belong to the next item).
bool item_scaled(const Item* item);
}  // namespace m3d

// ---- renderer start-up and fix-up (render_init.cpp, render_parse.cpp) ---------------------

PSX_VAR(u32, M3d_ScreenWidth, 0x800d2188);   // pixels
PSX_VAR(u32, M3d_ScreenHeight, 0x800d218c);
PSX_VAR(s32, M3d_AspectY, 0x800d2190);       // 4.12
PSX_VAR(s32, M3d_AspectX, 0x800d2194);       // 4.12; 6553 at 512 x 240 (x stretched by 1.6)
PSX_VAR(s32, M3d_FogStart, 0x800d216c);      // whole units
PSX_VAR(s32, M3d_FogEnd, 0x800d2168);        // = the far distance
PSX_VAR(s32, M3d_FogShift, 0x800d2170);      // signed: brings the fog range into 2049..4096
PSX_VAR(s32, M3d_FogEndCopy, 0x800d2134);    // copies for other modules (the replay camera)
PSX_VAR(s32, M3d_FogStartCopy, 0x800d2138);
PSX_VAR(s32, M3d_FogShiftCopy, 0x800d213c);
inline constexpr u32 wibble_rows = 16, wibble_columns = 64;
PSX_VAR(s16[wibble_rows][wibble_columns], M3d_WibbleTable, 0x800c7400);  // row d: d x sine >> 4
PSX_VAR(s16, M3d_DefaultLODDistance, 0x800d2158);  // 6000 in the executable; nothing writes it
PSX_VAR(s32, M3d_BigModelIndex, 0x800d2120);       // model enlarged in the next parsed region, -1 none
PSX_VAR(s32, M3d_BigModelVariant, 0x800d2130);     // the enlarged model's variant

inline constexpr s16 default_lod_distance = 6000;
inline constexpr u32 emitter_flags_at_start = 0x80000000u;

void M3dInit_Init();
PSX_FN(0x80082054, M3dInit_Init, void());
void M3dInit_SetResolution(u32 width, u32 height);
PSX_FN(0x800820e4, M3dInit_SetResolution, void(u32, u32));
void M3dInit_SetFoggingParams(s32 ignored, s32 start, u32 range);
PSX_FN(0x80082158, M3dInit_SetFoggingParams, void(s32, s32, u32));
void M3dInit_ParsePSX(s32 region);
PSX_FN(0x800821f8, M3dInit_ParsePSX, void(s32));

// ---- per-view set-up (render_setup.cpp) ---------------------------------------------------

// Of a view's SViewport the set-up reads the rectangle, the near distance and the
// field-of-view factor (4.12, never 0), and writes the far distance, the
// projection distance H and the screen centre. The reflection map is the
// texture of checksum texture_checksum_reflection (game/engine/texture/texture.h).

// A view plane: p of camera space is inside when normal . p / 4096 + distance >= 0.
struct ViewPlane {
  s16 nx, ny, nz;  // 4096 = unit
  s16 distance;
};
ZEPT_SIZE(ViewPlane, 8);

// 0 far, 1 near, 2/3 top and bottom and 4/5 left and right for the world test (the top and
// bottom pair use the half width, so the test is wider than the picture), 6/7 top and bottom
// and 8/9 left and right in screen space.
inline constexpr u32 view_plane_count = 10;
enum : u32 {
  PLANE_FAR = 0, PLANE_NEAR = 1, PLANE_WORLD_TOP = 2, PLANE_WORLD_BOTTOM = 3, PLANE_WORLD_LEFT = 4,
  PLANE_WORLD_RIGHT = 5, PLANE_SCREEN_TOP = 6, PLANE_SCREEN_BOTTOM = 7, PLANE_SCREEN_LEFT = 8,
  PLANE_SCREEN_RIGHT = 9,
};
PSX_VAR(ViewPlane[view_plane_count], M3d_ViewPlanes, 0x800c7c00);
// The normals of planes 0-2 (A) and 3-5 (B) rotated into world space, a row each: the cull pass
// loads A as the GTE light matrix and B as the colour matrix.
PSX_VAR(s16[3][3], M3d_WorldPlanesA, 0x800c7c50);
PSX_VAR(s16[3][3], M3d_WorldPlanesB, 0x800c7c70);

PSX_VAR(SCamera*, M3d_CurrentCamera, 0x800d217c);
PSX_VAR(SViewport*, M3d_CurrentViewport, 0x800d2178);
PSX_VAR(u32*, M3d_CurrentOT, 0x800d21a0);       // the view's 4096 ordering-table entries
PSX_VAR(s32, M3d_LastGameClock, 0x800d21b0);    // GameClock at the last set-up
PSX_VAR(s32, M3d_PreviousGameClock, 0x800d2154);
PSX_VAR(s32, M3d_ClockFrameCount, 0x800d2150);  // +1 per set-up that sees a new GameClock
PSX_VAR(u32, M3d_ReflectClut, 0x800d21a4);      // reflection texture's palette word << 16
PSX_VAR(u32, M3d_ReflectPage, 0x800d21a8);      // its page word << 16
PSX_VAR(u32, M3d_ReflectUV, 0x800d21ac);        // (v << 8) | u of its top-left corner
PSX_VAR(s16[4], M3d_WaterPlane, 0x800d2180);    // normal x, y, z and distance, camera space

void M3d_RenderSetup(SCamera* camera, SViewport* viewport, u32* ot);
PSX_FN(0x800831f8, M3d_RenderSetup, void(SCamera*, SViewport*, u32*));

// The animated-texture passes the set-up runs per view (slot -1: nothing).
void M3d_PreprocessPulsingColours(s32 region);
PSX_FN(0x800856d4, M3d_PreprocessPulsingColours, void(s32));
void M3d_PreprocessWibblyTextures(s32 region);
PSX_FN(0x8008528c, M3d_PreprocessWibblyTextures, void(s32));

// ---- drawing an item list (item_list.cpp, cull.cpp) ----------------------------------------

// Per item and per part: the fast path, the water split, the second (tinted) pass of a split,
// close-range precision, a hidden part, and the colour far faces fade to (black: nothing
// changes it).
PSX_VAR(s32, M3d_FastPath, 0x800d21bc);
PSX_VAR(s32, M3d_WaterSplit, 0x800d21b8);
PSX_VAR(u32, M3d_WaterTintPass, 0x800d2140);  // 0xffff normally, 0 during the second pass
PSX_VAR(s32, M3d_ClosePrecision, 0x800d21c0);
PSX_VAR(s32, M3d_PartHidden, 0x800d21b4);
PSX_VAR(s16[3], M3d_FarColour, 0x800d2144);
// The shared-vertex stack's next free slot, and the current item's region colour table.
PSX_VAR(u32, M3d_SharedVertexTop, 0x800d2198);
PSX_VAR(u32, M3d_RegionColours, 0x800d219c);
PSX_VAR(s32, M3d_WibblePhase, 0x800d21c4);
// The vertex block the transforms of big models and the line queries share: 400 records of 8
// bytes (its address is also in VertexWorkBuffers[0], game/engine/game/game.h).
inline constexpr u32 big_vertex_buffer_records = 400;
PSX_VAR(u8[big_vertex_buffer_records * 8], M3d_BigVertexBuffer, 0x800c5b00);
PSX_VAR(s32, M3dElips_MinShadowAngle, 0x800d20c4);  // the least ground normal . light direction
inline constexpr s32 min_shadow_angle = 1024;      // its value in the executable

// The whole-level mode's far range (ZEPT_FAR_RANGE, 30000 when unset): items at least this far
// on some axis are tested in floating point and handed to the native 3D renderer.
s32 m3d_far_range();

void M3d_Render(Item* list);
PSX_FN(0x80083838, M3d_Render, void(Item*));
// Sets item flag 0x8000 on every item of the list outside the view (or meeting the hide mask),
// clears it on the others.
void M3dAsm_CullList(Item* list, u32 hide_mask);
PSX_FN(0x800858ac, M3dAsm_CullList, void(Item*, u32));
// For the three plane rows of the matrix held from GTE control register `first`: the scratchpad
// address of the box corner farthest along each normal.
void M3dAsm_SelectBoxCorners(u32 first, u32* corners);

// The background list (sky models centred on the camera, drawn without fog at the far depth),
// then the view's rectangle as the drawing area, at the head of entry 4095 (background.cpp).
void M3d_RenderBackground(Item* list);
PSX_FN(0x800844b4, M3d_RenderBackground, void(Item*));
void M3d_SetViewportDrawArea();
PSX_FN(0x80083774, M3d_SetViewportDrawArea, void());

// ---- the emitters' parameter words in the scratchpad ---------------------------------------
//
// Each word sits at +4 of a 16-byte line, in the bytes +4..+5 that an 8-byte fast vertex leaves
// untouched: the 16-bit words share the lines of the fast vertices (at most 100 of them, up to
// 0x1f800320) without harm. The 32-bit words from 0x1f800354 up have their high halves at +6,
// where the fast stack (first slot 0x1f8003f8, growing down) stores each pushed vertex's depth:
// push 2 lands on the high half of Scratch_FaceFlagMask, push 4 on Scratch_TintColour, ...,
// push 22 on Scratch_EmitterFlags. That is the game's own scratchpad map, so the game's memory
// overlaps the same way and this one is kept as it is: a fast super item with many shared
// vertices leaves depths in those high halves for the faces drawn after its pushes.

PSX_VAR(s16, Scratch_FogStart, 0x1f800284);
PSX_VAR(s16, Scratch_FogShift, 0x1f800294);
PSX_VAR(u16, Scratch_GeneratedFaceCount, 0x1f8002a4);
PSX_VAR(s16, Scratch_SortOffsetA, 0x1f8002b4);  // ordering-table bytes (4 an entry)
PSX_VAR(s16, Scratch_SortOffsetB, 0x1f8002c4);
PSX_VAR(s16, Scratch_MirrorWinding, 0x1f8002d4);  // non-zero reverses the back-face test
PSX_VAR(s16, Scratch_FogValue, 0x1f8002e4);
PSX_VAR(u32, Scratch_EmitterFlags, 0x1f800354);   // bit 31 clear: fade mode; bit 25 subtractive
PSX_VAR(u32, Scratch_ReflectClut, 0x1f800364);
PSX_VAR(u32, Scratch_ReflectPage, 0x1f800374);
inline constexpr u32 Scratch_FadeCorners_addr = 0x1f800384;  // four words, 16 bytes apart
PSX_LABEL(Scratch_FadeCorners_addr, "Scratch_FadeCorners");
PSX_VAR(u32, Scratch_GeneratedFaceEnd, 0x1f8003c4);
PSX_VAR(u32, Scratch_VertexEnd, 0x1f8003d4);      // just past the last transformed vertex
PSX_VAR(u32, Scratch_TintColour, 0x1f8003e4);     // 11-11-10 (tint of item flag 0x400)
PSX_VAR(u32, Scratch_FaceFlagMask, 0x1f8003f4);   // high half ANDed into, low half ORed into face flags

// ---- transformed vertices (transform.cpp, transform_passes.cpp) ------------------------------

// A transformed vertex: screen position (x low, y high), view depth and the outcode pair (low
// byte the outcode, high byte its complement). Its extras at the same index in the second block:
// view x and y, and the lit colour (11-11-10) or reflection-map coordinates.
struct M3dVertex {
  u32 screen;
  s16 z;
  u16 outcodes;
};
ZEPT_SIZE(M3dVertex, 8);
struct M3dVertexExtra {
  u32 view_xy;
  u32 colour;
};
ZEPT_SIZE(M3dVertexExtra, 8);
// A vertex of the fast transforms in the scratchpad (0x1f800000 + 8 x index): the packed word
// (x bits 0-13, y bits 16-29; 13/29 negative, 14/30 at or beyond right/bottom, 15 at or beyond
// far, 31 nearer than far) and the depth at +6. The halfword at +4 is never written.
struct M3dFastVertex {
  u32 packed;
  u16 untouched;
  s16 z;
};
ZEPT_SIZE(M3dFastVertex, 8);

// Outcode bits.
enum : u32 {
  OUT_RIGHT = 0x01, OUT_LEFT = 0x02, OUT_BELOW = 0x04, OUT_ABOVE = 0x08, OUT_NEAR = 0x10, OUT_FAR = 0x20,
  OUT_INVALID = 0x40, OUT_WATER = 0x80,
};
// Fast packed-word bits.
enum : u32 {
  FAST_X_NEGATIVE = 1u << 13, FAST_X_RIGHT = 1u << 14, FAST_BEYOND_FAR = 1u << 15,
  FAST_Y_NEGATIVE = 1u << 29, FAST_Y_BOTTOM = 1u << 30, FAST_NEARER_THAN_FAR = 1u << 31,
};

// The vertex block (its address in VertexWorkBuffers[0], 0x800c5b00) holds 400 entries; the
// general transforms' shared-vertex stack takes its top, its first slot at +3192 growing down.
// The extras block (VertexWorkBuffers[1], 0x800c6780) mirrors it. The fast stack's first slot is
// at 0x1f8003f8.
inline constexpr u32 vertex_block_entries = 400;
inline constexpr u32 shared_stack_first = 3192;
inline constexpr u32 fast_vertices_addr = 0x1f800000;
inline constexpr u32 fast_stack_first = 0x1f8003f8;

// Model transforms (vertex array, count, offset, a word passed through) into the transformed
// vertices; each returns the outcode summary (the AND of the pairs, or of the fast words).
u32 M3dAsm_TransformItem(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformSuperScaled(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformSuper(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformSuperFastScaled(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformSuperFast(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformFast(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformBlock(const SVertex* v, s32 count, const CVector* offset, u32 word);
u32 M3dAsm_TransformBackground(const SVertex* v, s32 count, const CVector* offset, u32 word);
using M3dTransformFn = u32(const SVertex*, s32, const CVector*, u32);
PSX_FN(0x80085d28, M3dAsm_TransformItem, M3dTransformFn);
PSX_FN(0x80085e98, M3dAsm_TransformSuperScaled, M3dTransformFn);
PSX_FN(0x800860cc, M3dAsm_TransformSuper, M3dTransformFn);
PSX_FN(0x800862d4, M3dAsm_TransformSuperFastScaled, M3dTransformFn);
PSX_FN(0x80086404, M3dAsm_TransformSuperFast, M3dTransformFn);
PSX_FN(0x80089790, M3dAsm_TransformFast, M3dTransformFn);
PSX_FN(0x80086d2c, M3dAsm_TransformBlock, M3dTransformFn);
PSX_FN(0x80086590, M3dAsm_TransformBackground, M3dTransformFn);

// Per-vertex passes over the transformed vertices: water marks (side 0xffff marks those below
// the water, 0 those above), reflection-map coordinates, lit colours; and the GTE back colour.
void M3dAsm_MarkUnderwaterVertices(s32 count, u32 side);
PSX_FN(0x80086500, M3dAsm_MarkUnderwaterVertices, void(s32, u32));
void M3dAsm_EnvMapVertices(const MATRIX* m, const VECTOR* view_position, SModel* model);
PSX_FN(0x800866cc, M3dAsm_EnvMapVertices, void(const MATRIX*, const VECTOR*, SModel*));
void M3dAsm_LightNormals(const SVertex* normals, s32 count);
PSX_FN(0x80086a4c, M3dAsm_LightNormals, void(const SVertex*, s32));
void M3dAsm_SetBackColour(s32 r, s32 g, s32 b);
PSX_FN(0x80086f20, M3dAsm_SetBackColour, void(s32, s32, s32));

// ---- polygon emitters (emit.cpp, emit_large.cpp, compact_ot.cpp) ------------------------------

PSX_VAR(u8[4096], M3d_GeneratedFaces, 0x80088790);  // faces made by the water split

// Emit `count` faces (the second word is not used) as packets linked into M3d_CurrentOT.
void M3dAsm_ProcessPolys(const u8* faces, u32 unused, s32 count);
PSX_FN(0x80086f40, M3dAsm_ProcessPolys, void(const u8*, u32, s32));
void M3dAsm_ProcessPolysFast(const u8* faces, u32 unused, s32 count);
PSX_FN(0x800898ac, M3dAsm_ProcessPolysFast, void(const u8*, u32, s32));
// Relinks a reverse-linked table past its runs of empty entries.
s32 M3dAsm_CompactOT(u32* ot, s32 entries);
PSX_FN(0x80089ddc, M3dAsm_CompactOT, s32(u32*, s32));

// ---- model renderers and super items (models.cpp, super_item.cpp) ----------------------------

struct CSuper;
struct PartTransform;

void RenderModel(SModel* model);
PSX_FN(0x80084d18, RenderModel, void(SModel*));
void RenderModelFast(SModel* model, const CVector* offset);
PSX_FN(0x80084dc0, RenderModelFast, void(SModel*, const CVector*));
void RenderModelNonRotated(SModel* model, const CVector* offset);
PSX_FN(0x80085018, RenderModelNonRotated, void(SModel*, const CVector*));
u32 RenderModelInSuper(SModel* model);
PSX_FN(0x80084ebc, RenderModelInSuper, u32(SModel*));
void RenderModelInSuperFast(SModel* model);
PSX_FN(0x80084f78, RenderModelInSuperFast, void(SModel*));
void RenderSuperItem(Item* item);
PSX_FN(0x8008468c, RenderSuperItem, void(Item*));
void M3d_BuildTransform(CSuper* obj);
PSX_FN(0x80085130, M3d_BuildTransform, void(CSuper*));
void M3dAsm_SetPartMatrix(const MATRIX* c, const MATRIX* l, const PartTransform* part);
PSX_FN(0x80089fc8, M3dAsm_SetPartMatrix, void(const MATRIX*, const MATRIX*, const PartTransform*));
void M3dAsm_SetPartMatrixScaled(const MATRIX* c, const MATRIX* l, const PartTransform* part);
PSX_FN(0x8008a1c8, M3dAsm_SetPartMatrixScaled, void(const MATRIX*, const MATRIX*, const PartTransform*));

void RenderBackgroundModel(SModel* model);
PSX_FN(0x80084e50, RenderBackgroundModel, void(SModel*));
void RenderBackgroundModelNonRotated(SModel* model);
PSX_FN(0x800850c4, RenderBackgroundModelNonRotated, void(SModel*));

// ---- animated textures (animated_textures.cpp) -------------------------------------------------

// The wobble (8.8 texels) of a corner's u and v by its wibble bytes and M3d_WibblePhase.
s32 uWibble(const void* corner);
s32 vWibble(const void* corner);
PSX_FN(0x800851ec, uWibble, s32(const void*));
PSX_FN(0x8008523c, vWibble, s32(const void*));

// ---- ground shadows and ellipsoids (ellipsoids.cpp) ----------------------------------------------

// A part's box taken as an ellipsoid: its outline along the shadow direction projected onto the
// ground plane as a subtractive quad of the shadow texture, or its outline seen from the camera
// as an additive quad of an animation frame's texture. The part matrix carries the part's world
// position (whole units) as its translation.
void M3dElips_RenderShadow(SModel* part, const MATRIX* p, const void* ground_normal, const void* ground_point,
                           const void* direction, u32 colour);
PSX_FN(0x8007d9ac, M3dElips_RenderShadow, void(SModel*, const MATRIX*, const void*, const void*, const void*, u32));
void M3dElips_RenderEllipsoid(SModel* part, const MATRIX* p, u32 colour, s32 size, s32 depth_bias, u32 texture);
PSX_FN(0x8007e300, M3dElips_RenderEllipsoid, void(SModel*, const MATRIX*, u32, s32, s32, u32));
