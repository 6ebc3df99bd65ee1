// The memory-card screens, save images and the card layer.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

inline constexpr s32 FILE_TYPE_REPLAY = 1;  // EFileType

PSX_FN(0x80014d5c, Card_Init, void(s32));
PSX_FN(0x800149f4, Card_Load, s32(s32, u8*, u8*));
PSX_FN(0x80014c74, Card_LoadReplayFromCD, s32(u8*, u8*, const char*));
PSX_FN(0x80011628, Front_SetLoadAction, void(s32));
