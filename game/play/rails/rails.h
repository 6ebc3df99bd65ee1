// Grind rails and trick objects: the trick objects that skaters tag (career darkening, the
// graffiti game's tags and steals), the rails built from chains of rail nodes that the rail
// manager offers to each skater every frame, and the breaking of environment items that the
// trigger scripts kill.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

struct CPanelData;
struct CRindo;
struct Item;

struct CTrickOb {
  u32 vtable;
  u32 checksum;     // 4: model checksum of the environment item
  u16 node;         // 8: trigger node
  u8 tagged;        // 10
  u8 owner;         // 11: 1 the first player's skater, 2 the other
  u16 score;        // 12: of the tag (graffiti)
  u8 counted_for;   // 14 (not the console's): the player whose tag count took it in, 0 none
  u8 pad15;
  CTrickOb* next;   // 16: newest first
  Item* item;       // 20: the tagged item, 0 until tagged
};
ZEPT_OFFSET(CTrickOb, checksum, 4);
ZEPT_OFFSET(CTrickOb, node, 8);
ZEPT_OFFSET(CTrickOb, tagged, 10);
ZEPT_OFFSET(CTrickOb, owner, 11);
ZEPT_OFFSET(CTrickOb, score, 12);
ZEPT_OFFSET(CTrickOb, next, 16);
ZEPT_OFFSET(CTrickOb, item, 20);
ZEPT_SIZE(CTrickOb, 24);

struct CRail {
  u32 vtable;
  s32 first_node;   // 4
  CVector box_min;  // 8
  CVector box_max;  // 20
  CRail* prev;      // 32
  CRail* next;      // 36: newest first
  s32 sound;        // 40: the rail's sound kind
};
ZEPT_OFFSET(CRail, first_node, 4);
ZEPT_OFFSET(CRail, box_min, 8);
ZEPT_OFFSET(CRail, box_max, 20);
ZEPT_OFFSET(CRail, prev, 32);
ZEPT_OFFSET(CRail, next, 36);
ZEPT_OFFSET(CRail, sound, 40);
ZEPT_SIZE(CRail, 44);

PSX_VAR(CTrickOb*, TrickObList, 0x800d1b70);
PSX_VAR(CRail*, RailList, 0x800d1b94);
PSX_VAR(s32, LastTagOwner, 0x800d1b8c);
PSX_VAR(s32, LastTagScore, 0x800d1b90);


void CTrickOb_CTrickOb(CTrickOb* self, u16 node);
void CTrickOb_Destructor(CTrickOb* self, s32 flags);
void TrickOb_DeleteAll();
void TrickOb_DeleteAllAtCleanup();
s32 TrickOb_FindOwner(const Item* item);
s32 TrickOb_NodeIsType14(s32 node);
// 1: no trick object; 0: refused; 3: handled.
s32 TrickOb_Hit(Item* item, CRindo* skater, s32 score);
void TrickOb_DarkenNode(s32 node);
// A tagged trick object's level item, darkened: the colour override on, its colour (32, 32, 32).
void trickob_darken(Item* item);
void TrickOb_Update();

void CRail_CRail(CRail* self, s32 first_node);
void CRail_Destructor(CRail* self, s32 flags);
void Rail_DeleteAll();
void Rail_DeleteAllAtCleanup();
// The next node of a rail node's link list (null-terminated walks stop at a node without links).
s32 Rail_NextNode(const u16* links);
void Rail_UpdateSkaters();

void Exp_HitEnvItem(Item* item, s32 face, s32 n);

PSX_FN(0x8004f8a0, Rail_UpdateSkaters, void());
PSX_FN(0x8004f624, Rail_DeleteAll, void());
PSX_FN(0x8004f5d0, Rail_DeleteAllAtCleanup, void());
PSX_FN(0x8004f374, TrickOb_Update, void());
PSX_FN(0x8004ee78, TrickOb_DeleteAll, void());
PSX_FN(0x8004ee24, TrickOb_DeleteAllAtCleanup, void());

// The classes' tables in the executable (front-end style: the table pointer at +0).
PSX_VAR(PsxVtableEntry[2], CTrickOb_vtable, 0x800a1320);
PSX_VAR(PsxVtableEntry[2], CRail_vtable, 0x800a1340);

