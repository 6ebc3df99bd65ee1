// Game functions that are not written yet. Each is bound to the missing-function stub under
// its name, so a call of it is reported once and returns 0; the row goes when the function is
// written (start-up notes an address that is both a stub and implemented).
// Never list a function that returns a structure by value here.
#include "runtime/bind/psx_bind.h"

PSX_STUB(0x80026d44, "Game_Main");
