// The front end's 2D widget kit: menus, sprites, boxes and the 2D ordering depth.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x80061ea0, Gfx2D_ResetDepth, void());
PSX_FN(0x80061e00, SetClippingBox, void(s32, s32, s32, s32));
PSX_FN(0x80061d44, DrawColoredBox, void(s32, s32, s32, s32, u8, u8, u8));

// The widgets' tables in the executable.
PSX_VAR(PsxVtableEntry[2], CMenu_vtable, 0x8009e538);
PSX_VAR(PsxVtableEntry[3], VerticalDialog_vtable, 0x800a2140);
PSX_VAR(PsxVtableEntry[3], VerticalMenu_vtable, 0x800a2158);
PSX_VAR(PsxVtableEntry[2], PadBuffer_vtable, 0x800a2170);
PSX_VAR(PsxVtableEntry[2], FrontEndCClass_vtable, 0x800a21b0);  // the front-end file's copy
PSX_VAR(PsxVtableEntry[2], SlicedImage_vtable, 0x800a21a0);
PSX_VAR(PsxVtableEntry[2], Sprite_vtable, 0x800a2190);
PSX_VAR(PsxVtableEntry[2], EraseSprite_vtable, 0x800a2180);
PSX_VAR(s32, GPadBufferOnePlayer, 0x800d1d9c);  // new pad buffers read pad 1 only
