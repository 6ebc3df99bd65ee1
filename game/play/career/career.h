// Career progress, preferences and the HORSE game state.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x80010000, Career_Init, void());
PSX_FN(0x800105f4, Options_Init, void());
PSX_FN(0x800106e0, Career_Got, s32(s32));
PSX_FN(0x800162bc, Horse_Reset, void());
