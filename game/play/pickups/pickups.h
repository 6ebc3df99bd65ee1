// Pick-ups: power-ups and letters, tapes and medals, and the goals they count towards.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[8], CPowerUp_vtable, 0x8009f0f8);
PSX_VAR(PsxVtableEntry[8], CTape_vtable, 0x800a3060);
// The tape award screen's five tapes.
PSX_VAR(u32[5], GTapeAwardObjects, 0x800a5b14);
