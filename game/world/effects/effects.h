// The particle and effect objects: sparks, trails, smoke, lights, ripples and shattering.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x80022440, Shatter_MaybeMakeGlassShatterSound, void());
