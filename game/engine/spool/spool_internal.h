// What the loader's files share.
#pragma once

#include "runtime/core/types.h"

// ZEPT_TRACE_PSX, read once at the first use: the preparation and the backups log what they do.
bool spool_trace_on();
