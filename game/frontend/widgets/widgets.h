// The front end's 2D widget kit: menus, sprites, boxes and the 2D ordering depth.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x80061ea0, Gfx2D_ResetDepth, void());
PSX_FN(0x80061e00, SetClippingBox, void(s32, s32, s32, s32));
PSX_FN(0x80061d44, DrawColoredBox, void(s32, s32, s32, s32, u8, u8, u8));
