// Game objects keep the PS1 layout of their classes, with a pointer to the class's virtual
// table: an array of these rows in the game's image, holding PS1 function addresses. Row 0 is
// empty, row 1 the destructor, row k >= 2 the k-th virtual operation of the class family.
#pragma once

#include "runtime/core/types.h"

struct PsxVtableEntry {
  s16 this_adjust;  // added to the object's address before the call
  s16 reserved;     // 0
  u32 function;     // PS1 address
};
ZEPT_SIZE(PsxVtableEntry, 8);
ZEPT_OFFSET(PsxVtableEntry, function, 4);

// Where each class family keeps its table pointer within the object.
inline constexpr u32 VTABLE_AT_GAME_OBJECT = 72;  // CItem, CBody and everything derived
inline constexpr u32 VTABLE_AT_EFFECT = 68;       // CBit and below
inline constexpr u32 VTABLE_AT_FRONT_END = 0;     // CClass and below: widgets, menus

// Slots shared by every family.
inline constexpr u32 VSLOT_DESTRUCTOR = 1;
// Game objects.
inline constexpr u32 VSLOT_DIE = 2, VSLOT_AI = 3, VSLOT_EVERY_FRAME = 4, VSLOT_LIGHTING_CHANGED = 5,
                     VSLOT_HIT = 6, VSLOT_DELETE_STUFF = 7;
// Script objects (CBaddy and below).
inline constexpr u32 VSLOT_EXECUTE_COMMAND = 8, VSLOT_SET_VARIABLE = 9, VSLOT_GET_VARIABLE = 10;
// Effect objects.
inline constexpr u32 VSLOT_MOVE = 2, VSLOT_DISPLAY = 3;
// Front-end objects.
inline constexpr u32 VSLOT_DRAW = 2;

// Destructor flags: bit 0 frees the memory after destroying.
inline constexpr s32 DESTROY_ONLY = 0;
inline constexpr s32 DESTROY_AND_FREE = 3;
