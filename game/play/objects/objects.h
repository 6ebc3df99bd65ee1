// Script-driven level objects: scripted and bouncy platforms, script-only objects, traffic cars
// and the script-switched backgrounds.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[11], CPlatform_vtable, 0x800a013c);
PSX_VAR(PsxVtableEntry[11], CScriptOnlyBaddy_vtable, 0x800a0218);
PSX_VAR(PsxVtableEntry[11], CCar_vtable, 0x800a233c);
PSX_VAR(PsxVtableEntry[8], CBackground_vtable, 0x800a3494);
// The number of live script-switched backgrounds (the next one created takes it as its number).
PSX_VAR(u16, BackgroundCount, 0x800d1fe8);
