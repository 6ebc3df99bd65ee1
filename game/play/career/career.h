// Career progress and preferences, and the HORSE game state. The career block (CareerData) is one
// record in PS1 memory that a career save keeps whole: each roster slot's tapes and medals, the
// levels' high-score tables, the players' selections and a copy of the preferences (its record is
// the engine's: game/engine/game/career_data.h). Here are the routines that start a career, record
// tapes and medals, copy the preferences between their live words and the block, and the small
// routines the HUD and the in-game front end share: the HORSE state and its letters, the statistics
// lines' start and the competition test.
#pragma once

#include "game/engine/game/career_data.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// The default initials a new career's high scores take: pointers to 3-letter texts, ended by
// a null pointer (24 texts in the game's data; the table ends where the preferences begin).
inline constexpr s32 INITIALS_TABLE_WORDS = 25;
PSX_VAR(u32[INITIALS_TABLE_WORDS], GInitialsTable, 0x800a40b4);
// A career was loaded (from a card, or the menu's load) and has been saved since; a new career
// clears both, the memory-card screens set them.
PSX_VAR(s32, GCareerLoaded, 0x800d10f4);
PSX_VAR(s32, GCareerSaved, 0x800d10f8);

// ---- preferences: the live words --------------------------------------------------------------------

PSX_VAR(s32, GPrefSfxLevel, 0x800a4118);
PSX_VAR(s32, GPrefMusicLevel, 0x800a411c);
PSX_VAR(s32[2], GPrefAutoKick, 0x800a4228);
PSX_VAR(s32[2], GPrefVibration, 0x800a4230);
PSX_VAR(s32[4], GPrefButtons1, 0x800a4238);
PSX_VAR(s32[4], GPrefButtons2, 0x800a4248);
PSX_VAR(char[4], GPrefInitials, 0x800a4258);
PSX_VAR(s32, GPrefTrickTips, 0x800a429c);
PSX_VAR(s32, GPrefScoreDisplay, 0x800a42a0);
PSX_VAR(s32, GPrefHorseLength, 0x800a42a4);
PSX_VAR(char[HORSE_WORD_MAX + 1], GPrefHorseWord, 0x800a42a8);

// ---- the HORSE game -------------------------------------------------------------------------------
// Four of its words are declared with the engine's run state (game/engine/game/game.h):
// GHorsePlayer is HorseTurn (0x800d179c), GHorseTurnStarted is HorseStartMenu (0x800d17a8),
// GHorseWordChosen is HorseGameStarted (0x800d16cc) and GHorseOnePad is HorseTurnLock
// (0x800d17c0).
PSX_VAR(s32, GHorsePhase, 0x800d17a0);   // 0 set a score, 1 match the target
PSX_VAR(s32, GHorseTarget, 0x800d17a4);
// GHorseStartIndex, the HORSE turn's restart point, is the restarts' (game/engine/trigger/trigger.h).
PSX_VAR(s32[2], GHorseLetters, 0x800d17b0);
PSX_VAR(s32, GHorseEditCursor, 0x800d17b8);
PSX_VAR(s32, GHorseSoundDone, 0x800d14f4);
// The sliding statistics lines' left and right x positions.
inline constexpr s32 STAT_LINES = 8;
PSX_VAR(s32[STAT_LINES], GStatLeftX, 0x800a5cec);
PSX_VAR(s32[STAT_LINES], GStatRightX, 0x800a5d0c);

// ---- functions ---------------------------------------------------------------------------------------

void Career_Init();
s32 Career_Got(s32 bit);
void Career_GiveTape(s32 level, s32 bit);
void Career_GiveMedal(s32 level, s32 type);
s32 Career_LevelTapes();
// Player 1's career record: the roster slot of player 1's skater (its roster row before the
// skater exists); slot 0 for a slot outside the roster.
SCareerRecord& career_player1_record();

void Options_Init();
void Options_SetPreferences();
void Options_GetPreferences();
void Options_RemapControllers();

void Horse_Reset();
void Horse_DisplayWords(const s32* letters);
// A player's shown HORSE word: the career block's word with its first `letters` letters, a dash
// for each letter still to come (at most ten characters and the zero).
void Horse_ShownWord(s32 letters, char* out);
void InitStatsSwisch();
s32 InCompetition();

PSX_FN(0x80010000, Career_Init, void());
PSX_FN(0x800105f4, Options_Init, void());
PSX_FN(0x800106e0, Career_Got, s32(s32));
PSX_FN(0x800162bc, Horse_Reset, void());
