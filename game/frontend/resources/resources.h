// The front end's resources: file sets, resource packs (PREManager) and the pictures loaded from
// them.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// File sets (15 of 132 bytes), the shell's resources and the current set's state.
PSX_VAR(u8[15 * 132], GShellFileSets, 0x800be478);
PSX_VAR(u8[1168], GShellResources, 0x800bec34);
PSX_VAR(s32, GShellFileSet, 0x800d1cac);
PSX_VAR(s32, GShellFileSetState, 0x800d1ca8);  // 0 none, 1 loading, 2 complete
PSX_VAR(PsxVtableEntry[2], ShellResources_vtable, 0x800a2130);
PSX_VAR(PsxVtableEntry[2], PREManager_vtable, 0x800a2120);
