// The memory-card screens, save images and the card layer. A save image is the PS1 card file
// header (SCardHead), the 128-byte replay header and the data; the card layer builds images in
// memory, checksums them and hands the header and data of each player to the host's save files
// (runtime/saves), which key every save by its 10-character name. The same layer reads the
// disc's demo replays, finds the newest career at start-up and answers the screens' card-status
// question with a ready card. The screens (one state machine driven by the in-game menus or the
// shell's load screens) save a career or a replay during a level and load one in the shell.
//
// save_images.cpp: the card header, the Shift-JIS names, the checksums; card_layer.cpp: writing,
// loading and listing saves, the newest career, the disc's replays, the card start;
// memcard_update.cpp: the screens' state machine; memcard_display.cpp: their drawing.
#pragma once

#include "game/play/career/career.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// EFileType.
inline constexpr s32 FILE_TYPE_CAREER = 0;
inline constexpr s32 FILE_TYPE_REPLAY = 1;
inline constexpr s32 FILE_TYPE_REPLAY_HEADER = 2;
// ESaveAction.
inline constexpr s32 SAVE_ACTION_REPLAY = 0, SAVE_ACTION_CAREER = 1;
// GLoadAction.
inline constexpr s32 LOAD_ACTION_NONE = 0, LOAD_ACTION_REPLAY = 1, LOAD_ACTION_CAREER = 2;

// Sizes of a save image: the card header, the replay header, the data.
inline constexpr u32 CARD_HEAD_BYTES = 512;
inline constexpr u32 VIDEO_HEAD_BYTES = 128;
inline constexpr u32 IMAGE_DATA_AT = CARD_HEAD_BYTES + VIDEO_HEAD_BYTES;  // 640
inline constexpr u32 REPLAY_IMAGE_BYTES = 24576;
inline constexpr u32 REPLAY_DATA_BYTES = REPLAY_IMAGE_BYTES - IMAGE_DATA_AT;  // 23936
inline constexpr u32 CAREER_IMAGE_BYTES = 3200;
inline constexpr u32 CAREER_DATA_BYTES = CAREER_IMAGE_BYTES - IMAGE_DATA_AT;  // 2560
inline constexpr u32 CHECKSUM_AT = CARD_HEAD_BYTES + 54;                     // u16 of the replay header
// Where the save's name starts in the card header's title.
inline constexpr u32 CAREER_NAME_AT = 32, REPLAY_NAME_AT = 30;
inline constexpr s32 CARD_NAME_CHARS = 10;

// The PS1 memory-card file header.
struct SCardHead {
  char magic[2];       // "SC"
  u8 icon_flag;        // 0x11
  u8 blocks;
  u8 title[64];        // Shift-JIS, zero-filled: the prefix and the save's name
  u8 pad68[28];
  u8 palette[32];      // 16 colours of 16 bits
  u8 icons[3][128];    // three frames of 16 x 16 pixels, 4 bits each
};
ZEPT_OFFSET(SCardHead, title, 4);
ZEPT_OFFSET(SCardHead, palette, 96);
ZEPT_OFFSET(SCardHead, icons, 128);
ZEPT_SIZE(SCardHead, 512);

// The image's data: the titles' prefixes (by the save action), the icons and their palettes.
PSX_VAR(u8[32], GCareerTitlePrefix, 0x8009e130);  // "ＺＥＰＴ　ＣＡＲＥＥＲ　ー　", 28 bytes and zeros
PSX_VAR(u8[28], GReplayTitlePrefix, 0x8009e150);  // "ＺＥＰＴ　ＶＩＤＥＯ　ー　", 26 bytes and zeros
PSX_VAR(u8[32], GReplayIconPalette, 0x8009e16c);
PSX_VAR(u8[128], GReplayIcon, 0x8009e18c);
PSX_VAR(u8[32], GCareerIconPalette, 0x8009e20c);
PSX_VAR(u8[128], GCareerIcon, 0x8009e22c);

PSX_FN(0x80014d5c, Card_Init, void(s32));
PSX_FN(0x800149f4, Card_Load, s32(s32, u8*, u8*));
PSX_FN(0x80014c74, Card_LoadReplayFromCD, s32(u8*, u8*, const char*));
PSX_FN(0x80011628, Front_SetLoadAction, void(s32));

// The memory-card screens.
PSX_VAR(s32, GMemCardState, 0x800d111c);  // EMemCardState
PSX_VAR(s32, GMemCardReturn, 0x800d21e0);
PSX_VAR(s32, GMemCardWidth, 0x800d1128);  // 512 in game, 640 in the shell
PSX_VAR(s32, GMemCardWord1124, 0x800d1124);  // cleared at the start, read by nothing
PSX_VAR(s32, GMemCardTimer, 0x800d21c8);
PSX_VAR(s32, GSaveBlocks, 0x800d21d8);
PSX_VAR(s32, GNameCursor, 0x800d10fc);
inline constexpr s32 LOAD_LIST_MAX = 15, LOAD_NAME_BYTES = 11, LOAD_LINES = 5;
PSX_VAR(char[LOAD_LIST_MAX * LOAD_NAME_BYTES], GLoadNames, 0x800a4314);
PSX_VAR(u32[LOAD_LIST_MAX], GLoadNamePtrs, 0x800a43bc);
PSX_VAR(s32[LOAD_LIST_MAX], GLoadSlots, 0x800a43f8);
PSX_VAR(s32, GLoadCount, 0x800d1108);
PSX_VAR(s32, GLoadScroll, 0x800d110c);
PSX_VAR(s32, GLoadScrolled, 0x800d1110);
PSX_VAR(u32, GLoadMenu, 0x800d1104);  // VerticalMenu*
// A text drawn as a dirty rectangle over the shell's static background.
struct SDirtyText {
  u32 sprite;   // Sprite* holding the background under the text
  u32 text;     // the text (the record's key)
  s16 x, y;
  u32 pad12;
  u32 state;    // 2: background held
};
ZEPT_OFFSET(SDirtyText, x, 8);
ZEPT_OFFSET(SDirtyText, state, 16);
ZEPT_SIZE(SDirtyText, 20);
inline constexpr s32 DIRTY_TEXTS = 10;  // records up to GDirtyTextCount (0x800d1118 follows them)
PSX_VAR(SDirtyText[DIRTY_TEXTS], GDirtyTexts, 0x800a4434);
PSX_VAR(s32, GDirtyTextCount, 0x800d1118);
PSX_VAR(s32, GHiResShown, 0x800d1120);
PSX_VAR(s32, GReplayNameNumber, 0x800d113c);
PSX_VAR(s32, GCareerNameNumber, 0x800d1140);
PSX_VAR(char[64], GScrollHint, 0x800d2474);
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
PSX_VAR(char[28], GCardFileName, 0x800a5848);    // "bu00:BAKVXM-04417ZEPTGxx"
PSX_VAR(char[28], GReplayFileName, 0x800a5864);  // "bu00:BAKVXM-04417ZEPTVxx"
inline constexpr s32 CARD_FILE_LETTERS_AT = 22;
PSX_VAR(s32, GCardStatus, 0x800d1380);  // 1 ready, 0 not yet known
PSX_VAR(u32[8], GCardEvents, 0x800d139c);  // four card software events, four card hardware events

// ---- save images (save_images.cpp) -----------------------------------------------------------

void Card_SetHeader(SCardHead* head, s32 blocks, const u8* palette, const u8* icon);
void Front_SetSJISName(char* dst);
void Front_ExtractASCIINameFromSJIS(const char* src, char* dst);
void SetSJISChecksum(const char* title, char* out);
u16 CalcChecksum(const void* data, u32 length);

// ---- the card layer (card_layer.cpp) ---------------------------------------------------------

s32 Card_Write(s32 type, s32 blocks);  // 0 written, 1 failed
s32 Card_Load(s32 type, u8* image1, u8* image2);  // 0 loaded, 1 error
bool Card_FileExists(s32 type);
void Card_SetSelectedFile(const char* name);
s32 Card_ReadFileHeader(const char* name, SCardHead* head);
void Card_GetNextSaveNumber();
s32 Card_LoadNewestCareer();
s32 Card_GetReplayInfoFromCD(const char* name);
s32 Card_LoadReplayFromCD(u8* image1, u8* image2, const char* name);
s32 Card_CheckStatus(s32, s32);
s32 SyncToGoodState();
void Card_Init(s32 mode);
// The host's listing of a kind's saves into GSaveList and GSaveListKinds.
s32 card_list_saves(s32 kind);
// After a save's career data are copied over the career block: every selection, level, length
// and skater byte that would index a table outside its range takes a new career's value.
void card_check_loaded_career();

// ---- the memory-card screens (memcard_update.cpp, memcard_display.cpp) ----------------------

void Front_InitMemCardMenus(s32 width, s32 state, s32 return_code);
void Front_SetSaveAction(s32 action);
void Front_SetLoadAction(s32 action);
s32 Front_MemCardUpdate();
s32 SaveReturnState();
void Front_ResetNameEntry();
bool Front_NameIsBlank();
void Front_DefaultSaveName();
void Front_ClearGVideoRestartData();
void Front_DeleteMemCardMenus();
void Front_DeleteMemCardItems();
void Front_DirtyRectText(s32 x, s32 y, const char* text);
void Front_RestoreBackground();
void RGBRed();
void RGBGrey();
void Front_MemCardDisplay();
void Front_MemCardHiResDisplay();
