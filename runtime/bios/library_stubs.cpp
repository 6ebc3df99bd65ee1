// System-library internals that nothing replaces and nothing should reach (the replaced
// functions that called them are native). Each is bound to the missing-function stub, so a
// stray call is reported once and returns 0; a nameless one is shown as FUN_ and its address.
#include "runtime/bind/psx_bind.h"

PSX_STUB(0x8009cf78, nullptr);
