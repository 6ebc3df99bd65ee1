// The selection screens between the main menu and the launch of a level: the skater, board and
// level selects, one- and two-player. Each returns its choice (or -1 for back) to the shell loop
// and stores what it chose in the career block's selection bytes so that the next visit and a
// saved career offer it again. The skater selects turn the skater under the cursor as a live
// model in a clipped window; they load the roster's front-end models in the background, nearest
// the cursors first, into one rectangle of video memory kept for the previews (the preview
// area), whose packer lists they swap with the front end's so that a model's textures land only
// there.
#pragma once

#include "game/engine/object/object.h"
#include "game/frontend/select/roster.h"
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

// The two-player board select: the same three columns, banner and rows per half of the
// screen, each player on their own pad; the screen ends when both have accepted.
PSX_VAR(s32[3], GBoard2PColumnCount, 0x800d2c1c);
PSX_VAR(char[2][3][WHEEL_COLUMN_ITEMS][16], GBoard2PFileNames, 0x800d2c2c);
PSX_VAR(u32[2][3][WHEEL_COLUMN_ITEMS], GBoard2PPictures, 0x800d31cc);  // SlicedImage*, 0 not loaded
PSX_VAR(s32[2][3], GBoard2PColumnStep, 0x800d333c);  // -1 not started
PSX_VAR(s32[2][3], GBoard2PColumnBase, 0x800d335c);  // the stored choices
PSX_VAR(s32[2][3], GBoard2PColumnDone, 0x800d337c);
PSX_VAR(s32[2], GBoard2PLoadColumn, 0x800d22b8);
PSX_VAR(s32, GBoard2PLoadPlayer, 0x800d22ac);
PSX_VAR(s32, GBoard2PLoadItem, 0x800d22a8);      // of the one file being loaded
PSX_VAR(u32[2], GBoard2PLoadBuffer, 0x800d22c0);
PSX_VAR(s32, GBoard2PAllLoaded, 0x800d22cc);
PSX_VAR(u8, GBoard2PPressDelay, 0x800d22c8);     // shared by both players
PSX_VAR(u32, GBoard2PLockPicture, 0x800d22b0);
PSX_VAR(s32[2], GBoard2PSkater, 0x800d22d0);
// The executable's layout of the two halves (player 1, player 2).
PSX_VAR(s32[2], GBoard2PDeckX, 0x800d1bcc);
PSX_VAR(s32[2], GBoard2PTrucksX, 0x800d1bdc);
PSX_VAR(s32[2], GBoard2PWheelsX, 0x800d1bec);
PSX_VAR(s32[2], GBoard2PBannerEraseX, 0x800d1bac);
PSX_VAR(s32[2], GBoard2PBannerEraseW, 0x800d1bb4);
PSX_VAR(s32[2], GBoard2PBannerX, 0x800d1bbc);   // the banner text's resting x
PSX_VAR(s32[2], GBoard2PRowsX, 0x800d1bc4);
PSX_VAR(s32[2], GBoard2PAcceptedX, 0x800d1be4);  // centre of "board" / "chosen"

s32 Shell_BoardSelect2P(s32 skater);
void Shell_LoadBoardParts2P();
void Shell_LoadBoardPartStep2P();
void Shell_FreeBoardParts2P();

// What the running board select shows, for tests and traces.
struct BoardSelectView {
  s32 focus;
  s32 deck, trucks;  // the choices
  s32 visible[3];    // each column's shown item
  s32 banner_state, banner_x;
  char banner_text[48];
  bool rows_drawn;
  s32 accepted;      // two players: 0 choosing, 1..4 accepted (4 shows "board chosen"), 5 taking back
  bool chosen_shown;
};
bool board_select_view(BoardSelectView* out);
// The two-player screen's view of a player (0 or 1).
bool board_select_2p_view(s32 player, BoardSelectView* out);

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

// ---- the skater selects ------------------------------------------------------------------------

struct CRindo;
struct TSPack;

// ---- the one-player skater select -----------------------------------------------------------

PSX_VAR(s32, GSkaterCursor, 0x800d1c40);
PSX_VAR(s32, GHiddenSlotNow, 0x800d1c60);     // the hidden slot is offered on this visit
PSX_VAR(s32, GHiddenSlotBefore, 0x800d1c64);  // ... on the previous visit
PSX_VAR(s32, GPreviewShown, 0x800d2344);
PSX_VAR(s32[ROSTER_ROWS], GPreviewRegions, 0x800d37b4);  // region of each slot's spooled model
PSX_VAR(s32[ROSTER_ROWS], GPreviewLoaded, 0x800d37e4);
PSX_VAR(s32, GPreviewSpoolStep, 0x800d2338);  // offset from the base slot; -1 not started
PSX_VAR(s32, GPreviewSpoolBase, 0x800d233c);
PSX_VAR(s32, GPreviewSpoolSlot, 0x800d2324);
PSX_VAR(s32, GPreviewAllSpooled, 0x800d2340);
PSX_VAR(s32, GPreviewLeftX, 0x800d2334);      // 20.12
PSX_VAR(s32, GPreviewCentreX, 0x800d232c);
PSX_VAR(s32, GPreviewRightX, 0x800d2330);
PSX_VAR(s32, GPreviewY, 0x800d2328);
PSX_VAR(s32, GPreviewSlideStep, 0x800d1c58);  // pixels per frame (placeholder); x 4096 for the model
// The executable's layout words the static initialiser derives the preview positions from.
PSX_VAR(s32, GSelectUnit, 0x800d1c48);
PSX_VAR(s32, GSelectVUnit, 0x800d1c4c);
PSX_VAR(s32, GSelectMargin, 0x800d1c50);
PSX_VAR(s32, GSelectHeight, 0x800d1c54);

inline constexpr s32 PREVIEW_Z_1P = 0xE6000;

s32 Shell_SkaterSelect();
void Shell_SkaterSelectLayoutInit();
void Shell_SkaterSelectReset();
void Shell_SpoolPreviewSkater();
CRindo* Shell_CreatePreviewSkater();
void Shell_UnloadPreviewSkaters();
// The slot count and the cursor at the start of a visit: the stored skater (0 when outside the
// slots offered), moved to the hidden slot when it has just opened, off it when it has closed.
s32 skater_select_start_cursor();

// ---- the preview area -----------------------------------------------------------------------

PSX_VAR(s32, GPreviewAreaX, 0x800d1c94);
PSX_VAR(s32, GPreviewAreaY, 0x800d1c98);
PSX_VAR(u32, GPreviewAreaPristine, 0x800d1c80);  // TSPack*: the area as one free record
PSX_VAR(u32, GPreviewFreeList, 0x800d1c84);
PSX_VAR(u32, GPreviewUsedList, 0x800d1c88);
PSX_VAR(u32, GFrontFreeList, 0x800d1c8c);
PSX_VAR(u32, GFrontUsedList, 0x800d1c90);
PSX_VAR(s32, GArenaInUse, 0x800d1c5c);  // ARENA_FRONT_END or ARENA_PREVIEW
inline constexpr s32 ARENA_FRONT_END = -1, ARENA_PREVIEW = 0;
// The front-end previews' lighting record.
PSX_VAR(SLighting, GPreviewLighting, 0x800be444);

// False when the packer had no room for the area: the screen then shows no model.
bool Shell_AllocPreviewArena(s32 players);
void Shell_SwitchVRAMArena(s32 set);
void Shell_ResetPreviewArena();
void Shell_FreePreviewArena();
bool preview_arena_present();
void Shell_AddFullDrawArea2();

// ---- the preview models (shared by both screens) ----------------------------------------------

// One screen's spooler state, as PS1 words.
struct PreviewSpool {
  s32* step;
  s32* base;
  s32* slot;
  s32* all_spooled;
  s32* regions;
  s32* loaded;
};
PreviewSpool preview_spool_1p();
PreviewSpool preview_spool_2p();
void preview_spool_reset(const PreviewSpool& s, s32 base);
// One step of the spooler: the base slot, then alternately one before and one after it. A slot
// without a front-end model is not asked for and counts as loaded.
void preview_spool_step(const PreviewSpool& s);
// At exit: the outstanding request finished, every loaded model installed once and cleared.
void preview_spool_unload(const PreviewSpool& s);
// Installs a spooled model into the current packer set (the head enlarged under the big-head
// cheat); nothing for a slot without a model.
void preview_install(s32 slot, s32 region);
// Uninstalls it again so that it can be installed anew.
void preview_uninstall(s32 slot, s32 region);
// A turning front-end skater of the slot's front-end model at (x, y, z), lit by a record of its
// own (the selects' previews and the credits' skater).
CRindo* preview_create_skater(s32 slot, s32 x, s32 y, s32 z, SLighting* lighting);
void preview_destroy_skater(CRindo*& skater);
// The rotation from the angles, with the second column negated (the model's up is -y).
void preview_set_rotation(CRindo* skater, s16 x_angle, s16 y_angle, s16 z_angle);

// ---- the two-player skater select -------------------------------------------------------------

PSX_VAR(s32[2], GSkaterCursor2P, 0x800d2304);
PSX_VAR(s32[2], GPreviewShown2P, 0x800d231c);
PSX_VAR(s32[ROSTER_ROWS], GPreviewRegions2P, 0x800d3758);
PSX_VAR(s32[ROSTER_ROWS], GPreviewLoaded2P, 0x800d3788);
PSX_VAR(s32, GPreviewSpoolStep2P, 0x800d230c);
PSX_VAR(s32, GPreviewSpoolBase2P, 0x800d2310);
PSX_VAR(s32, GPreviewSpoolSlot2P, 0x800d22f4);
PSX_VAR(s32, GPreviewAllSpooled2P, 0x800d2314);
PSX_VAR(s32, GHiddenSlotNow2P, 0x800d1c20);
PSX_VAR(s32, GHiddenSlotBefore2P, 0x800d1c24);
PSX_VAR(s32, GPreviewCentreX2P1, 0x800d2300);  // player 1's, 20.12
PSX_VAR(s32, GPreviewCentreX2P2, 0x800d22fc);  // player 2's
PSX_VAR(s32, GPreviewY2P, 0x800d22f8);
PSX_VAR(s32, GSelect2PUnitX, 0x800d1c0c);      // the executable's layout words
PSX_VAR(s32, GSelect2PUnitY, 0x800d1c10);
PSX_VAR(s32, GSelect2PHeight, 0x800d1c18);
PSX_VAR(s32, GSelect2PSlideUnit, 0x800d1c1c);

inline constexpr s32 PREVIEW_Z_2P = 0x1BC000;

s32 Shell_SkaterSelect2P();
void Shell_SkaterSelect2PLayoutInit();
void Shell_SkaterSelect2PReset();
// The slot midway between two stored skaters around the ring of 11.
s32 skater_select_2p_spool_base(s32 a, s32 b);
// Both players' cursors at the start of a visit (the hidden slot's opening and closing, a stored
// slot outside the slots offered, the second player off the first one's slot).
void skater_select_2p_start_cursors(s32 cursors[2]);
void Shell_UnloadPreviewSkaters2P();
