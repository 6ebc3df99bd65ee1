// The memory-card screens, save images and the card layer.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

inline constexpr s32 FILE_TYPE_REPLAY = 1;  // EFileType

PSX_FN(0x80014d5c, Card_Init, void(s32));
PSX_FN(0x800149f4, Card_Load, s32(s32, u8*, u8*));
PSX_FN(0x80014c74, Card_LoadReplayFromCD, s32(u8*, u8*, const char*));
PSX_FN(0x80011628, Front_SetLoadAction, void(s32));

// The memory-card screens.
PSX_VAR(s32, GMemCardState, 0x800d111c);  // EMemCardState
PSX_VAR(s32, GMemCardReturn, 0x800d21e0);
PSX_VAR(s32, GMemCardWidth, 0x800d1128);  // 512 in game, 640 in the shell
PSX_VAR(s32, GMemCardTimer, 0x800d21c8);
PSX_VAR(s32, GSaveBlocks, 0x800d21d8);
PSX_VAR(s32, GNameCursor, 0x800d10fc);
PSX_VAR(char[15 * 11], GLoadNames, 0x800a4314);
PSX_VAR(u32[15], GLoadNamePtrs, 0x800a43bc);
PSX_VAR(s32[15], GLoadSlots, 0x800a43f8);
PSX_VAR(s32, GLoadCount, 0x800d1108);
PSX_VAR(s32, GLoadScroll, 0x800d110c);
PSX_VAR(s32, GLoadScrolled, 0x800d1110);
PSX_VAR(u32, GLoadMenu, 0x800d1104);
PSX_LABEL(0x800a4434, "GDirtyTexts");  // records of 20 bytes
PSX_VAR(s32, GDirtyTextCount, 0x800d1118);
PSX_VAR(s32, GHiResShown, 0x800d1120);
PSX_VAR(s32, GReplayNameNumber, 0x800d113c);
PSX_VAR(s32, GCareerNameNumber, 0x800d1140);
// Save images and the card layer.
PSX_VAR(char[11], GNameEntry, 0x800a42d0);
PSX_VAR(char[11], GCareerDefaultName, 0x800a42dc);
PSX_VAR(char[11], GReplayDefaultName, 0x800a42e8);
PSX_VAR(char[11], GLoadedCareerName, 0x800a4308);
PSX_VAR(s32, GSaveAction, 0x800d1148);  // ESaveAction: 1 career, 0 replay
PSX_VAR(s32, GLoadAction, 0x800d1144);  // 0 none, 1 replay, 2 career
PSX_VAR(char[15 * 40], GSaveList, 0x800a58bc);
PSX_VAR(s32[15], GSaveListKinds, 0x800a5880);
PSX_VAR(s32, GNextSaveNumber, 0x800d1398);
PSX_VAR(s32, GCareerLoaded, 0x800d10f4);
PSX_VAR(char[28], GCardFileName, 0x800a5848);
PSX_VAR(char[28], GReplayFileName, 0x800a5864);
PSX_VAR(s32, GCardStatus, 0x800d1380);  // 1 ready, 0 not yet known
