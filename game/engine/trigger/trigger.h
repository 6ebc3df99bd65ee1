// Trigger scripts: the level's trigger file and nodes, their command lists, command points and
// restart points.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// The region slot of the object-model region that a trigger command names (0xff when it is not
// loaded); the renderer's view set-up advances its pulsing colours and wibbling textures.
PSX_VAR(u8, ExtraAnimatedRegion, 0x800d1a14);
