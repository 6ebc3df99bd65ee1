// Competitions and the crowd sound of crowd levels. A competition is three heats against nine
// computer competitors: five judges score each of the player's runs (the best and the worst
// dropped, the rest averaged), the standings count each competitor's best two heats, and the
// player's final place gives a medal that goes into the career. Here are the scoring, the
// texts of the judges, standings, result and closing screens (the in-game menus show them:
// game/frontend/ingame/ingame.h), the marquee over the camera's intro, and the crowd of the
// arenas.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

void Crowd_Nop();
void Crowd_Start();
void Crowd_Stop();
void Crowd_Update();
// A landed trick's score makes the crowd cheer; a bail's lost score makes it groan (small ones
// queue scattered noises).
void Crowd_TrickLanded(s32 score);
void Crowd_Bail(s32 value);
void Crowd_RandomNoise(s32 volume);
// The bail of a trick without a combo: the crowd does nothing.
void Crowd_Cheer(s32 speed);
// 0 when the value is the target; else the value moves a step towards it (or onto it when
// nearer than a step) and 1.
s32 Crowd_MoveTowards(s32& value, s32 target, s32 step);

PSX_FN(0x800109b0, Crowd_Nop, void());
PSX_FN(0x800109b8, Crowd_Start, void());
PSX_FN(0x80010bb8, Crowd_Update, void());
PSX_FN(0x80010ac0, Crowd_Stop, void());

// ---- competitions ------------------------------------------------------------------------------

inline constexpr s32 COMPETITORS = 10;
inline constexpr s32 JUDGES = 5;
inline constexpr s32 HEATS = 3;
inline constexpr u8 NO_RANK = 0xFF;  // the player's strength rank
inline constexpr u32 MARQUEE_BYTES = 76;

// What a judge thinks of the competitors: a liked one gets the bonus, a disliked one loses the
// malus.
struct SJudge {
  u8 liked, bonus, disliked, malus;
};
ZEPT_SIZE(SJudge, 4);

// The competition's one state record (a static object: its static initialiser clears the medal
// pointers).
struct SCompetition {
  u32 word0;
  u8 slot[COMPETITORS];        // +4 roster slot of each competitor
  u8 pad14[2];
  u32 judge_frames;            // +16 judges screen frame counter
  u32 ladder_frames;           // +20 standings screen frame counter
  s32 result_sound;            // +24 the screen's sound was played
  u32 word28;
  s32 judges_shown;            // +32 the judges screen is fully shown
  s32 ladder_shown;            // +36 the standings are fully shown
  u32 word40;
  u8 judge_bytes[36];          // +44 judge j's SJudge at 8 j (see judge())
  s16 judge_score[JUDGES];     // +80 of the last heat, 0..999
  u8 highest, lowest;          // +90 judges of the last heat
  u8 rank[COMPETITORS];        // +92 strength rank (0..8, NO_RANK); the result screen's final order
  u8 order[COMPETITORS];       // +102 standings order, best total first
  u16 heat_score[COMPETITORS][HEATS];  // +112
  u16 total[COMPETITORS];      // +172 the best two heats
  u8 heat;                     // +192 0..2, 3 when over
  u8 pad193[3];
  u32 level_bit;               // +196 1 << level when the player's byte of the level shows a medal
  u32 medal[3];                // +200 CPowerUp* shown on the result screens
  u32 marquee_text;            // +212 char*, 0 = none
  char marquee[MARQUEE_BYTES]; // +216
  u32 marquee_pos;             // +292
  s32 player;                  // +296 the player's competitor index
  s32 fading;                  // +300 the closing fade runs
};
ZEPT_OFFSET(SCompetition, slot, 4);
ZEPT_OFFSET(SCompetition, judge_frames, 16);
ZEPT_OFFSET(SCompetition, result_sound, 24);
ZEPT_OFFSET(SCompetition, judges_shown, 32);
ZEPT_OFFSET(SCompetition, judge_bytes, 44);
ZEPT_OFFSET(SCompetition, judge_score, 80);
ZEPT_OFFSET(SCompetition, highest, 90);
ZEPT_OFFSET(SCompetition, rank, 92);
ZEPT_OFFSET(SCompetition, order, 102);
ZEPT_OFFSET(SCompetition, heat_score, 112);
ZEPT_OFFSET(SCompetition, total, 172);
ZEPT_OFFSET(SCompetition, heat, 192);
ZEPT_OFFSET(SCompetition, level_bit, 196);
ZEPT_OFFSET(SCompetition, medal, 200);
ZEPT_OFFSET(SCompetition, marquee_text, 212);
ZEPT_OFFSET(SCompetition, marquee, 216);
ZEPT_OFFSET(SCompetition, marquee_pos, 292);
ZEPT_OFFSET(SCompetition, player, 296);
ZEPT_OFFSET(SCompetition, fading, 300);
ZEPT_SIZE(SCompetition, 304);

PSX_VAR(u32[9], CompUnlockMessages, 0x800c0fb8);  // char*: three lines per case, 0 = no line
PSX_VAR(SCompetition, CompetitionState, 0x800c0fdc);
PSX_VAR(u16[JUDGES], CompAnchors, 0x800d1fc0);
// The unlock message cases: every competition medalled, the third level's, the sixth's.
inline constexpr s32 UNLOCK_ALL_MEDALS = 0, UNLOCK_SAN_FRANCISCO = 1, UNLOCK_DOWNTOWN = 2;

inline SJudge& judge(s32 j) { return *reinterpret_cast<SJudge*>(&CompetitionState.judge_bytes[8 * j]); }

void Competition_Init();
void Competition_ResetMarquee();
void Competition_MarqueeDisplay();
void Competition_JudgeLogic();
s32 Competition_JudgeFullyDisplayed();
void Competition_SetJudgeTimer();
void Competition_LadderLogic();
s32 Competition_LadderFullyDisplayed();
void Competition_SetLadderTimer();
// The next heat; false after the third.
s32 Competition_NewHeat();
s32 Competition_IsOver();
s32 Competition_AllMedals();
s32 Competition_AllGolds();
// The computer competitors' heat (the standings score it, and the result of a competition left
// early scores the heats that are left).
void competition_score_computers();
// The base mark of a run score, from the level's thresholds and the anchors, before the bails,
// the judges' stumbles and their likes (above 999 for runs far beyond the thresholds).
s64 Competition_BaseScore(u32 score);
// A competitor's total: its first heat in the first heat, else its three heats but the smallest.
u16 Competition_Total(s32 competitor);
// The competitor's dropped heat: its smallest, the earlier of equals.
s32 Competition_DroppedHeat(s32 competitor);
// The competition's static initialiser.
void Competition_StaticInit();

// One text a competition screen drew this frame (for what the screen shows).
struct CompetitionText {
  s16 x, y;
  u8 r, g, b, justify;
  s32 scale;
  char text[64];
};
inline constexpr s32 COMPETITION_TEXTS = 48;
// The texts of the last screen drawn (its count, and the texts in drawing order).
s32 Competition_ShownTexts(const CompetitionText** texts);
// The crowd loop: its voices, volumes, the volumes being moved towards and queued noises.
PSX_VAR(u32, CrowdVoice, 0x800a42b8);
PSX_VAR(s32, CrowdVolumeL, 0x800a42bc);
PSX_VAR(s32, CrowdVolumeR, 0x800a42c0);
PSX_VAR(s32, CrowdTargetL, 0x800a42c4);
PSX_VAR(s32, CrowdTargetR, 0x800a42c8);
PSX_VAR(s32, CrowdPendingNoises, 0x800d10ec);
