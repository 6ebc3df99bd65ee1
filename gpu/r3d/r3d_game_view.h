// The game's records and words as the native 3D renderer reads them: only the fields it uses,
// at the PS1 addresses and offsets where the game's renderer keeps them. The game's module
// describes the same memory in full; tests/game/world/render checks that both agree.
#pragma once

#include "runtime/core/types.h"

// ---- words of the game's renderer ----------------------------------------------------------
inline constexpr u32 r3d_word_vertex_block = 0x800D2160;  // PS1 address of the 8-byte output records
inline constexpr u32 r3d_word_view_array = 0x800D2164;    // PS1 address of view x | y << 16 (8-byte stride)
inline constexpr u32 r3d_word_viewport = 0x800D2178;      // PS1 address of the current viewport record
inline constexpr u32 r3d_word_camera = 0x800D217C;        // PS1 address of the current camera record
inline constexpr u32 r3d_word_water_offset = 0x800D2186;  // s16: the water plane's distance
inline constexpr u32 r3d_word_screen_width = 0x800D2188;  // u32: width of a full-width view
inline constexpr u32 r3d_word_shared_top = 0x800D2198;    // next free slot of the shared-vertex stack
inline constexpr u32 r3d_word_colour_table = 0x800D219C;  // PS1 address of the region's colour words
inline constexpr u32 r3d_word_current_ot = 0x800D21A0;    // PS1 address of the view's table
inline constexpr u32 r3d_word_water_split = 0x800D21B8;   // non-zero: the model crosses the water
inline constexpr u32 r3d_word_tint_pass = 0x800D2140;     // low half 0 during the tinted pass
inline constexpr u32 r3d_word_prim_next = 0x800D1A54;     // next free byte of the primitive buffer
inline constexpr u32 r3d_word_prim_limit = 0x800D177C;    // its end

// Generated-face buffer of the game's emitter (reset before the renderer takes faces).
inline constexpr u32 r3d_generated_faces = 0x80088790;

// ---- scratchpad words set per model --------------------------------------------------------
inline constexpr u32 r3d_scratch_fog_start = 0x1F800284;       // s16
inline constexpr u32 r3d_scratch_fog_shift = 0x1F800294;       // s16
inline constexpr u32 r3d_scratch_generated_count = 0x1F8002A4;  // u16
inline constexpr u32 r3d_scratch_sort_offset_a = 0x1F8002B4;   // s16, faces with flag 0x2000
inline constexpr u32 r3d_scratch_sort_offset_b = 0x1F8002C4;   // s16, faces with flag 0x4000
inline constexpr u32 r3d_scratch_mirror = 0x1F8002D4;          // u16, non-zero: mirrored model
inline constexpr u32 r3d_scratch_model_flags = 0x1F800354;     // bit 31 no fade, bit 25 game fade, 0-23 colour
inline constexpr u32 r3d_scratch_reflect_clut = 0x1F800364;
inline constexpr u32 r3d_scratch_reflect_page = 0x1F800374;
inline constexpr u32 r3d_scratch_generated_end = 0x1F8003C4;
inline constexpr u32 r3d_scratch_vertex_end = 0x1F8003D4;      // just past the last output record
inline constexpr u32 r3d_scratch_model_light = 0x1F8003E4;
inline constexpr u32 r3d_scratch_face_mask = 0x1F8003F4;        // high half ANDed, low half ORed

inline constexpr u32 r3d_scratch_records = 0x1F800000;  // output records of the fast kinds
inline constexpr u32 r3d_fast_stack_top = 0x1F8003F8;   // first slot of the fast shared-vertex stack
inline constexpr u32 r3d_block_stack_top = 0xC78;       // first slot of the block's stack, from the block
inline constexpr u32 r3d_block_records = 400;           // output records the vertex block holds

// ---- records --------------------------------------------------------------------------------
// A model vertex: x | y << 16, then z | flags << 16.
struct R3dModelVertex {
  u32 first;
  u32 second;
};
ZEPT_SIZE(R3dModelVertex, 8);
enum : u32 {
  R3D_VERTEX_PUSHED = 0x10000,  // also written to the shared-vertex stack
  R3D_VERTEX_REUSED = 0x20000,  // not transformed: copied from the stack (first word = offset below its top)
  R3D_VERTEX_LINE = 1u << 20,   // block models: placed beside a segment of two earlier vertices
};

// An output record of the normal kinds: screen x | y << 16, depth, code | ~code << 8.
struct R3dOutRecord {
  u32 screen;
  s16 depth;
  u16 outcode;
};
ZEPT_SIZE(R3dOutRecord, 8);
// An output record of the fast kinds: 11-bit x and y with flag bits, depth at +6.
struct R3dFastRecord {
  u32 screen;
  u16 unused;
  s16 depth;
};
ZEPT_SIZE(R3dFastRecord, 8);

// Outcode bits.
enum : u32 {
  R3D_OUT_RIGHT = 0x01, R3D_OUT_LEFT = 0x02, R3D_OUT_BELOW = 0x04, R3D_OUT_ABOVE = 0x08, R3D_OUT_NEAR = 0x10,
  R3D_OUT_FAR = 0x20, R3D_OUT_INVALID = 0x40, R3D_OUT_WATER = 0x80,
};

// The viewport record's edges (screen pixels) and near distance.
struct R3dViewport {
  s16 right, bottom, left, top;
  u16 near_z;
};
ZEPT_SIZE(R3dViewport, 10);

// Of the camera record: the second row of its orientation, the water plane's normal.
inline constexpr u32 r3d_camera_water_normal = 58;  // three s16 at +58, +60, +62

// A face of a model (the next face follows at + its size).
struct R3dFace {
  u32 word0;      // flags | size << 16
  u8 index[4];    // vertex indices (a triangle's fourth is not drawn)
  u32 colour;     // colour word, or four colour-table indices
  u16 light;      // byte offset of the face's light word in the per-vertex table
  u16 unused14;
  u32 texture0;   // u0 v0 CLUT, or (negative) the PS1 address of a texture record
  u32 texture1;   // u1 v1 page, or four u values (half texels)
  u32 texture2;   // u2 v2 u3 v3
  u32 texture3;   // four v values (half texels), or the texture-window word
};
ZEPT_OFFSET(R3dFace, texture0, 16);
ZEPT_SIZE(R3dFace, 32);

// Face flags.
enum : u32 {
  R3D_FACE_TEXTURE_BITS = 0x3,  // both: textured; 0x2 alone: reflection-mapped
  R3D_FACE_LIT = 0x4,
  R3D_FACE_TINT = 0x8,
  R3D_FACE_TRIANGLE = 0x10,
  R3D_FACE_WINDOW = 0x20,
  R3D_FACE_SEMI = 0x40,
  R3D_FACE_OPAQUE = 0x80,  // with 0x40, bits 7-8 are the blending mode
  R3D_FACE_TABLE = 0x800,
  R3D_FACE_KEEP_NEAR = 0x1000,
  R3D_FACE_SORT_A = 0x2000,
  R3D_FACE_SORT_B = 0x4000,
};

// A texture record (replacement and Dreamcast textures): the corner rectangle, CLUT and page.
struct R3dTextureRecord {
  u8 u0, v0;
  u16 clut;
  u16 unused4;
  u16 page;
  u16 unused8;
  u8 u1, v1;
};
ZEPT_OFFSET(R3dTextureRecord, page, 6);
ZEPT_OFFSET(R3dTextureRecord, u1, 10);
ZEPT_SIZE(R3dTextureRecord, 12);
