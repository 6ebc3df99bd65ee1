// Game routines that nothing implements and whose names are unknown (declared functions that
// are not written yet need no row: start-up binds them to the stub under their names). Each is
// bound to the missing-function stub, so a call of it is reported once and returns 0; the row
// goes when the function is written (start-up notes an address that is both a stub and
// implemented). Never list a function that returns a structure by value here.
#include "runtime/bind/psx_bind.h"

PSX_STUB(0x80087668, nullptr);  // among the renderer's low-level routines
