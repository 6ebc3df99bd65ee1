// Grind rails and trick objects.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

PSX_FN(0x8004f8a0, Rail_UpdateSkaters, void());
PSX_FN(0x8004f624, Rail_DeleteAll, void());
PSX_FN(0x8004f5d0, Rail_DeleteAllAtCleanup, void());
PSX_FN(0x8004f374, TrickOb_Update, void());
PSX_FN(0x8004ee78, TrickOb_DeleteAll, void());
PSX_FN(0x8004ee24, TrickOb_DeleteAllAtCleanup, void());

// The classes' tables in the executable (front-end style: the table pointer at +0).
PSX_VAR(PsxVtableEntry[2], CTrickOb_vtable, 0x800a1320);
PSX_VAR(PsxVtableEntry[2], CRail_vtable, 0x800a1340);
