// The competition's scoring: a new competition's judges and competitors, the judges' marks of
// the player's runs, the computer competitors' heats, the totals of the best two heats, the
// heats' order, and the marquee over the camera's intro.
#include <cstdio>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/competition/screen_texts.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kHiddenSkater = 10;
constexpr s32 kMaxMark = 999, kTopMark = 1000, kBailCap = 300, kFloorMark = 300;

SCompetition& comp() { return CompetitionState; }

void set_anchors() {
  static constexpr u16 kLevel8[5] = {975, 935, 910, 860, 770}, kOthers[5] = {975, 920, 870, 820, 520};
  const u16* a = LevelIndex == 8 ? kLevel8 : kOthers;
  for (s32 i = 0; i < JUDGES; ++i) CompAnchors[i] = a[i];
}

// The competitor index of player 1's skater: its roster slot (a hidden skater replaces a random
// competitor). A slot beyond the roster counts as the first.
s32 player_index(SCompetition& c) {
  const s32 slot = Player1Skater;
  if (slot == kHiddenSkater) {
    const s32 index = Redbook_Rnd(COMPETITORS);
    c.slot[index] = kHiddenSkater;
    return index;
  }
  if (slot >= 0 && slot < COMPETITORS) return slot;
  LOG_ONCE("competition: player 1's roster slot %d is not a competitor; competing as the first", slot);
  return 0;
}

// Places 0..9 drawn without repeats; the player's draw goes to the competitor that drew 9, so
// the nine computer competitors hold 0..8.
void draw_ranks(SCompetition& c) {
  for (u8& r : c.rank) r = NO_RANK;
  for (s32 i = 0; i < COMPETITORS; ++i) {
    s32 free_place = Redbook_Rnd(COMPETITORS - i);
    for (s32 p = 0; p < COMPETITORS; ++p) {
      if (c.rank[p] != NO_RANK) continue;
      if (free_place-- == 0) {
        c.rank[p] = static_cast<u8>(i);
        break;
      }
    }
  }
  for (s32 p = 0; p < COMPETITORS; ++p)
    if (c.rank[p] == COMPETITORS - 1) {
      c.rank[p] = c.rank[c.player];
      break;
    }
  c.rank[c.player] = NO_RANK;
}

u32 threshold(s32 k) { return static_cast<u32>(current_level().thresholds[k]); }

}  // namespace

void Competition_Init() {
  SCompetition& c = comp();
  c.judge_frames = c.ladder_frames = 0;
  c.result_sound = 0;
  c.fading = 0;
  Redbook_InitialRand(static_cast<s32>(VblankCount));
  for (s32 i = 0; i < COMPETITORS; ++i) c.slot[i] = static_cast<u8>(i);
  c.player = player_index(c);
  set_anchors();
  for (s32 j = 0; j < JUDGES; ++j) {
    SJudge& d = judge(j);
    d.liked = static_cast<u8>(Redbook_Rnd(COMPETITORS));
    d.disliked = static_cast<u8>(Redbook_Rnd(COMPETITORS));
    d.bonus = static_cast<u8>(Redbook_Rnd(30));
    d.malus = static_cast<u8>(Redbook_Rnd(30));
  }
  for (s32 i = 0; i < COMPETITORS; ++i) {
    for (u16& h : c.heat_score[i]) h = 0;
    c.total[i] = 0;
    c.order[i] = static_cast<u8>(i);
  }
  c.heat = 0;
  draw_ranks(c);
}

void Competition_ResetMarquee() {
  SCompetition& c = comp();
  if (c.heat == 0) Competition_Init();
  c.marquee_pos = 0;
  const GLevelRecord& level = current_level();
  std::snprintf(c.marquee, sizeof c.marquee, "%s %s - HEAT %d", image_string(level.name), image_string(level.place),
                c.heat + 1);
  c.marquee_text = psx_addr(c.marquee);
}

void Competition_MarqueeDisplay() {
  SCompetition& c = comp();
  if (c.marquee_text == 0) return;
  if (c.marquee_pos > 768) c.marquee_pos = 0;
  competition_screen_begin();
  competition_text_style(kCompGrey, 256, 1);
  competition_text(512 - static_cast<s32>(c.marquee_pos), 200, image_string(c.marquee_text));
  c.marquee_pos += 5;
}

// The base of a run score on the level's thresholds T1 > T2 > T3 and the anchors: from 300 at 0
// through A3, A2 and A1 at the thresholds, A0 at twice T1 and 1000 at five times T1. The
// products are taken in 64 bits, so a large score cannot wrap to a small base.
s64 Competition_BaseScore(u32 score) {
  const u64 s = score, t1 = threshold(0), t2 = threshold(1), t3 = threshold(2);
  const u64 a0 = CompAnchors[0], a1 = CompAnchors[1], a2 = CompAnchors[2], a3 = CompAnchors[3];
  // Divisions as the console divides: by zero gives all ones.
  const auto divide = [](u64 a, u64 b) -> u64 { return b == 0 ? 0xFFFFFFFFu : a / b; };
  const auto span = [](u64 a, u64 b) -> u64 { return a >= b ? a - b : 0; };
  u64 base;
  if (s > 2 * t1)
    base = a0 + ((divide((s - 2 * t1) * 4096, 3 * t1) * span(kTopMark, a0)) >> 12);
  else if (s > t1)
    base = a1 + ((divide((s - t1) * 4096, t1) * span(a0, a1)) >> 12);
  else if (s > t2)
    base = a2 + ((divide((s - t2) * 4096, span(t1, t2)) * span(a1, a2)) >> 12);
  else if (s > t3)
    base = a3 + ((divide((s - t3) * 4096, span(t2, t3)) * span(a2, a3)) >> 12);
  else
    base = kFloorMark + ((span(a3, kFloorMark) * divide(s * 4096, t3)) >> 12);
  return static_cast<s64>(base);
}

void Competition_JudgeLogic() {
  SCompetition& c = comp();
  if (c.judge_frames == 0 && Skater1) {
    c.judges_shown = 0;
    const u32 score = Skater1->panel.score;
    const s64 bails = Skater1->panel.bails;
    const s64 base = Competition_BaseScore(score);
    for (s32 j = 0; j < JUDGES; ++j) {
      const SJudge& d = judge(j);
      s64 penalty = (Redbook_Rnd(15) + 10) * bails;
      if (penalty > kBailCap) penalty = kBailCap;
      s64 mark = base > penalty ? base - penalty : 0;
      mark -= Redbook_Rnd(8);
      if (d.liked == c.player) mark += d.bonus;
      if (d.disliked == c.player && d.malus < mark) mark -= d.malus;
      if (mark < 0) mark = 0;
      if (mark > kMaxMark) mark = kMaxMark;
      if (score == 0) mark = 0;
      c.judge_score[j] = static_cast<s16>(mark);
    }
    s32 lowest = 0;
    for (s32 j = 1; j < JUDGES; ++j)
      if (c.judge_score[j] < c.judge_score[lowest]) lowest = j;
    s32 highest = lowest == 0 ? 1 : 0;
    for (s32 j = 0; j < JUDGES; ++j)
      if (j != lowest && c.judge_score[j] > c.judge_score[highest]) highest = j;
    s32 sum = 0;
    for (s32 j = 0; j < JUDGES; ++j)
      if (j != lowest && j != highest) sum += c.judge_score[j];
    c.lowest = static_cast<u8>(lowest);
    c.highest = static_cast<u8>(highest);
    if (c.heat < HEATS) c.heat_score[c.player][c.heat] = static_cast<u16>(sum / 3);
  }
  ++c.judge_frames;
}

// The computer competitors' scores of the current heat: by strength rank, less a random
// stumble, with the bonus of every judge that likes them and the malus of every one that
// dislikes them.
void competition_score_computers() {
  SCompetition& c = comp();
  if (c.heat >= HEATS) return;
  for (s32 i = 0; i < COMPETITORS; ++i) {
    if (i == c.player) continue;
    const s32 r = c.rank[i];
    s32 base;
    if (r == 0) base = CompAnchors[1];
    else if (r == 1) base = CompAnchors[2];
    else if (r == 2) base = CompAnchors[3];
    else base = CompAnchors[4] + Redbook_Rnd(CompAnchors[3] - CompAnchors[4]);
    s32 score = base - Redbook_Rnd(18);
    for (s32 j = 0; j < JUDGES; ++j) {
      if (judge(j).liked == i) score += judge(j).bonus;
      if (judge(j).disliked == i) score -= judge(j).malus;
    }
    c.heat_score[i][c.heat] = static_cast<u16>(score);
  }
}

void Competition_LadderLogic() {
  SCompetition& c = comp();
  if (c.ladder_frames == 0) {
    c.ladder_shown = 0;
    competition_score_computers();
  }
  ++c.ladder_frames;
}

s32 Competition_DroppedHeat(s32 competitor) {
  const u16* h = comp().heat_score[competitor];
  s32 dropped = 0;
  for (s32 k = 1; k < HEATS; ++k)
    if (h[k] < h[dropped]) dropped = k;
  return dropped;
}

u16 Competition_Total(s32 competitor) {
  const SCompetition& c = comp();
  const u16* h = c.heat_score[competitor];
  if (c.heat == 0) return h[0];
  return static_cast<u16>(h[0] + h[1] + h[2] - h[Competition_DroppedHeat(competitor)]);
}

s32 Competition_JudgeFullyDisplayed() { return comp().judges_shown; }
s32 Competition_LadderFullyDisplayed() { return comp().ladder_shown; }
void Competition_SetJudgeTimer() { comp().judge_frames = 1000; }
void Competition_SetLadderTimer() { comp().ladder_frames = 1000; }

s32 Competition_NewHeat() {
  SCompetition& c = comp();
  c.judge_frames = c.ladder_frames = 0;
  c.result_sound = 0;
  c.judges_shown = c.ladder_shown = 0;
  ++c.heat;
  return c.heat <= 2 ? 1 : 0;
}

s32 Competition_IsOver() { return comp().heat > 2 ? 1 : 0; }

namespace {

// Competition levels whose career byte for player 1 has a medal bit (among `bits`).
s32 competition_levels_with(u32 bits) {
  const SCareerRecord& record = career_player1_record();
  s32 n = 0;
  for (s32 row = 0; row < CAREER_LEVELS; ++row)
    if (GLevelTable[row].competition != 0 && (record.levels[row] & bits)) ++n;
  return n;
}

}  // namespace

s32 Competition_AllMedals() {
  constexpr u32 kMedalBits = 1u << MEDAL_GOLD | 1u << MEDAL_SILVER | 1u << MEDAL_BRONZE;
  return competition_levels_with(kMedalBits) == 3 ? 1 : 0;
}

s32 Competition_AllGolds() { return competition_levels_with(1u << MEDAL_GOLD) == 3 ? 1 : 0; }

void Competition_StaticInit() {
  for (u32& m : CompetitionState.medal) m = 0;
}
PSX_STATIC_INIT(Competition_StaticInit);
