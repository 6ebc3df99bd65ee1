// Trick tips shown during a run.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x8007236c, TrickTips_Init, void());
PSX_FN(0x80072404, TrickTips_Update, void());
