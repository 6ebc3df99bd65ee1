// The memory-card library's start (quiet_services.cpp): it does nothing, the saves being the
// host's files (runtime/saves).
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x8008e944, InitCARD, void(s32));
PSX_FN(0x8008e9d4, StartCARD, s32());
PSX_FN(0x8008ea38, _bu_init, void());
