// Competitions and the crowd sound of crowd levels.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x800109b0, Crowd_Nop, void());
PSX_FN(0x800109b8, Crowd_Start, void());
PSX_FN(0x80010bb8, Crowd_Update, void());
PSX_FN(0x80010ac0, Crowd_Stop, void());
