// What the loader's files share.
#pragma once

#include "runtime/core/types.h"

// ZEPT_TRACE_PSX, read once at the first use: the preparation and the backups log what they do.
bool spool_trace_on();

// What the file of a region held when the loader opened it (0: not loaded by the loader).
void spool_note_file_size(s32 region, u32 bytes);
u32 spool_noted_file_size(s32 region);
