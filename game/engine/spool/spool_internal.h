// What the loader's files share.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// The world's functions the loader calls, at their addresses: the renderer's fix-up of a
// prepared region's models and items, and the installing and clearing of an environment slot's
// zone grid.
PSX_FN_ABOVE(0x800821f8, M3dInit_ParsePSX, void(s32));
PSX_FN_ABOVE(0x8008301c, M3dZone_SetZone, void(s32, const u32*));
PSX_FN_ABOVE(0x80082738, M3dZone_ClearZone, void(s32));

// ZEPT_TRACE_PSX, read once at the first use: the preparation and the backups log what they do.
bool spool_trace_on();

// What the file of a region held when the loader opened it (0: not loaded by the loader).
void spool_note_file_size(s32 region, u32 bytes);
u32 spool_noted_file_size(s32 region);
