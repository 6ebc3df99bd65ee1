// Line-versus-world collision. Every contact of the game with the level is a line query: the
// caller fills an SLineInfo's start and end, prepares it (M3dColij_InitLineInfo), sets the
// option words it needs and asks the world (M3dZone_LineToItemNotSCached). The world query
// tests the platforms as an item list (any rotation and scale: the line and the models meet in
// line space) and the environment through the zone grid of each environment slot and a cache
// of world-space face boxes of recently tested items. The nearest hit gives the item, point,
// face, distance and world normal; a crossed trigger face fires its model's command point.
// The sphere test finds bodies on a segment.
//
// line_info.cpp: preparation, stamps and the answer; line_items.cpp: the item-list path;
// line_sphere.cpp: the sphere test; zone_grid.cpp: grids and the world query;
// collision_cache.cpp: the cache of face boxes and the zoned path.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct Item;
struct CBody;
struct SModel;

// ---- the query record ----------------------------------------------------------------------

struct SLineInfo {
  CVector start;        // 0: set by the caller
  CVector end;          // 12: set by the caller
  CVector box_min;      // 24
  CVector box_max;      // 36
  u8 pad48[16];
  s32 nearest;          // 64: distance to the nearest hit, whole units (0x7FFFFFFF = none)
  s32 length;           // 68: whole units
  s16 frame[3][3];      // 72: rotation mapping the line onto +z
  u16 pad90;
  u8 pad92[12];
  Item* hit_item;       // 104: 0 = none
  CVector hit_point;    // 108
  s16 hit_normal[3];    // 120: world space, 4.12, y growing downward
  u16 pad126;
  u32 hit_face;         // 128
  s32 word132;          // 132: -1 at preparation; the face tests store their plane word or model
  u8 fire_triggers;     // 136: fire trigger faces (set after preparation)
  u8 vertical;          // 137: a vertical downward line
  u16 stamp;            // 138
  s32 best_fraction;    // 140: 0x4000 = whole line (0x7FFFFFFF = none)
};
ZEPT_OFFSET(SLineInfo, end, 12);
ZEPT_OFFSET(SLineInfo, box_min, 24);
ZEPT_OFFSET(SLineInfo, box_max, 36);
ZEPT_OFFSET(SLineInfo, nearest, 64);
ZEPT_OFFSET(SLineInfo, length, 68);
ZEPT_OFFSET(SLineInfo, frame, 72);
ZEPT_OFFSET(SLineInfo, hit_item, 104);
ZEPT_OFFSET(SLineInfo, hit_point, 108);
ZEPT_OFFSET(SLineInfo, hit_normal, 120);
ZEPT_OFFSET(SLineInfo, hit_face, 128);
ZEPT_OFFSET(SLineInfo, word132, 132);
ZEPT_OFFSET(SLineInfo, fire_triggers, 136);
ZEPT_OFFSET(SLineInfo, vertical, 137);
ZEPT_OFFSET(SLineInfo, stamp, 138);
ZEPT_OFFSET(SLineInfo, best_fraction, 140);
ZEPT_SIZE(SLineInfo, 144);

inline constexpr s32 line_no_hit = 0x7FFFFFFF;
inline constexpr s32 line_whole_fraction = 0x4000;

// The collision word of a face (its u32 at +12): the normal's byte offset in the low half, the
// collision flags in the high half.
enum : u32 {
  COLLIDE_OFF = 0x10000,         // alone (without COLLIDE_TRIGGER): the face does not collide
  COLLIDE_TRIGGER = 0x20000,     // crossing it fires a command point; never a hit
  COLLIDE_CAMERA = 0x100000,     // the faces a camera query counts
  COLLIDE_PHYSICS = 0x200000,    // ignored unless the physics asks
  COLLIDE_IN_AIR = 0x400000,     // ignored when exactly one of sight and in-air is asked
};

// A vertex of a model brought into line space (the line from the origin along +z), with the
// sides of the line it lies on.
struct SLineVertex {
  s16 x, y, z;
  u16 sides;
};
ZEPT_SIZE(SLineVertex, 8);
enum : u16 {
  SIDE_BEFORE = 0x1,    // z < 0
  SIDE_Y_NEG = 0x2,
  SIDE_X_NEG = 0x4,
  SIDE_BEYOND = 0x8,    // z > length
  SIDE_Y_POS = 0x200,
  SIDE_X_POS = 0x400,
  SIDE_ALL = 0x60f,
};
// Models of at most this many vertices are brought into the scratchpad, others into the
// renderer's big vertex buffer (M3d_BigVertexBuffer, game/world/render/render.h).
inline constexpr u32 line_scratch_vertices = 128;

// ---- query globals ------------------------------------------------------------------------

// The stamp of the current query (0xffff in the executable: the first query starts at 1).
PSX_VAR(u16, M3dColij_InquiryStamp, 0x800d20c8);
// The query option words (they stay set until their caller clears them).
PSX_VAR(s32, M3dColij_CameraQuery, 0x800d20cc);
PSX_VAR(s32, M3dColij_PhysicsQuery, 0x800d20d0);
PSX_VAR(s32, M3dColij_InAirQuery, 0x800d20d4);
PSX_VAR(s32, M3dColij_SightQuery, 0x800d20dc);  // set by the line-of-sight test
PSX_VAR(u32, M3dColij_FaceExclude, 0x800d2100);     // derived per query: faces with any of these bits are ignored
PSX_VAR(u32, M3dColij_FaceRequireNot, 0x800d20fc);  // derived per query: faces count when word | this is all ones
PSX_VAR(s32, M3dColij_TriggerModel, 0x800d210c);    // a crossed trigger face's model, -1 = none
PSX_VAR(u32, M3dColij_HitNormal, 0x800c130c);       // the accepted face's model-space normal
PSX_VAR(u32, M3dColij_HitFace, 0x800c1308);         // the accepted face
PSX_VAR(MATRIX, M3dColij_WorkMatrix, 0x800c13cc);   // item rotation, the line's yaw, the hit normal's frame
// The sphere test: the body hit and its distance along the line.
PSX_VAR(u32, M3dColij_SphereHit, 0x800d2108);
PSX_VAR(s32, M3dColij_SphereBest, 0x800c1324);

// ---- zone grids and the cache ---------------------------------------------------------------

// The zone grid of an environment slot: square cells over the region's ground, each a
// zero-terminated list of Item pointers (inside the region's zone chunk).
inline constexpr u32 zone_max_cells = 20;
struct SZone {
  s32 active;         // 1 after set-up
  s32 min_x, min_z;   // 20.12
  s32 max_x, max_z;
  s32 cell_size;      // (max_x - min_x) / columns
  u32 pad24;
  s16 columns;
  s16 rows;
  u32 cells[zone_max_cells * zone_max_cells];  // column-major: column c, row r at c * 20 + r
};
ZEPT_OFFSET(SZone, cell_size, 20);
ZEPT_OFFSET(SZone, columns, 28);
ZEPT_OFFSET(SZone, rows, 30);
ZEPT_OFFSET(SZone, cells, 32);
ZEPT_SIZE(SZone, 1632);
PSX_VAR(SZone[2], M3dZone_Grids, 0x800c4e0c);

// The zone chunk of a region file (chunk 10): this header, then one record per cell, row by
// row: two unused words, u32 count n, n u32 item indices, u32 0.
struct SZoneChunk {
  s32 min_x, min_z, max_x, max_z;
  s16 columns, rows;
};
ZEPT_SIZE(SZoneChunk, 20);

// A cached item: its model, face count and the first of its face boxes.
struct SColCache {
  Item* item;  // 0 = free
  SModel* model;
  s32 face_count;
  s32 first_box;
};
ZEPT_SIZE(SColCache, 16);
// A face's world-space bounding box (20.12).
struct SFaceBox {
  u32 flags;  // the face's first u16
  CVector min;
  CVector max;
};
ZEPT_SIZE(SFaceBox, 28);

inline constexpr u32 cache_records = 10;
inline constexpr u32 face_box_count = 500;
PSX_VAR(SColCache[cache_records], M3dColij_Cache, 0x800c13ec);
PSX_VAR(SFaceBox[face_box_count], M3dColij_FaceBoxes, 0x800c148c);
PSX_VAR(s32, M3dColij_CacheNext, 0x800d20e0);      // the record replaced next, 0..9
PSX_VAR(s32, M3dColij_FaceBoxesUsed, 0x800d20e4);  // boxes handed out since the pool's last restart

// ---- the game's functions -----------------------------------------------------------------

// line_info.cpp
void NextInquiry();
PSX_FN(0x8007ea94, NextInquiry, void());
void M3dColij_InitLineInfo(SLineInfo* li);
PSX_FN(0x8007eb08, M3dColij_InitLineInfo, void(SLineInfo*));
s32 M3dColij_GetLineInfo(SLineInfo* li);
PSX_FN(0x800808b0, M3dColij_GetLineInfo, s32(SLineInfo*));

// line_items.cpp
void M3dColij_LineToItem(Item* list, SLineInfo* li);
PSX_FN(0x8007ee84, M3dColij_LineToItem, void(Item*, SLineInfo*));
void M3dColij_LineToThisItem(Item* item, SLineInfo* li);
PSX_FN(0x80080964, M3dColij_LineToThisItem, void(Item*, SLineInfo*));
void M3dAsm_CullItemsForLine(Item* list, s32 ignored, SLineInfo* li, u16 stamp);
PSX_FN(0x8008a658, M3dAsm_CullItemsForLine, void(Item*, s32, SLineInfo*, u16));
// Brings a model's vertices (plus the offset, whole units) through the GTE colour matrix and
// translation into the work buffer; the AND of their side bits (within SIDE_ALL).
u32 M3dAsm_TransformToLineSpace(SModel* model, SLineVertex* out, s32 length, const CVector* offset);
PSX_FN(0x8008aa50, M3dAsm_TransformToLineSpace, u32(SModel*, SLineVertex*, s32, const CVector*));
void M3dAsm_LineToFaces(SModel* model, const SLineVertex* vertices, SLineInfo* li, Item* item);
PSX_FN(0x8008ab28, M3dAsm_LineToFaces, void(SModel*, const SLineVertex*, SLineInfo*, Item*));

// line_sphere.cpp
CBody* M3dColij_LineToSphere(const CVector* start, const CVector* end, CVector* hit, CBody* list, CBody* skip,
                             s32 ignored);
PSX_FN(0x80080cf8, M3dColij_LineToSphere, CBody*(const CVector*, const CVector*, CVector*, CBody*, CBody*, s32));

// zone_grid.cpp
void M3dZone_SetZone(s32 slot, const u32* chunk);
PSX_FN(0x8008301c, M3dZone_SetZone, void(s32, const u32*));
void M3dZone_ClearZone(s32 slot);
PSX_FN(0x80082738, M3dZone_ClearZone, void(s32));
void M3dZone_ClearAll();
PSX_FN(0x800827ac, M3dZone_ClearAll, void());
s32 M3dZone_LineToItemNotSCached(SLineInfo* li, s32 with_platforms);
PSX_FN(0x800827d4, M3dZone_LineToItemNotSCached, s32(SLineInfo*, s32));

// world_queries.cpp: one line query each, platforms included.
s32 Utils_LineOfSight(const CVector& a, const CVector& b);  // 1 when nothing is in the way
s32 Utils_GetGroundHeight(const CVector& p, s32 up, s32 down);  // floor y (20.12) or -1

// collision_cache.cpp
void M3dColij_ResetCache();
PSX_FN(0x8007ef30, M3dColij_ResetCache, void());
void M3dColij_LineToItemZoned(Item** cell, SLineInfo* li);
PSX_FN(0x80080328, M3dColij_LineToItemZoned, void(Item**, SLineInfo*));
void M3dColij_LineToThisItemCached(Item* item, SLineInfo* li, SColCache* record);
PSX_FN(0x8007ef68, M3dColij_LineToThisItemCached, void(Item*, SLineInfo*, SColCache*));
void M3dAsm_CullItemsForLineZoned(Item** cell, s32 ignored, SLineInfo* li, u16 stamp);
PSX_FN(0x8008a948, M3dAsm_CullItemsForLineZoned, void(Item**, s32, SLineInfo*, u16));
