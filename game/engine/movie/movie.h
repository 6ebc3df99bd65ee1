// The game's movie player: full-screen movies and movies shown on level textures.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x80022c1c, GameFMV_PlayMovie, s32(s32));
PSX_FN(0x80022b4c, GameFMV_FindFiles, void());
PSX_FN(0x800233d0, GameFMV_StopFMV, void());
PSX_FN(0x8002357c, GameFMV_Update, void(s32));
