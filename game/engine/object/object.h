// The game's object model: the base classes every game object derives from (CItem, CBody,
// CSuper; CClass for front-end objects), their PS1 memory layout and virtual tables, the
// object lists, and the per-step passes that update, interpolate, suspend, wake and destroy the
// objects of a list. Every object starts with the renderer's Item, so the world
// renderer and the collision code read objects as items.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/spool/spool.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

struct CBody;
struct CQuadBit;  // the shadow's effect bit (game/world/bits)

// Front-end objects (widgets, menus, font data): only the table pointer.
struct CClass {
  u32 vtable;  // PS1 address of the class's table
};
ZEPT_SIZE(CClass, 4);

// The lighting record of a lit item: the GTE's light and colour matrices and back colour.
struct SLighting {
  s16 light[10];   // light-matrix control words
  s16 colour[10];  // colour-matrix control words
  s32 back[3];     // back colour
};
ZEPT_OFFSET(SLighting, colour, 20);
ZEPT_SIZE(SLighting, 52);

// Item flags (+0).
inline constexpr u16 ITEM_HIDDEN_VIEW1 = 0x0001;
inline constexpr u16 ITEM_ANIMATED = 0x0002;       // a CSuper
inline constexpr u16 ITEM_STATIC_PARTS = 0x0004;   // part transforms from the static table (+388)
inline constexpr u16 ITEM_WATER_SPLIT = 0x0008;
inline constexpr u16 ITEM_NOT_COLLIDABLE = 0x0020;
inline constexpr u16 ITEM_HIDDEN_VIEW2 = 0x0040;
inline constexpr u16 ITEM_LIT = 0x0080;
inline constexpr u16 ITEM_SCALED = 0x0200;
inline constexpr u16 ITEM_COLOUR_OVERRIDE = 0x0400;
inline constexpr u16 ITEM_SEMI_TRANSPARENT = 0x0800;
inline constexpr u16 ITEM_NOT_DRAWN = 0x1000;  // set by the renderer's fix-up: its model draws nothing
inline constexpr u16 ITEM_NO_FOG = 0x2000;     // no fog and no far clipping
inline constexpr u16 ITEM_REFLECTION = 0x4000; // reflection-mapped like model flag 0x1
inline constexpr u16 ITEM_CULLED = 0x8000;     // culled in the current view (written by every cull pass)
inline constexpr u16 ITEM_HIDDEN_BOTH = ITEM_HIDDEN_VIEW1 | ITEM_HIDDEN_VIEW2;

// The 36-byte Item of a region file (game/engine/spool) begins every game object; the object
// carries the rest of the renderer's 72 bytes and its table pointer.
struct CItem : Item {
  s16 scale[3];           // 36: 4096 = 1 (with ITEM_SCALED)
  u16 pad42;
  s16 semi_transparency;  // 44: bits 7-8 the blending mode (with ITEM_SEMI_TRANSPARENT)
  u16 pad46;
  CBody* prev;            // 48: previous of the same list (CBody and below)
  u32 saved_colour;       // 52: colour saved during a flash, with FLASH_SAVED, FLASH_HAD_OVERRIDE
  u16 pad56;
  u16 object_type;        // 58: the kind of object: a pick-up's type, 99 in a camera, 203 in a script-only object
  SLighting* lighting;    // 60
  s16 flash_frames;       // 64: flash frames left
  s16 flash_step[3];      // 66: red, green, blue step per frame
  u32 vtable;             // 72
};
ZEPT_OFFSET(CItem, scale, 36);
ZEPT_OFFSET(CItem, semi_transparency, 44);
ZEPT_OFFSET(CItem, prev, 48);
ZEPT_OFFSET(CItem, saved_colour, 52);
ZEPT_OFFSET(CItem, object_type, 58);
ZEPT_OFFSET(CItem, lighting, 60);
ZEPT_OFFSET(CItem, flash_frames, 64);
ZEPT_OFFSET(CItem, flash_step, 66);
ZEPT_OFFSET(CItem, vtable, 72);
ZEPT_SIZE(CItem, 76);

inline constexpr u32 FLASH_SAVED = 1u << 24;         // saved_colour holds a colour
inline constexpr u32 FLASH_HAD_OVERRIDE = 1u << 25;  // the colour override was on before

// An item's position, angles and list link as the object code uses them.
inline CVector& item_position(Item* item) { return *reinterpret_cast<CVector*>(item->pos); }
inline const CVector& item_position(const Item* item) { return *reinterpret_cast<const CVector*>(item->pos); }
inline CSVector& item_angles(Item* item) { return *reinterpret_cast<CSVector*>(item->angles); }
inline CBody* next_body(const Item* item) { return psx_ptr<CBody>(item->next); }

// CBody state flags (+82).
inline constexpr u16 BODY_SUSPENDED = 0x01;
inline constexpr u16 BODY_SUSPENDABLE = 0x02;  // suspended by distance
inline constexpr u16 BODY_TRIGGER_MADE = 0x04;  // made by the trigger object creator
inline constexpr u16 BODY_SHADOW = 0x08;
inline constexpr u16 BODY_CONSTRUCTED = 0x10;
inline constexpr u16 BODY_KEEP = 0x20;          // kept by DeleteList
inline constexpr u16 BODY_DEAD = 0x40;
inline constexpr u16 BODY_DELETE_NEXT = 0x80;   // destroyed on the next pass
// CBody input flags (+80).
inline constexpr u16 BODY_SIGNAL = 0x01;
inline constexpr u16 BODY_SHAKEN = 0x02;    // a script shook the camera

struct CBody : CItem {
  CBody** home_list;      // 76: remembered while suspended
  u16 input_flags;        // 80
  u16 state_flags;        // 82
  u8 pad84[24];
  CVector velocity;       // 108: per frame
  CVector acceleration;   // 120: of this frame
  u8 pad132;
  u8 triple_a[3];         // 133: each 1 at construction
  CSVector angular_velocity;      // 136
  CSVector angular_acceleration;  // 142
  u8 triple_b[3];         // 148: each 1 at construction
  u8 pad151;
  s16 field152;           // 152: 0 at construction
  u8 pad154[14];
  s16 surface_normal[3];  // 168: 4.12, of the surface under the body (the skater's)
  u8 pad174[6];
  u32 ellipsoid;           // 180: top byte the kind (bit 7: ellipsoid only), low 24 bits its colour
  s16 ellipsoid_size[2];  // 184
  CVector ground_point;   // 188: below the object (for the shadow)
  s16 ground_normal[3];   // 200: 4.12, y growing downward
  u16 pad206;
  CQuadBit* shadow;       // 208
  s16 shadow_size;        // 212
  s16 height;             // 214: above the ground
  s16 fade_height;        // 216: the shadow has faded out at this height
  u16 pad218;
  s32 field220;           // 220: 10 at construction
  s16 radius;             // 224: 50 at construction (collision sphere, whole units)
  s16 trigger_node;       // 226: -1 = none
  u8 activity;            // 228: bit 1 input this frame (the skater's idle count restarts)
  u8 pad229;
  s16 hit_points;         // 230: for an object made from a trigger node, the node's value
  u32 distance;           // 232: to the nearest skater, whole units
  u8 pad236;
  u8 ai_interval;         // 237: 0 or 1 = every frame
  u8 ai_counter;          // 238: frames since the last AI call
  u8 pad239;
  CVector pos_before;     // 240: before the last AI call
  CVector start_pos;      // 252: from the trigger data
  CVector pos_after;      // 264: after the last AI call
  CVector pos_step;       // 276: per frame
  CSVector angles_before; // 288
  CSVector angles_after;  // 294
  CSVector angles_step;   // 300
  u16 pad306;
};
ZEPT_OFFSET(CBody, home_list, 76);
ZEPT_OFFSET(CBody, input_flags, 80);
ZEPT_OFFSET(CBody, state_flags, 82);
ZEPT_OFFSET(CBody, velocity, 108);
ZEPT_OFFSET(CBody, acceleration, 120);
ZEPT_OFFSET(CBody, triple_a, 133);
ZEPT_OFFSET(CBody, angular_velocity, 136);
ZEPT_OFFSET(CBody, angular_acceleration, 142);
ZEPT_OFFSET(CBody, triple_b, 148);
ZEPT_OFFSET(CBody, field152, 152);
ZEPT_OFFSET(CBody, surface_normal, 168);
ZEPT_OFFSET(CBody, ellipsoid, 180);
ZEPT_OFFSET(CBody, ellipsoid_size, 184);
ZEPT_OFFSET(CBody, ground_point, 188);
ZEPT_OFFSET(CBody, ground_normal, 200);
ZEPT_OFFSET(CBody, shadow, 208);
ZEPT_OFFSET(CBody, shadow_size, 212);
ZEPT_OFFSET(CBody, height, 214);
ZEPT_OFFSET(CBody, fade_height, 216);
ZEPT_OFFSET(CBody, field220, 220);
ZEPT_OFFSET(CBody, radius, 224);
ZEPT_OFFSET(CBody, trigger_node, 226);
ZEPT_OFFSET(CBody, activity, 228);
ZEPT_OFFSET(CBody, hit_points, 230);
ZEPT_OFFSET(CBody, distance, 232);
ZEPT_OFFSET(CBody, ai_interval, 237);
ZEPT_OFFSET(CBody, ai_counter, 238);
ZEPT_OFFSET(CBody, pos_before, 240);
ZEPT_OFFSET(CBody, start_pos, 252);
ZEPT_OFFSET(CBody, pos_after, 264);
ZEPT_OFFSET(CBody, pos_step, 276);
ZEPT_OFFSET(CBody, angles_before, 288);
ZEPT_OFFSET(CBody, angles_after, 294);
ZEPT_OFFSET(CBody, angles_step, 300);
ZEPT_SIZE(CBody, 308);

// CSuper animation modes (+328).
inline constexpr u8 ANIM_TO_TARGET = 0;  // once or ping-pong
inline constexpr u8 ANIM_LOOP = 1;

struct CSuper : CBody {
  u32 display_flags;        // 308: 0 at construction; 0x1 orientation from the skater's matrix, 0x2 mirrored
  void* block312;           // 312: heap blocks owned by the object: the animation cache
  void* block316;           // 316: and the order in which its parts are built
  u16 anim_root;            // 320: root part of the hierarchy
  u8 anim_cached;           // 322: the animation held in the cache
  s8 anim_built_frame;      // 323: the frame whose part transforms were built last
  s16 frame;                // 324: current frame
  u16 anim;                 // 326: animation number
  u8 mode;                  // 328: ANIM_TO_TARGET or ANIM_LOOP
  s8 direction;             // 329: 1, -1 or 0
  s8 target;                // 330: target frame
  s8 next_target;           // 331: for ping-pong (0 or below = none)
  u16 fraction;             // 332: low half of the 16.16 frame position
  u8 frame_count;           // 334
  u8 finished;              // 335
  s32 rate;                 // 336: 16.16 frames per 30 fps frame
  s16 frame_after;          // 340: after the last AI call
  s16 frame_before;         // 342: before the last AI call
  u8 anim_after;            // 344: low byte of the animation number after the last AI call
  s8 direction_after;       // 345
  u8 shadow_count;          // 346
  u8 pad347;
  void* shadow_records;     // 348: 8 bytes each
  void* shadow_colours;     // 352: one word each
  MATRIX matrix;            // 356: rotation and scale; translation = position in whole units
  void* static_parts;       // 388: static part transforms (ITEM_STATIC_PARTS); owned
  void* block392;           // 392: owned
  u32 pad396[2];
  u32 hidden_parts;         // 404: bit i hides part i
};
ZEPT_OFFSET(CSuper, display_flags, 308);
ZEPT_OFFSET(CSuper, block312, 312);
ZEPT_OFFSET(CSuper, block316, 316);
ZEPT_OFFSET(CSuper, anim_root, 320);
ZEPT_OFFSET(CSuper, anim_cached, 322);
ZEPT_OFFSET(CSuper, anim_built_frame, 323);
ZEPT_OFFSET(CSuper, frame, 324);
ZEPT_OFFSET(CSuper, anim, 326);
ZEPT_OFFSET(CSuper, mode, 328);
ZEPT_OFFSET(CSuper, direction, 329);
ZEPT_OFFSET(CSuper, target, 330);
ZEPT_OFFSET(CSuper, next_target, 331);
ZEPT_OFFSET(CSuper, fraction, 332);
ZEPT_OFFSET(CSuper, frame_count, 334);
ZEPT_OFFSET(CSuper, finished, 335);
ZEPT_OFFSET(CSuper, rate, 336);
ZEPT_OFFSET(CSuper, frame_after, 340);
ZEPT_OFFSET(CSuper, frame_before, 342);
ZEPT_OFFSET(CSuper, anim_after, 344);
ZEPT_OFFSET(CSuper, direction_after, 345);
ZEPT_OFFSET(CSuper, shadow_count, 346);
ZEPT_OFFSET(CSuper, shadow_records, 348);
ZEPT_OFFSET(CSuper, shadow_colours, 352);
ZEPT_OFFSET(CSuper, matrix, 356);
ZEPT_OFFSET(CSuper, static_parts, 388);
ZEPT_OFFSET(CSuper, block392, 392);
ZEPT_OFFSET(CSuper, hidden_parts, 404);
ZEPT_SIZE(CSuper, 408);

// A region's animation table (SpoolRegion +24): a count, then one entry per animation.
struct SAnimEntry {
  u32 word0;       // offset of the animation's data from the table's start
  u8 frame_count;  // 4
  u8 pad5;
  s16 in_between;  // 6: part-transform tables (chunk 42): the frames are interpolated
};
ZEPT_OFFSET(SAnimEntry, frame_count, 4);
ZEPT_OFFSET(SAnimEntry, in_between, 6);
ZEPT_SIZE(SAnimEntry, 8);
struct SAnimTable {
  u32 count;
  SAnimEntry entries[1];  // count entries
};
ZEPT_OFFSET(SAnimTable, entries, 4);
// Animation played when a number is past the region's table.
inline constexpr u32 ANIM_FALLBACK = 46;

// ---- the classes' tables (game data) -------------------------------------------------------
PSX_VAR(PsxVtableEntry[2], CClass_vtable, 0x8009e548);
PSX_VAR(PsxVtableEntry[2], CItem_vtable, 0x800a05f4);
PSX_VAR(PsxVtableEntry[8], CBody_vtable, 0x800a05b4);
PSX_VAR(PsxVtableEntry[8], CSuper_vtable, 0x800a0574);

// ---- object lists: heads of lists linked through next (+28) and prev (+48), newest first ----
PSX_VAR(CBody*, SkaterList, 0x800d19a4);      // CRindo; in two-player games player 2 first
PSX_VAR(CBody*, BaddyList, 0x800d1998);       // script actors and cars
PSX_VAR(CBody*, PlatformList, 0x800d19b0);    // moving platforms
PSX_VAR(CBody*, SuspendedList, 0x800d19b4);   // suspended bodies of any list
PSX_VAR(CBody*, PowerUpList, 0x800d1618);     // pick-ups, tapes, medals
PSX_VAR(CBody*, BackgroundList, 0x800d1fe4);  // background models
PSX_VAR(CBody*, CameraList, 0x800d2044);      // CCamera
// The skater whose physics, triggers or replay step is running; 0 outside it.
PSX_VAR(CBody*, ActiveSkater, 0x800d199c);

PSX_VAR(u32, SuspendDistance, 0x800d19c0);   // whole units; 13,000 after every clean-up
PSX_VAR(CVector, ZeroVector, 0x800a824c);     // cleared by Ob_StaticInit
PSX_VAR(CSVector, ZeroAngles, 0x800d19b8);    // cleared by Ob_StaticInit
PSX_VAR(SLighting, DefaultLighting, 0x800c5acc);

inline constexpr u32 SUSPEND_DISTANCE_DEFAULT = 13000;

// ---- operations ------------------------------------------------------------------------------
void* CClass_New(u32 size);
void CClass_Delete(void* p);
void CClass_Destructor(CClass* self, s32 flags);
void* CItem_New(u32 size);
void CItem_Delete(void* p);
void CItem_CItem(CItem* self);
void CItem_Destructor(CItem* self, s32 flags);
void CItem_InitItem(CItem* self, const char* region_name);
void CItem_Flash(CItem* self, s32 frames, u8 r, u8 g, u8 b);
void CItem_FlashUpdate(CItem* self);
void CBody_CBody(CBody* self);
void CBody_Destructor(CBody* self, s32 flags);
void CBody_AttachTo(CBody* self, CBody** list);
void CBody_DeleteFrom(CBody* self, CBody** list);
const void* CBody_SquirtPos(CBody* self, const void* data);     // three s32 whole units
const void* CBody_SquirtAngles(CBody* self, const void* data);  // three s16 angles
void CBody_Suspend(CBody* self, CBody** list);
void CBody_UnSuspend(CBody* self);
void CBody_Die(CBody* self);
s32 CBody_IsDead(CBody* self);
void CBody_AI(CBody* self);               // the empty defaults
void CBody_EveryFrame(CBody* self);
void CBody_LightingChanged(CBody* self);
void CBody_DeleteStuff(CBody* self);
s32 CBody_Hit(CBody* self, s16 damage, const CVector* direction, s32 strength);  // 1
void CSuper_CSuper(CSuper* self);
void CSuper_Destructor(CSuper* self, s32 flags);
void CSuper_RunAnim(CSuper* self, u32 anim, s32 from, s32 to, s32 next);
const SAnimTable* CSuper_AnimTable(const CSuper* self);  // of the object's region, or null
void CSuper_CycleAnim(CSuper* self, u32 anim, s8 direction);
void CSuper_UpdateAnim(CSuper* self);
void Ob_UpdateObject(CBody* body);
void Ob_ClearInputFlags(CBody* first);
void Ob_AI(CBody** list);
void Ob_QuickAI(CBody** list);
void Ob_MaybeUnSuspendOrCull();
void Ob_StaticInit();

PSX_FN(0x800241dc, CClass_New, void*(u32));
PSX_FN(0x80024238, CClass_Delete, void(void*));
PSX_FN(0x8001d21c, CClass_Destructor, void(CClass*, s32));
PSX_FN(0x800434d4, CItem_New, void*(u32));
PSX_FN(0x80043530, CItem_Delete, void(void*));
PSX_FN(0x80043550, CItem_CItem, void(CItem*));
PSX_FN(0x80043584, CItem_Destructor, void(CItem*, s32));
PSX_FN(0x800435b8, CItem_InitItem, void(CItem*, const char*));
PSX_FN(0x800435e8, CItem_Flash, void(CItem*, s32, u8, u8, u8));
PSX_FN(0x80043728, CItem_FlashUpdate, void(CItem*));
PSX_FN(0x800437d4, CBody_CBody, void(CBody*));
PSX_FN(0x80043860, CBody_Destructor, void(CBody*, s32));
PSX_FN(0x800438dc, CBody_AttachTo, void(CBody*, CBody**));
PSX_FN(0x80043908, CBody_DeleteFrom, void(CBody*, CBody**));
PSX_FN(0x800439ac, CBody_SquirtPos, const void*(CBody*, const void*));
PSX_FN(0x800439ec, CBody_SquirtAngles, const void*(CBody*, const void*));
PSX_FN(0x80043a14, CBody_Suspend, void(CBody*, CBody**));
PSX_FN(0x80043a80, CBody_UnSuspend, void(CBody*));
PSX_FN(0x80043cac, CBody_Die, void(CBody*));
PSX_FN(0x80043ce8, CBody_IsDead, s32(CBody*));
PSX_FN(0x80043cfc, CBody_Hit, s32(CBody*, s16, const CVector*, s32));
PSX_FN(0x800447ec, CBody_AI, void(CBody*));
PSX_FN(0x800447e4, CBody_EveryFrame, void(CBody*));
PSX_FN(0x800447dc, CBody_LightingChanged, void(CBody*));
PSX_FN(0x800447d4, CBody_DeleteStuff, void(CBody*));
PSX_FN(0x80043d04, CSuper_CSuper, void(CSuper*));
PSX_FN(0x80043d5c, CSuper_Destructor, void(CSuper*, s32));
PSX_FN(0x80043e0c, CSuper_RunAnim, void(CSuper*, u32, s32, s32, s32));
PSX_FN(0x80043f24, CSuper_CycleAnim, void(CSuper*, u32, s8));
PSX_FN(0x80043f70, CSuper_UpdateAnim, void(CSuper*));
PSX_FN(0x800440ec, Ob_UpdateObject, void(CBody*));
PSX_FN(0x80044484, Ob_ClearInputFlags, void(CBody*));
PSX_FN(0x800444bc, Ob_AI, void(CBody**));
PSX_FN(0x80044620, Ob_QuickAI, void(CBody**));
PSX_FN(0x800446d4, Ob_MaybeUnSuspendOrCull, void());
PSX_FN(0x800447ac, Ob_StaticInit, void());

