// Trigger scripts: the level's trigger file and nodes, their command lists, command points and
// restart points.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// The region slot of the object-model region that a trigger command names (0xff when it is not
// loaded); the renderer's view set-up advances its pulsing colours and wibbling textures.
PSX_VAR(u8, ExtraAnimatedRegion, 0x800d1a14);

// The loaded trigger file: its block, the node table inside it (one pointer per node) and the
// node count.
PSX_VAR(u32, TrigFile, 0x800d19e0);
PSX_VAR(u32, TrigNodes, 0x800d19e8);
PSX_VAR(s32, TrigNodeCount, 0x800d19ec);

// Command points: 256 hash buckets by the id's low byte, and the list of all of them.
PSX_VAR(u32[256], CommandPointHash, 0x800d2610);
PSX_VAR(u32, CommandPoints, 0x800d19f8);

// Restart points: the current one (node index, 0xffff when none), the names of all of them and
// of those the HORSE game uses (the names beginning with H).
PSX_VAR(u16, CurrentRestart, 0x800d19e4);
PSX_VAR(u32[20], RestartNames, 0x800a8788);
PSX_VAR(s32, RestartNameCount, 0x800d19d8);
PSX_VAR(u32[20], HorseRestartNames, 0x800a87d8);
PSX_VAR(s32, HorseRestartNameCount, 0x800d19dc);
