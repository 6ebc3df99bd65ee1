// Line-versus-world collision through the environments' zone grids and its cache.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x8007ef30, M3dColij_ResetCache, void());
PSX_FN(0x800827ac, M3dZone_ClearAll, void());
