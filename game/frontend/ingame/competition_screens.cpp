// The competition's screens of the in-game menus: the judges' marks of a heat, the standings,
// the result with its medal, and the closing screen after the third medal; the films the last
// medal starts. Their texts are drawn and listed by the competition module
// (game/play/competition/screen_texts.h).
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/competition/screen_texts.h"
#include "game/play/pickups/pickups.h"
#include "media/cd/cd_library.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/vsync.h"
#include "runtime/vcall/psx_vcall.h"
#include "runtime/startup/exe_tables.h"

namespace {

// Paints the competition screens and steps the result and closing ones. The menu drawing calls a
// Display function each frame, and the menu code calls the two Logic functions, which read accept
// and write the next menu code. All of it works on CompetitionState: frame counters drive what has
// been revealed, the medal slots hold game objects by address, result_sound marks one-time effects
// as done, and fading sends the Logic functions into closing_film. The result screen must be drawn
// once before its logic takes an accept, because the drawing creates the medal and a missing medal
// is treated as a loss.
SCompetition& comp() { return CompetitionState; }

constexpr s32 kVolume = 8192;
enum : s32 { SOUND_BRONZE = 45, SOUND_LOSE = 47, SOUND_SILVER = 48, SOUND_HEAT_SCORE = 51, SOUND_TICK = 52 };
constexpr s32 kMedalShownAge = 39;

void sound(s32 id) { at::SFX_PlayX(id, kVolume, 0); }

void continue_prompt() { Front_PrintCentredPrompt(Front_Text(TEXT_CONTINUE)); }

// A slot holds a 32-bit address and 0 means no medal, so this returns null for an empty slot.
CPowerUp* medal(s32 k) { return comp().medal[k] ? psx_ptr<CPowerUp>(comp().medal[k]) : nullptr; }

u32 medal_address(CPowerUp* m) { return m ? psx_addr(m) : 0; }

// The slot is zeroed after the delete, so a second call skips it and medal() reports it empty.
void destroy_medals() {
  for (u32& m : comp().medal) {
    if (m) vdelete<VTABLE_AT_GAME_OBJECT>(psx_ptr<CPowerUp>(m));
    m = 0;
  }
}

// True from age 40 on. Until then the continue prompt is held back and the Logic functions ignore
// accept.
bool medal_shown(const CPowerUp* m) { return m->age > kMedalShownAge; }

// Player 1's competition record in the career block: bit n = the result screen of level n was
// left.
u32& results_left() {
  // The slot is the record's position in CareerData.records, so career_player1_record must return
  // a reference into that array and not a copy.
  const s32 slot = static_cast<s32>(&career_player1_record() - CareerData.records);
  return CareerData.results_left[slot];
}

void set_level_left() {
  // The range check keeps the shift below 32 bits; a negative or larger count would be undefined.
  if (LevelIndex >= 0 && LevelIndex < 32) results_left() |= 1u << LevelIndex;
}

// A level outside the career table reads as 0, a byte with no bit set.
u8 player_level_byte() {
  return LevelIndex >= 0 && LevelIndex < CAREER_LEVELS ? career_player1_record().levels[LevelIndex] : 0;
}

// The closing fade: once it has finished, the medals go, the level counts as left, and the film
// plays over the stopped level; then the menu code becomes `next`.
void closing_film(s32 film, s32& status, s32 next) {
  // Runs on every step of the fade. Since status is untouched until the end, the same Logic
  // function is called again until the fade has finished.
  Flash_Update();
  if (!Flash_FadeFinished()) return;
  comp().fading = 0;
  Front_SelectLine(GYesNoMenu, TEXT_YES);
  destroy_medals();
  set_level_left();
  at::GameFMV_StopFMV();
  for (s32 pad = 0; pad < 2; ++pad) {
    Pad_Clear(&Controls[pad]);
    Pad_ActuatorOff(static_cast<u8>(pad), 0);
    Pad_ActuatorOff(static_cast<u8>(pad), 1);
  }
  Mess_DeleteAll();
  at::CdControlB(CdlStop, nullptr, nullptr);
  Pause(10);
  // The primitive block is given up for the length of the film and made again afterwards, so
  // nothing between the two calls may draw through it.
  Db_FreePrimBlock();
  at::GameFMV_PlayMovie(film);
  Flash_Reset();
  Db_MakePrimBlock();
  status = next;
}

// The way out without a film; it does the same medal and level bookkeeping as closing_film.
void leave_result(s32& status, s32 next) {
  destroy_medals();
  set_level_left();
  status = next;
}

// The final order, best total first (equal totals keep the lower index first), in the rank
// array; the player's place in it.
s32 final_order() {
  SCompetition& c = comp();
  for (s32 i = 0; i < COMPETITORS; ++i) {
    s32 k = i;
    // An insertion step whose strict comparison keeps ties in index order. With totals 80, 90, 90,
    // competitor 1 passes 0, then 2 passes 0 but stops at 1, giving the ranks 1, 2, 0.
    while (k > 0 && c.total[c.rank[k - 1]] < c.total[i]) {
      c.rank[k] = c.rank[k - 1];
      --k;
    }
    c.rank[k] = static_cast<u8>(i);
  }
  for (s32 p = 0; p < COMPETITORS; ++p)
    if (c.rank[p] == c.player) return p;
  // Reached only if player is not a valid competitor index; the last place then stands in.
  return COMPETITORS - 1;
}

// A competitor number is not a roster number: slot[] maps one to the other.
const char* skater_name(s32 competitor) {
  return image_string(roster_row(comp().slot[competitor]).display_name);
}

// The lines of an unlock message case that exist, at y 155, 175 and 195.
void unlock_lines(s32 which) {
  // The table holds three string addresses per case, so case 2 reads entries 6 to 8. A zero entry
  // draws nothing and leaves its row blank.
  for (s32 k = 0; k < 3; ++k)
    if (const u32 line = CompUnlockMessages[3 * which + k]) competition_text(256, 155 + 20 * k, image_string(line));
}

void medal_message(CPowerUp* m) {
  SCompetition& c = comp();
  const u32 left = results_left();
  const bool all = left == 0x148;
  // Keeps the level's bit only while its result screen has not been left before. With level 6 and
  // left at 0x008, n is 0x40 and the message shows; once left holds 0x048, n is 0 and it does not.
  const u32 n = c.level_bit & ~left;
  if (all || n == 0x100) {
    // Lifted to make room for the closing lines.
    m->pos[1] = m->base.y - 0x5000;
    // Set again on every frame the screen is drawn; the height is taken from base.y and not from
    // the current position, so the lift does not add up.
    m->hover_amplitude = m->hover_now = 2;
    unlock_lines(UNLOCK_ALL_MEDALS);
  } else if (n == 0x40) {
    unlock_lines(UNLOCK_SAN_FRANCISCO);
  } else if (n == 8) {
    unlock_lines(UNLOCK_DOWNTOWN);
  }
}

}  // namespace

// ---- the judges ---------------------------------------------------------------------------------

void Competition_JudgeDisplay() {
  SCompetition& c = comp();
  const s32 t = static_cast<s32>(c.judge_frames);
  competition_screen_begin();
  Mess_DeleteAll();
  competition_text_style(kCompTitle, 256, 0);
  char text[48];
  std::snprintf(text, sizeof text, "HEAT %d OVER!", c.heat + 1);
  competition_text(256, 40, text);
  competition_text(256, 70, "JUDGES SCORES");
  // Stays 0 up to frame 75, then grows by 4 a frame: 4 at frame 76, 96 at frame 99, and 100 from
  // frame 100 on.
  const s32 fade = t <= 75 ? 0 : 4 * t - 300 < 100 ? 4 * t - 300 : 100;
  competition_text_style(kCompGrey, 256, 1);
  for (s32 j = 0; j < JUDGES; ++j) {
    // Judge j's mark appears on frame 15 * j + 1, together with its tick. The match is exact, so a
    // counter that jumps past that frame skips the sound.
    if (t == 1 + 15 * j) sound(SOUND_TICK);
    // Marks are kept in tenths: 87 prints as 8.7.
    const s16 score = c.judge_score[j];
    if (t > 15 * j)
      std::snprintf(text, sizeof text, "JUDGE %d     %d.%d", j + 1, score / 10, score % 10);
    else
      std::snprintf(text, sizeof text, "JUDGE %d", j + 1);
    // The highest and lowest marks darken from grey 122 to 22 as the fade runs.
    const bool dropped = j == c.highest || j == c.lowest;
    competition_text_colour(comp_grey(dropped ? 122 - fade : 122));
    competition_text(150, 90 + 20 * j, text);
  }
  if (fade == 100) {
    if (!c.result_sound) sound(SOUND_HEAT_SCORE);
    c.result_sound = 1;
    competition_text_style(kCompTitle, 256, 0);
    std::snprintf(text, sizeof text, "HEAT %d SCORE - ", c.heat + 1);
    competition_text(200, 195, text);
    competition_text_scale(384);
    // The check keeps the index inside the heat scores when heat has already reached HEATS.
    competition_score_text(335, 195, c.heat < HEATS ? c.heat_score[c.player][c.heat] : 0);
    competition_text_scale(256);
    c.judges_shown = 1;
  } else {
    c.judges_shown = 0;
  }
  // Shown from the first frame, because an early accept hurries the marks along and a later one
  // leaves.
  continue_prompt();
}

// ---- the standings ------------------------------------------------------------------------------

void Competition_LadderDisplay() {
  SCompetition& c = comp();
  const s32 t = static_cast<s32>(c.ladder_frames);
  // Held at the last heat so that the columns and scores stay in range after the final one.
  const s32 heat = c.heat < HEATS ? c.heat : HEATS - 1;
  competition_screen_begin();
  competition_text_style(kCompTitle, 256, 0);
  competition_text(256, 40, "COMPETITION STANDINGS");
  competition_text_style(kCompTitle, 120, 1);
  competition_text(260, 50, "        Heat");
  competition_text(260, 60, "1         2         3           Total");
  competition_text_scale(160);
  for (s32 r = 0; r < COMPETITORS; ++r) {
    const s32 who = c.order[r];
    competition_text_colour(who == c.player ? kCompTitle : kCompGrey);
    competition_text(90, 70 + 14 * r, skater_name(who));
  }
  for (s32 h = 0; h < HEATS; ++h) {
    for (s32 r = 0; r < COMPETITORS; ++r) {
      // Row r arrives on frame 20 * r + 1: row 0 on frame 1, row 3 on frame 61.
      const bool arrived = t > 20 * r;
      if (t == 20 * r + 1) sound(SOUND_TICK);
      if (arrived) {
        // The row's total, and the row climbing past those it beats.
        const s32 who = c.order[r];
        c.total[who] = Competition_Total(who);
        // The new order is kept in c.order between frames. Rows above r have already been totalled
        // in this pass, so totals of 70, 60, 80 with r = 2 take the 80 up two places; equal totals
        // do not swap.
        for (s32 p = r; p > 0 && c.total[c.order[p]] > c.total[c.order[p - 1]]; --p) {
          const u8 above = c.order[p - 1];
          c.order[p - 1] = c.order[p];
          c.order[p] = above;
        }
      }
      // Read again, because the climb may have put another skater in this row.
      const s32 who = c.order[r];
      const s32 y = 70 + 14 * r;
      CompColour colour = who == c.player ? kCompTitle : kCompGrey;
      // Only in the third heat does a score drop out. It darkens over the row's 20 frames: for row
      // 2 at frame 45 the step is 4 * 5, so grey 102, and from frame 60 it is 22.
      if (heat == 2 && h == Competition_DroppedHeat(who) && t >= 20 * r)
        colour = comp_grey(122 - (t < 20 * r + 20 ? 4 * (t % 20) : 100));
      competition_text_colour(colour);
      const s32 x = 250 + 60 * h;
      if (h < heat || (h == heat && arrived))
        competition_score_text(x, y, c.heat_score[who][h]);
      else
        competition_text(x, y, "-");
      if (h != heat) continue;
      competition_text_colour(who == c.player ? kCompTitle : kCompGrey);
      // Before a row arrives it shows the total carried over from earlier heats; in the first heat
      // there is none, hence the dash.
      if (arrived || heat != 0)
        competition_score_text(450, y, c.total[who]);
      else
        competition_text(450, y, "-");
    }
  }
  c.ladder_shown = t > 200 ? 1 : 0;
  continue_prompt();
}

// ---- the result -----------------------------------------------------------------------------------

void Competition_WinLoseDisplay() {
  SCompetition& c = comp();
  competition_screen_begin();
  Mess_DeleteAll();
  // A competition left early: the others skate the heats that are left, the player scores 0.
  while (c.heat < HEATS) {
    // Leaves heat equal to HEATS, so the loop does nothing on the following frames.
    competition_score_computers();
    ++c.heat;
  }
  for (s32 i = 0; i < COMPETITORS; ++i) c.total[i] = Competition_Total(i);
  const s32 place = final_order();
  competition_text_style(kCompGrey, 256, 0);
  if (place < 3) {
    static constexpr const char* kWins[3] = {"You win the Gold!", "You win the Silver!", "You win the Bronze!"};
    static constexpr s32 kTypes[3] = {MEDAL_GOLD, MEDAL_SILVER, MEDAL_BRONZE};
    competition_text(256, 40, kWins[place]);
    // Everything in here happens once per result. The judges' screen sets the same flag, so it has
    // to be back at 0 when this screen opens, or no medal is given.
    if (!c.result_sound) {
      Career_GiveMedal(LevelIndex, kTypes[place]);
      if (!c.medal[0]) c.medal[0] = medal_address(Medal_Create(kTypes[place], 0, -5, 140, 0x800, 10));
      // Gold plays both sounds, silver only SOUND_SILVER and bronze only SOUND_BRONZE.
      if (place != 1) sound(SOUND_BRONZE);
      if (place != 2) sound(SOUND_SILVER);
      c.result_sound = 1;
    }
  } else {
    if (!c.result_sound) sound(SOUND_LOSE);
    c.result_sound = 1;
    competition_text(256, 40, "You lose!");
    competition_text_style(kCompTitle, 160, 0);
    static constexpr const char* kPlaces[3] = {"%s: 1st place", "%s: 2nd place", "%s: 3rd place"};
    char text[96];
    for (s32 k = 0; k < 3; ++k) {
      std::snprintf(text, sizeof text, kPlaces[k], skater_name(c.rank[k]));
      competition_text(256, 60 + 10 * k, text);
    }
    competition_text_style(kCompGrey, 384, 0);
    competition_text(256, 120, skater_name(c.player));
    // The place is at least 3 here, so the printed number starts at 4 and takes "th".
    std::snprintf(text, sizeof text, "%dth", place + 1);
    competition_text(256, 150, text);
    competition_text_scale(256);
  }
  CPowerUp* m = medal(0);
  if (!m) {
    if (!c.fading) continue_prompt();
    return;
  }
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(m);
  // Above 31 means that one of bits 5 to 7 is set. This has to come before medal_message, which
  // reads level_bit.
  if (player_level_byte() > 31) c.level_bit = 1u << LevelIndex;
  competition_text_style(kCompGrey, 256, 0);
  medal_message(m);
  if (medal_shown(m) && !c.fading) continue_prompt();
}

void Competition_WinLoseLogic(s32& status, s32& accept) {
  SCompetition& c = comp();
  // Once the fade has begun, accept no longer matters and each step goes to the closing film.
  if (c.fading) {
    closing_film(-11, status, PAUSED_COMPENDGAME);
    return;
  }
  at::Crowd_Stop();
  if (!accept) return;
  CPowerUp* m = medal(0);
  // Without a medal the player has lost, and the end-of-run menu follows with no save question.
  if (!m) {
    leave_result(status, PAUSED_ENDRUN);
    return;
  }
  if (!medal_shown(m)) return;
  // The status is left alone here: the next step sees fading set and takes the branch at the top.
  if (Competition_AllMedals()) {
    c.fading = 1;
    Flash_Fade(32, 0);
    return;
  }
  Front_SelectLine(GYesNoMenu, TEXT_YES);
  leave_result(status, PAUSED_SAVECAREER);
}

// ---- the closing screen ---------------------------------------------------------------------------

void Competition_EndGameDisplay() {
  SCompetition& c = comp();
  competition_screen_begin();
  competition_text_style(kCompGrey, 256, 0);
  const bool golds = Competition_AllGolds() != 0;
  if (golds) {
    competition_text(256, 40, "You scored all golds!");
    competition_text(256, 60, "Your are the top pro skater.");
    competition_text(256, 80, "Congratulations!");
    competition_text(256, 180, "Watch this, then get off your");
    competition_text(256, 200, "couch and go skate!");
  } else {
    competition_text(256, 40, "Your third medal.. Good going!");
    competition_text(256, 60, "You just might become");
    competition_text(256, 80, "an average skater.");
    competition_text(256, 180, "pro skaters get all golds...");
  }
  // The three medals, made once.
  if (!c.medal[0] && !c.medal[1] && !c.medal[2]) {
    const SCareerRecord& record = career_player1_record();
    s32 k = 0;
    for (s32 row = 0; row < CAREER_LEVELS && k < 3; ++row) {
      // Only competition levels count towards k, so the medals stand side by side at x -30, 0 and
      // 30 however far apart the levels are in the table.
      if (GLevelTable[row].competition == 0) continue;
      const u8 byte = record.levels[row];
      // The best medal in the level's byte wins; with neither the gold nor the silver bit set it
      // falls through to bronze.
      const s32 kind = golds ? MEDAL_GOLD
                       : byte & 1u << MEDAL_GOLD   ? MEDAL_GOLD
                       : byte & 1u << MEDAL_SILVER ? MEDAL_SILVER
                                                   : MEDAL_BRONZE;
      c.medal[k] = medal_address(Medal_Create(kind, -30 + 30 * k, 5, 140, golds ? 0x600 : 0x500, golds ? 3 : 5));
      ++k;
    }
  }
  for (s32 k = 0; k < 3; ++k)
    if (CPowerUp* m = medal(k)) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(m);
  const CPowerUp* first = medal(0);
  // A missing first medal shows the prompt at once, matching the logic, which then accepts without
  // waiting.
  if ((!first || medal_shown(first)) && !c.fading) continue_prompt();
}

void Competition_EndGameLogic(s32& status, s32& accept) {
  SCompetition& c = comp();
  if (c.fading) {
    // Each roster slot has its own film, counting down from -12: slot 3 plays -15.
    closing_film(-12 - static_cast<s32>(c.slot[c.player]), status, PAUSED_SAVECAREER);
    return;
  }
  const CPowerUp* first = medal(0);
  if (!accept || (first && !medal_shown(first))) return;
  // Makes the end-of-run screen go straight to the fade that quits the level, without showing its
  // menu.
  GCreditsAsked = 1;
  Front_SelectLine(GYesNoMenu, TEXT_YES);
  if (Competition_AllGolds()) {
    c.fading = 1;
    Flash_Fade(32, 0);
  } else {
    leave_result(status, PAUSED_SAVECAREER);
  }
}

namespace {
void walk_unlock_messages(ExeTableWalk& walk) {
  // Covers the nine addresses, 4 bytes apart, that unlock_lines reads as three cases of three
  // lines.
  for (u32 i = 0; i < 9; ++i) walk.text(CompUnlockMessages_addr + 4 * i);
}
}  // namespace
EXE_TABLE_CHECK("table of the competitions' unlock messages", walk_unlock_messages);
