// The game's libcd calls, answered by the virtual drive. Arguments are PS1 pointers used
// directly; reads complete at once and the drive always reports status 2.
#pragma once

#include "media/cd/cd_records.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// libcd command numbers the drive acts on.
enum CdCommand : u8 {
  CdlNop = 1,
  CdlSetloc = 2,
  CdlStop = 8,
  CdlPause = 9,
  CdlMute = 11,
  CdlDemute = 12,
  CdlSetmode = 14,
  CdlGetlocL = 16,
  CdlGetTN = 19,
  CdlSeekL = 21,
  CdlSeekP = 22,
  CdlReadS = 27,
};

CdPosition* CdIntToPos(int lba, CdPosition* position);
int CdPosToInt(CdPosition* position);
CdFileEntry* CdSearchFile(CdFileEntry* entry, const char* name);
int CdControl(u8 command, u8* parameter, u8* result);
int CdControlB(u8 command, u8* parameter, u8* result);
int CdControlF(u8 command, u8* parameter);
int CdInit();
int CdRead(int sectors, u32* destination, int mode);
int CdReadSync(int mode, u8* result);
int CdRead2(u32 mode);
int CdMix(u8* volumes);
u32 CdSetCallback(u32 callback);

// The calls of game code, through their PS1 addresses.
PSX_FN(0x800912bc, CdIntToPos, CdPosition*(int, CdPosition*));
PSX_FN(0x800913c0, CdPosToInt, int(CdPosition*));
PSX_FN(0x8009085c, CdSearchFile, CdFileEntry*(CdFileEntry*, const char*));
PSX_FN(0x8008f264, CdControl, int(u8, u8*, u8*));
PSX_FN(0x8008f4d4, CdControlB, int(u8, u8*, u8*));
PSX_FN(0x8008f3a0, CdControlF, int(u8, u8*));
PSX_FN(0x8008f0ec, CdRead2, int(u32));
PSX_FN(0x8008f620, CdMix, int(u8*));
