// The in-game heads-up display: score, time, combo panel and their layouts.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x8006dc78, Panel_Display, void());
PSX_FN(0x8006c610, Panel_DrawFlatShadedPoly, void(s32, s32, s32, s32, u8, u8, u8, s32));
PSX_FN(0x8006c4e8, Panel_Nop2, void());
