// The effect objects ("bits") on their 13 lists: moving, drawing and removing them.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x80027b28, Bit_DeleteAll, void());
PSX_FN(0x8002ab20, Bit_DisplayAll, void());
PSX_FN(0x8002aa6c, Bit_MoveAll, void());
PSX_FN(0x80027c54, Bit_RemoveDeadBits, void());
