// The selection screens between the main menu and the launch of a level: the skater, board and
// level selects, one- and two-player. Each returns its choice (or -1 for back) to the shell loop
// and stores what it chose in the career block's selection bytes so that the next visit and a
// saved career offer it again.
#pragma once

#include "game/frontend/widgets/widgets.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// Unloads a screen's resource pack and drops it from the current file set, so that the set
// loads it again when the screen comes back without another set in between.
void select_unload_pack(const char* name);

// ---- the board selects ----------------------------------------------------------------------
// Deck, trucks and wheels columns whose pictures load in the background around the stored
// choices, the attribute rows, and the player's choices and attribute record on accept.

inline constexpr s32 WHEEL_COLUMN_ITEMS = 15;  // items a column holds at most (the wheels)

PSX_VAR(s32, GBoardSelectSkater, 0x800d22f0);
PSX_VAR(s32[3], GBoardColumnCount, 0x800d33c4);
PSX_VAR(s32[3], GBoardColumnBase, 0x800d33a4);   // the stored choices
PSX_VAR(s32[3], GBoardColumnStep, 0x800d3394);   // -1 not started
PSX_VAR(s32[3], GBoardColumnDone, 0x800d33b4);
PSX_VAR(char[3][WHEEL_COLUMN_ITEMS][16], GBoardFileNames, 0x800d33d4);
PSX_VAR(u32[3][WHEEL_COLUMN_ITEMS], GBoardPictures, 0x800d36a4);  // SlicedImage*, 0 not loaded
PSX_VAR(s32, GBoardLoadColumn, 0x800d22e0);
PSX_VAR(s32, GBoardLoadItem, 0x800d22d8);
PSX_VAR(u32, GBoardLoadBuffer, 0x800d22e4);
PSX_VAR(s32, GBoardAllLoaded, 0x800d22ec);
PSX_VAR(u8, GBoardPressDelay, 0x800d22e8);  // presses are read while it is 1 or less
PSX_VAR(u32, GBoardLockPicture, 0x800d22dc);

s32 Shell_BoardSelect(s32 skater);
void Shell_LoadBoardParts();
void Shell_LoadBoardPartStep();
void Shell_FreeBoardParts();

// What the running one-player board select shows, for tests and traces.
struct BoardSelectView {
  s32 focus;
  s32 deck, trucks;  // the choices
  s32 visible[3];    // each column's shown item
  s32 banner_state, banner_x;
  const char* banner_text;
  bool rows_drawn;
};
bool board_select_view(BoardSelectView* out);

// ---- the level select -----------------------------------------------------------------------
// The levels as a carousel of preview pictures that load and decode in the background (nearest
// to the cursor first) into two video-memory areas of their own, with the level's marker on the
// map, its name and place, and by game mode the skater's tapes and medal, the three best scores
// or what is still needed to unlock it; locked levels' pictures are grey.

inline constexpr s32 LEVEL_SELECT_MAX = 10;  // levels the screen offers at most

PSX_VAR(s32, GLevelSelectSkater, 0x800d2368);
PSX_VAR(s32, GLevelSelectResult, 0x800d1dc4);   // the chosen level, or -1
PSX_VAR(s32, GLevelSelectCount, 0x800d237c);    // records before the first empty name
PSX_VAR(s32, GLevelSelectTwoPlayer, 0x800d2370);
PSX_VAR(s32, GLevelSelectMedals, 0x800d236c);   // medals of the skater being evaluated
PSX_VAR(s32[LEVEL_SELECT_MAX], GLevelUnlockedNow, 0x800bf2a0);
PSX_VAR(s32[LEVEL_SELECT_MAX], GLevelUnlockedEver, 0x800bf2c8);  // since the program started
PSX_VAR(u32[LEVEL_SELECT_MAX], GLevelPreviewImage, 0x800bf2f0);  // SlicedImage*, 0 none
PSX_VAR(u32[LEVEL_SELECT_MAX], GLevelPreviewFile, 0x800d3810);   // loaded file block, 0 none
PSX_VAR(s32[LEVEL_SELECT_MAX], GLevelPreviewLoaded, 0x800d3840);
PSX_VAR(s32, GLevelPreviewBase, 0x800d2378);
PSX_VAR(s32, GLevelPreviewLoadStep, 0x800d2374);
PSX_VAR(s32, GLevelPreviewLoadLevel, 0x800d2360);
PSX_VAR(s32, GLevelPreviewAllLoaded, 0x800d2380);
PSX_VAR(s32, GLevelPreviewWaiting, 0x800d2390);  // loaded and not yet decoded
PSX_VAR(s32, GLevelPreviewDecodeStep, 0x800d2384);
PSX_VAR(s32, GLevelPreviewDecodeLevel, 0x800d2364);
PSX_VAR(s32, GLevelPreviewAllDecoded, 0x800d2388);
PSX_VAR(s32, GLevelSelectPressDelay, 0x800d238c);
PSX_VAR(s16[2], GLevelArenaX, 0x800d23b0);
PSX_VAR(s16[2], GLevelArenaY, 0x800d23b8);
PSX_VAR(u32[2], GLevelArenaFree, 0x800d2398);  // TSPack* lists of each preview area's packer set
PSX_VAR(u32[2], GLevelArenaUsed, 0x800d23a0);
PSX_VAR(u32, GLevelFrontFree, 0x800d23a8);     // the front end's packer set
PSX_VAR(u32, GLevelFrontUsed, 0x800d23ac);
PSX_VAR(s32, GLevelArenaInUse, 0x800d1dc8);    // -1 the front end, 0 or 1 a preview area

// The level select's picture slots, placed 448 pixels apart; the window shows x 135.
inline constexpr s32 LEVEL_SLOT_STEP = 448, LEVEL_SLOT_SHOWN_X = 135, LEVEL_SLOT_RIGHT_X = 583;
inline constexpr s32 LEVEL_SLOT_LEFT_LIMIT = -313, LEVEL_SLOT_WRAP = 896, LEVEL_SCROLL_STEP = 32;

// What the running level select shows, for tests and traces (false when it is not running).
struct LevelSelectView {
  s32 cursor;
  bool scrolling;  // a move is under way (the cursor is already the new level's)
  s32 slot_x[2], slot_level[2];
  u32 slot_image[2];  // SlicedImage*, 0 none
  const char* name;
  const char* place;
  s32 name_x, place_x;
};
bool level_select_view(LevelSelectView* out);

s32 Shell_LevelSelect(s32 skater);
void Shell_LevelSelectScreen();
void Shell_AllocLevelPreviewArenas();
void Shell_SwitchLevelArena(s32 set);
void Shell_FreeLevelPreviewArenas();
void Shell_LevelPreviewReset(s32 cursor);
void Shell_LoadLevelPreviewStep();
void Shell_DecodeLevelPreviewStep();
void Shell_GreyPalette(s32 x, s32 y);
// One 15-bit colour made grey as a locked level's picture shows it (bit 15 set).
u16 shell_grey_colour(u16 colour);
// The level records before the first empty name (at most LEVEL_SELECT_MAX).
s32 level_select_count();
// Decides which levels are open for the visiting skater (career mode) or for any roster skater
// (the other modes, adding to the lasting unlocks); two-player modes open the first five.
void level_select_unlock(s32 skater);
// The two lines a locked level shows: in career mode what the skater still lacks ("2 tapes"),
// else an invitation to the career; line 1 goes into `line1`, line 2 is returned.
const char* level_select_lock_text(s32 skater, s32 level, char* line1, u32 size);
// The competition medals a roster slot holds (one per competition level with any medal).
s32 level_select_medals(s32 skater);
// The next step of the loaders' order around their base: 0, n-1, 1, n-2, ...; -1 when the
// step was the last one.
s32 select_next_step(s32 step, s32 count);
