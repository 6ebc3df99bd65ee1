// Trick tips shown during a run.
#pragma once

#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x8007236c, TrickTips_Init, void());
PSX_FN(0x80072404, TrickTips_Update, void());

// The tips: 26 entries of 20 bytes, and the tips' state object.
PSX_VAR(u8[26 * 20], TrickTipTable, 0x800a28c4);
PSX_LABEL(0x800d38c8, "TrickTipsState");  // a static object: its table, then the run's counters
