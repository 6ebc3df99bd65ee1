// The game's file module, replaced: a file comes from a loaded front-end resource pack, or else
// from the Data folder through its index, whole and at once. The module's words in PS1 memory
// say that every load has already finished, so the game's own polling keeps working.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, FileIO_LoadState, 0x800d1afc);     // non-zero while a load runs: always 0 after a call
PSX_VAR(u32, FileIO_BytesLoaded, 0x800d1af8);
PSX_VAR(u32, FileIO_Busy, 0x800d1b04);          // 1 between an open and its load
PSX_VAR(u32, GPREManager, 0x800d1b10);          // the front end's pack manager, 0 when none
PSX_VAR(u32, FileIO_PackHit, 0x800d1b14);
PSX_VAR(u32, FileIO_PackData, 0x800d1b18);
PSX_VAR(u32, FileIO_PackSize, 0x800d1b1c);
PSX_VAR(u32, FileIO_FileName, 0x800d1b30);      // the name of the last file opened from Data
PSX_VAR(u32, FileIO_Sectors, 0x800d2264);
PSX_VAR(u32, FileIO_RoundedSize, 0x800d224c);
PSX_VAR(u32, FileIO_ReadPosition, 0x800d2268);
PSX_VAR(u32, FileIO_Destination, 0x800d2260);
PSX_VAR(u32, FileIO_ContinueResult, 0x800d1b34);
PSX_VAR(u32, FileIO_Word2258, 0x800d2258);
PSX_VAR(u32, FileIO_Word1b0c, 0x800d1b0c);

void FileIO_Init();
int FileIO_Open(const char* name);
int FileIO_Load(void* destination);
int FileIO_Continue();
void FileIO_Sync();
// The bytes the file the last FileIO_Open found holds (FileIO_Open gives whole sectors), kept
// until the next open. A stand-in for FileIO_Open (a test's) tells it with the setter.
u32 fileio_opened_size();
void fileio_set_opened_size(u32 bytes);
PSX_FN(0x8004c74c, FileIO_Init, void());
PSX_FN(0x8004c8a4, FileIO_Open, int(const char*));
PSX_FN(0x8004cb10, FileIO_Load, int(void*));
PSX_FN(0x8004cc18, FileIO_Continue, int());
PSX_FN(0x8004cdd0, FileIO_Sync, void());

inline constexpr u32 SOUNDLESS_VAB_SIZE = 19008;
// A bank of 32 programs whose every tone plays one silent sample.
void soundless_vab(u8* out /* SOUNDLESS_VAB_SIZE bytes */);

// The game's side of the module, kept: stores a load parameter that nothing reads.
PSX_FN(0x8004c740, FileIO_SetParam, void(s32));
