// The front end's resources: the fixed file sets that a screen loads in the background while
// the previous one runs (ShellResources), the resource packs (.pre) held in memory and asked
// first for every file the game opens (PREManager), and the 8-bit BMP loaders that put the
// front end's paletted pictures into video memory, the frame buffer or the host's picture call.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// ---- file sets ------------------------------------------------------------------------------

inline constexpr u32 FILE_SETS = 15;
inline constexpr u32 FILE_SET_NAMES = 32;

struct SFileSet {
  u32 names[FILE_SET_NAMES];  // const char*
  u32 count;                  // +128
};
ZEPT_OFFSET(SFileSet, count, 128);
ZEPT_SIZE(SFileSet, 132);

// Kinds of a set's files.
inline constexpr s32 SHELL_FILE_PLAIN = 0, SHELL_FILE_REGION = 1, SHELL_FILE_PACK = 2;

struct SShellFile {
  u8* data;      // heap block of a plain file, else null
  char name[16]; // +4
  s32 region;    // +20 handle of a region file, -1 otherwise
  s32 kind;      // +24
  s32 size;      // +28 of a plain file
  s32 started;   // +32 loading begun: the file belongs to the set
};
ZEPT_OFFSET(SShellFile, name, 4);
ZEPT_OFFSET(SShellFile, region, 20);
ZEPT_OFFSET(SShellFile, started, 32);
ZEPT_SIZE(SShellFile, 36);

struct ShellResources {
  u32 vtable;
  s32 loading;  // +4 kind of the load in progress
  s32 count;    // +8 files in the set
  s32 next;     // +12 index of the next file to load
  SShellFile files[FILE_SET_NAMES];  // +16; unused records are named "URB"
};
ZEPT_OFFSET(ShellResources, count, 8);
ZEPT_OFFSET(ShellResources, files, 16);
ZEPT_SIZE(ShellResources, 1168);

PSX_VAR(SFileSet[FILE_SETS], GShellFileSets, 0x800be478);
PSX_VAR(ShellResources, GShellResources, 0x800bec34);
PSX_VAR(s32, GShellFileSet, 0x800d1cac);
PSX_VAR(s32, GShellFileSetState, 0x800d1ca8);  // 0 none, 1 loading, 2 complete
PSX_VAR(PsxVtableEntry[2], ShellResources_vtable, 0x800a2130);

void Shell_StartFileSet(s32 set);
void Shell_ContinueLoading();
void Shell_SetupScreen(s32 set);
void Shell_FreeFileSet();
void Shell_ResetFileSetState();
void* Shell_TakeFile(const char* name);
void Shell_CompactFiles();

ShellResources* ShellResources_ShellResources(ShellResources* self);
void ShellResources_Destructor(ShellResources* self, s32 flags);
// The shell file's static initialiser: constructs GShellResources.
void ShellResources_StaticInit();
void ShellResources_StartSet(ShellResources* self, const u32* names, s32 count);
void ShellResources_LoadFile(ShellResources* self);
void ShellResources_Continue(ShellResources* self);
void ShellResources_Finish(ShellResources* self);
s32 ShellResources_AllLoaded(ShellResources* self);
void ShellResources_FreeAll(ShellResources* self);
void ShellResources_FreeFile(ShellResources* self, s32 i);
void* ShellResources_Take(ShellResources* self, const char* name);
void ShellResources_Compact(ShellResources* self);

// ---- resource packs -------------------------------------------------------------------------

inline constexpr u32 PRE_SLOTS = 16;

struct PREManager {
  u32 vtable;
  u8* packs[PRE_SLOTS];       // +4 null = free slot
  char names[PRE_SLOTS][16];  // +68 the packs' file names
};
ZEPT_OFFSET(PREManager, names, 68);
ZEPT_SIZE(PREManager, 324);

PSX_VAR(PsxVtableEntry[2], PREManager_vtable, 0x800a2120);

PREManager* PREManager_PREManager(PREManager* self);
void PREManager_Destructor(PREManager* self, s32 flags);
// 1 when the pack was loaded into a slot.
s32 PREManager_spoolPRE(PREManager* self, const char* name);
s32 PREManager_spoolPRENow(PREManager* self, const char* name);
void PREManager_unloadPRE(PREManager* self, const char* name);
// The data of a file in the loaded packs (the highest slot that holds it) and its size; null,
// the size untouched, when no pack holds it.
void* PREManager_getFile(PREManager* self, const char* name, s32* size);
// The entry of that name in one pack of `pack_size` bytes; an entry that runs past the pack
// ends the walk.
void* PREManager_parsePRE(const u8* pack, u32 pack_size, const char* name, s32* size);
void PREMgr_Create();
void PREMgr_Delete();
PSX_FN(0x800663d8, PREManager_getFile, void*(PREManager*, const char*, s32*));

// ---- 8-bit BMP pictures -----------------------------------------------------------------------

// Each loader frees the BMP block it is given (a heap block; Load8BitBMP the one it loads).
// Load8BitBMP and Load8BitBMP2 give the pixels (rows padded to 4 with the transparent index, top
// row first) and the CLUT of a palette row they take; 0, nothing kept, for a picture they refuse.
s32 Load8BitBMP(const char* file, u8** pixels, s32* width, s32* height, u16* clut);
s32 Load8BitBMP2(void* bmp, u8** pixels, s32* width, s32* height, u16* clut);
// The full-screen background of a 640x480 screen, each row shown twice.
void LoadBMPToScreen(void* bmp);
// A picture at the frame buffer's origin, or at its layout size through the host.
void LoadBMPToDisplay(void* bmp);
