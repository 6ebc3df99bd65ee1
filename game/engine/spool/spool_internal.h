// What the loader's files share.
#pragma once

#include "runtime/core/types.h"

// A region's name (within its 9 bytes) equals the name, ignoring the case of A-Z.
bool region_name_equals(const char* region_name, const char* name);

// ZEPT_TRACE_PSX, read once at the first use: the preparation and the backups log what they do.
bool spool_trace_on();
