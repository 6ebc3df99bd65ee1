// One frame of the heads-up display: each player's panel at the places of its layout slot (the
// score with the special meter, which also counts landed combos into the score and gives the
// score tapes; the run time with its last-seconds beeps; the combo value and trick text), the
// out-of-bounds message, the collected letters and the replay control line.
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/play/panel/panel_internal.h"
#include "game/play/pickups/pickups.h"
#include "game/play/skater/skater_cheats.h"
#include "game/play/tips/tips.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

using namespace panel;

ZEPT_HOOK_DEFINE(panel_hook_draw_sprite, draw_panel_sprite);

namespace {

constexpr s32 kSpecialFull = 750, kSpecialBarWidth = 120, kMeterPerPixel = 25;
constexpr s32 kYowza = 999999;
constexpr s32 kUnitsPerSecond = 60, kUnitsPerMinute = 3600;
constexpr s32 kBeepFrom = 600, kBeepSound = 22, kBeepVolume = 0x2000;
constexpr s32 kLetterTime = 30;  // while paused
constexpr s32 kLetterRest = 482, kLetterOff = 522;
constexpr s32 kLetterY[PANEL_LETTERS] = {80, 105, 130, 155, 180};
constexpr s32 kOutOfBoundsX = 256, kOutOfBoundsY = 90;
constexpr s32 kNoTime = -1;

// Where a layout slot's panel draws: combo value, trick text, score, time (x kNoTime: none),
// the falling texts' clip line.
struct PanelPlace {
  s32 combo_x, combo_y, trick_x, trick_y, score_x, score_y, time_x, time_y, clip;
};
constexpr PanelPlace kPlaces[PANEL_SLOTS] = {
    {256, 224, 256, 205, 25, 45, 256, 48, 240},       {256, 224, 256, 205, 25, 45, 256, 48, 240},
    {384, 224, 384, 205, 358, 45, kNoTime, 0, 240},   {128, 224, 128, 205, 25, 45, 256, 48, 240},
    {256, 224, 256, 205, 25, 145, 452, 150, 240},     {256, 104, 256, 85, 25, 45, 452, 50, 118},
    {128, 224, 128, 205, 112, 150, 55, 155, 240},     {384, 104, 384, 85, 276, 45, 457, 50, 122},
    {256, 224, 256, 205, 70, 175, 133, 217, 240},     {256, 154, 256, 130, 315, 43, 371, 85, 152},
};

// The grey rectangles behind the empty quarters of the quarter layout (entry 1).
struct Box {
  s32 slot, x, y, w, h;
  u8 grey;
};
constexpr Box kBoxes[] = {{6, 256, 0, 256, 120, 30},
                          {7, 0, 120, 257, 2, 30},
                          {7, 0, 120, 257, 120, 20},
                          {7, 256, 119, 512, 2, 30}};
constexpr s32 kBoxEntry = 1;
constexpr s32 kBarEntry = 1;
// The panel sprites' 2D depth: the score panel at entry 3, the special bar's frame at entry 2.
constexpr s32 kSpriteDepth = 1, kSpriteTopEntry = kSpriteDepth + 2;
constexpr s32 kQuarterLayout = 3;

// Where a panel's sprites and special meter go. In the quarter layout the panels lie in the empty
// quarters, under the display's black bars (the last of entry 2) and the grey rectangles
// (entry 1) at their usual entries: there the score panel goes to entry 1, over the rectangles,
// and the frame and the meter to entry 0, the meter over the frame.
struct PanelEntries {
  s32 sprite_depth, bar;
};
PanelEntries panel_entries() {
  if (SplitLayout == kQuarterLayout) return {kBoxEntry - 2, 0};
  return {kSpriteDepth, kBarEntry};
}

u8 pulse(s32 period, s32 step) { return static_cast<u8>(GameClock % period * step); }

void select_font(s32 slot) { Mess_SetCurrentFontSlot(slot); }

void draw_sprite(u32 sprite, s32 x, s32 y, s32 r, s32 g, s32 b) {
  if (sprite) zept_call(panel_hook_draw_sprite, sprite, x, y, r, g, b);
}

// The score's count-up step: 250 while more than 10,000 remain, 100 above 2,000, 25 above 25,
// then the rest.
s32 count_step(s32 remaining) {
  if (remaining > 10000) return 250;
  if (remaining > 2000) return 100;
  if (remaining > 25) return 25;
  return remaining;
}

void special_bars(CRindo* s, s32 x, s32 y) {
  if (s->special_meter == -1) return;
  const s32 entry = panel_entries().bar;
  if (s->special_time != 0) {
    const u8 c = pulse(40, 6);
    DrawGouraudPoly(x - 1, y + 10, s->special_time * kSpecialBarWidth / kSpecialFull, 3, c, c, 50, c, c, 50, entry);
  } else if (s->special_meter != 0) {
    DrawGouraudPoly(x - 1, y + 10, s->special_meter / kMeterPerPixel, 3, 0, 150, 0, 0, 150, 50, entry);
  }
}

void score_tapes(const CPanelData& p) {
  if (GameMode != GAMEMODE_CAREER || current_level().competition != 0) return;
  const s32* goals = current_level().score_goals;
  const s64 score = p.score;
  if (score >= goals[0] && !at::Career_Got(0)) Panel_Tape(0);
  if (score >= goals[1] && !at::Career_Got(4)) Panel_Tape(4);
}

// Whether the run time shows this frame: steadily until the last `steady` units, then blinking.
bool time_shown(s32 remaining, s32 steady, s32 period) {
  if (remaining >= kUnitsPerMinute || remaining > steady) return true;
  return GameClock % period > period / 2 - 1;
}

void beep(s32 remaining) {
  if (remaining < 1 || remaining >= kBeepFrom) {
    PanelBeepThreshold = kBeepFrom;
    return;
  }
  if (remaining >= PanelBeepThreshold) return;
  at::SFX_PlayX(kBeepSound, kBeepVolume, 0);
  PanelBeepThreshold -= PanelBeepThreshold > 99 ? PanelBeepThreshold / 10 : 10;
}

const PanelPlace* place_of(s32 slot) {
  if (slot >= 0 && slot < PANEL_SLOTS) return &kPlaces[slot];
  LOG_ONCE("panel: layout slot %d has no place; its panel is not drawn", slot);
  return nullptr;
}

bool single_skater() { return SkaterList && !next_body(SkaterList); }

}  // namespace

void DisplayScore(CRindo* s, s32 x, s32 y) {
  CPanelData& p = panel_of(s);
  if (GCheatMaxStats) s->special_meter = s->special_time = kSpecialFull;
  if (GameMode == GAMEMODE_HORSE) {
    if (!GCheatMaxStats) {
      s->special_time = 0;
      s->special_meter = -1;
    }
    // HORSE shows the players' letters alone, and a landed combo's points stay uncounted: the
    // turn's results screen reads them as the turn's score.
    Horse_DisplayWords(GHorseLetters);
    return;
  }
  select_font(FontSlotScore);
  if (!replay_playing(0)) {
    special_bars(s, x, y);
    Gfx2DDepth = panel_entries().sprite_depth;
    u8 r = kGrey, g = kGrey, b = kGrey;
    GraffitiColor(s, &r, &g, &b);
    draw_sprite(GScorePanelSprite, x, y - 20, r, g, b);
    if (s->special_time != 0) {
      const u8 c = pulse(40, 6);
      draw_sprite(GSpecialBarSprite, x - 4, y, c, c, 50);
    } else {
      draw_sprite(GSpecialBarSprite, x - 4, y, kGrey, kGrey, kGrey);
    }
  }
  if (p.count_delay == 0 && p.points_to_count != 0) {
    if (GameMode == GAMEMODE_GRAFFITI) {
      p.points_to_count = 0;
    } else {
      const s32 step = count_step(p.points_to_count);
      p.score += static_cast<u32>(step);
      p.points_to_count -= step;
    }
  }
  if (replay_playing(0)) {
    select_font(FontSlotIngame1);
    return;
  }
  score_tapes(p);
  char text[16];
  if (p.score > static_cast<u32>(kYowza)) {
    std::strcpy(text, "Yowza!");
    Mess_SetRGB(pulse(20, 12), 100, 100, 0);
  } else {
    const s32 shown = GameMode == GAMEMODE_GRAFFITI ? s->graffiti_count : static_cast<s32>(p.score);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(shown));
    set_text_colour(s);
  }
  Mess_SetScale(kScaleOne);
  draw_text(x + 125, y - 4, text, TEXT_RIGHT);
  select_font(FontSlotIngame1);
}

void DisplayTime(CRindo* s, s32 x, s32 y) {
  const bool horse = GameMode == GAMEMODE_HORSE;
  if (GameMode == GAMEMODE_FREE_SKATE || (horse && s->run_end_time == 0)) return;
  select_font(FontSlotTime);
  const bool own_replay = replay_playing(s == static_cast<CRindo*>(SkaterList) ? 0 : 1);
  if (!own_replay) {
    const s32 remaining = s->run_end_time - GameTimeTicks;
    const s32 shown = remaining < 0 ? 0 : remaining;
    char text[24];
    std::snprintf(text, sizeof text, "%ld:%02ld", static_cast<long>(shown / kUnitsPerMinute),
                  static_cast<long>(shown % kUnitsPerMinute / kUnitsPerSecond));
    const bool visible = horse ? time_shown(remaining, 239, 30) : time_shown(remaining, 659, 60);
    if (visible) {
      Mess_SetRGB(128, 0, 0, 0);
      Mess_SetScale(kScaleOne);
      draw_text(x, y, text, TEXT_CENTRE);
    }
    if (!horse && s == Skater1) beep(remaining);
  }
  select_font(FontSlotIngame1);
}

void DisplayTapesSkate() {
  if (!single_skater()) return;
  if (PanelLetterTimer > 0) {
    if (PanelLetterTimer > 10) {
      if (PanelLetterX > kLetterRest) PanelLetterX -= 4;
    } else if (PanelLetterTimer < 10) {
      PanelLetterX = kLetterOff - 4 * PanelLetterTimer;
    }
    --PanelLetterTimer;
  }
  const CPanelData& p = panel_of(static_cast<CRindo*>(SkaterList));
  Mess_SetScale(255);
  Mess_SetRGB(pulse(20, 12), 100, 100, 0);
  for (s32 i = 0; i < PANEL_LETTERS; ++i) {
    if (!p.letters[i]) continue;
    char letter[4];
    std::memcpy(letter, PanelLetterText[i], sizeof letter);
    letter[3] = 0;
    draw_text(PanelLetterX, kLetterY[i], letter, TEXT_LEFT);
  }
}

void Panel_ReplayInstructions() {
  const SVideoInfo& v = VideoInfo[0];
  if (!replay_playing(0) || IdleCountdown == 0) return;
  if (competition_screen_up()) return;
  const bool first_frames = v.highlight == 0 && v.frame_count - v.frames_left <= 89;
  if (v.highlight != 1 && !first_frames) return;
  Mess_SetScale(kTextScale);
  Mess_SetRGB(kGrey, kGrey, kGrey, 0);
  draw_text(256, 220, "X to exit   Square to pause   Circle to frame adv", TEXT_CENTRE);
}

void Panel_Display() {
  Panel_ReplayInstructions();
  s32 skaters = 0, slots[2] = {};
  for (CRindo* s = static_cast<CRindo*>(SkaterList); s && skaters < 2; s = static_cast<CRindo*>(next_body(s)), ++skaters) {
    CPanelData& p = panel_of(s);
    FallingTextEffect_Update(&p.trick_text_effect);
    DisplayOutOfBounds(s, kOutOfBoundsX, kOutOfBoundsY);
    DisplayTapesSkate();
    if (GamePaused) {
      PanelLetterTimer = kLetterTime;
      return;
    }
    const s32 slot = slots[skaters] = layout_slot(p);
    const PanelPlace* place = place_of(slot);
    if (!place) continue;
    FallingTextEffect_SetClipY(&p.trick_text_effect, static_cast<u16>(place->clip));
    FallingTextEffect_SetClipY(&p.out_of_bounds_effect, static_cast<u16>(place->clip));
    if (slot <= 1) TrickTips_Display();
    Panel_TrickScore(s, place->combo_x, place->combo_y);
    CPanelData_DisplayTrick(&p, s, place->trick_x, place->trick_y);
    DisplayScore(s, place->score_x, place->score_y);
    if (place->time_x != kNoTime) DisplayTime(s, place->time_x, place->time_y);
  }
  // Each slot's rectangles lie behind the other panel's quarter: linked after both panels, they
  // are drawn before everything else at their entry.
  for (s32 i = 0; i < skaters; ++i)
    for (const Box& b : kBoxes)
      if (b.slot == slots[i]) Panel_DrawFlatShadedPoly(b.x, b.y, b.w, b.h, b.grey, b.grey, b.grey, kBoxEntry);
  // The sprites' entries lie in the first view's part of the table, where that view's rectangle
  // clips the drawing: every panel is drawn at its own place on the whole screen.
  panel_draw_whole_screen(kSpriteTopEntry);
}
PSX_C(0x8006dc78, "Panel_Display", Panel_Display);
