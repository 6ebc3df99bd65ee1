// Trick scoring: the combo opened at take-off, each trick counted by id for its repeat scaling
// and handed to the heads-up display's combo list, the spin ollies and the banking of a landed
// combo (trick object, crowd, special meter), the lost combo of a bail, and the trick buffers'
// reset. The engine's gap and restart commands and the skater's own handlers reach it through
// their hooks.
#include "game/play/competition/competition.h"
#include "game/play/panel/panel.h"
#include "game/play/rails/rails.h"
#include "game/play/skater/rindo_internal.h"
#include "runtime/bios/libc_replacements.h"

using namespace rindo;

namespace {

constexpr s32 kSpinOllieTrick = 74;
constexpr s32 kSpinOllieMax = 7;
constexpr s32 kHalfTurnSpin = 1500;

s32& counted(s32* counts, s32 id) {
  static s32 none;
  if (id < 0 || id >= TRICK_IDS_COUNTED) return none = 0;
  return counts[id];
}

// The sum of the scores of the combo list's entries.
s32 combo_sum(const CRindo* s) {
  const CPanelData& p = s->panel;
  const s32 n = p.trick_count < 0 ? 0 : p.trick_count > PANEL_TRICKS ? PANEL_TRICKS : p.trick_count;
  s32 sum = 0;
  for (s32 i = 0; i < n; ++i) sum += p.tricks[i].score;
  return sum;
}

s32 combo_tricks(const CRindo* s) {
  const s32 n = s->panel.trick_count;
  return n < 0 ? 0 : n > PANEL_TRICKS ? PANEL_TRICKS : n;
}

// The landed combo total (+2660 of the skater).
s32 landed_total(const CRindo* s) { return s->panel.points_to_count; }

}  // namespace

s32 rindo_combo_value(const CRindo* self, s32 half_turns) {
  const s32 n = combo_tricks(self), sum = combo_sum(self);
  if (half_turns < 3) return mips_mul(half_turns + 2 * n, sum) / 2;
  return mips_mul(n + half_turns - 1, sum);
}

void CRindo_Trick_StartSequence(CRindo* self) {
  if (self->physics_state == STATE_WALL_RIDE || self->run_end_time == 0) return;
  self->sequence_open = 1;
  self->trick_lockout = 0;
  self->fall_line_frames = 15;
  if (self->physics_state != STATE_VERT) CRindo_ResetTrickBuffers(self);
  self->spins_locked = self->half_turns_uncounted = 0;
  Panel_TrickStart(self, 0);
  for (s32& c : self->combo_trick_counts) c = 0;
  if (GameMode == GAMEMODE_FREE_SKATE)
    for (s32& c : self->run_trick_counts) c = 0;
}

void CRindo_Trick_Trick(CRindo* self, s32 trick, const char* name, s32 score, s32 flags) {
  (void)flags;
  if (!self->sequence_open) return;
  if (GameMode == GAMEMODE_HORSE) self->run_end_time = 0;
  ++counted(self->run_trick_counts, trick);
  ++counted(self->combo_trick_counts, trick);
  const s32 points = score < 0 ? -score : CRindo_Trick_RepeatScore(self, trick, score);
  Panel_Trick(self, name, points, 0);
}

s32 CRindo_Trick_RepeatScore(CRindo* self, s32 trick, s32 score) {
  switch (counted(self->run_trick_counts, trick)) {
    case 0:
    case 1:
      return score;
    case 2:
      return mips_mul(score, 75) / 100;
    case 3:
      return score / 2;
    case 4:
      return score / 4;
    default:
      return score / 10;
  }
}

void CRindo_Trick_AddToLastTrick(CRindo* self, s32 points) {
  // The combo list's last entry: nothing while the list is empty (a grab in an air whose
  // sequence never opened), where the entry before the first would be written.
  if (self->panel.trick_count <= 0) return;
  Panel_AddToLastTrick(self, points);
}

void CRindo_Trick_PlayerInit(CRindo* self, s32 player) { Panel_PlayerInit(player, self); }

void CRindo_Trick_Land(CRindo* self) {
  static constexpr const char* kSpinOllies[kSpinOllieMax] = {"180 OLLIE", "360 OLLIE",  "540 OLLIE", "720 OLLIE",
                                                             "900 OLLIE", "1080 OLLIE", "MEGA OLLIE"};
  ++self->landings;
  self->board_spins = 0;
  if (!self->half_turns_uncounted && (self->spin_angle > kHalfTurnSpin || self->spin_angle < -kHalfTurnSpin))
    ++self->half_turns;
  if (self->half_turns == 1 && self->prev_state == STATE_VERT) self->half_turns = 0;
  CPanelData_TrickMessageRefresh(&self->panel);
  self->spins_locked = self->half_turns_uncounted = 0;
  const s32 h = self->half_turns;
  if (!self->scored && h != 0) {
    if (h > 0 && h <= kSpinOllieMax) CRindo_Trick_Trick(self, kSpinOllieTrick, kSpinOllies[h - 1], -50 * h, 0);
    self->half_turns = 0;
    self->scored = 1;
  }
  Panel_Land(self);
  const s32 total = landed_total(self);
  if (self->scored) {
    if (Item* item = ground_item(self)) {
      TrickOb_Hit(item, self, total);
      self->ground_item = nullptr;
    }
    if (GameMode == GAMEMODE_HORSE) {
      psx::printf("Setting Playtime to 0\n");
      self->run_end_time = 0;
    }
  }
  Crowd_TrickLanded(total);
  if (self->scored) {
    if (self->special_time == 0) {
      const s32 meter = self->special_meter + total;
      if (meter < SPECIAL_METER_FULL) {
        self->special_meter = meter;
      } else {
        self->special_meter = 0;
        self->special_time = SPECIAL_FRAMES;
      }
    } else {
      const s32 time = self->special_time + total / 5;
      self->special_time = time > SPECIAL_FRAMES ? SPECIAL_FRAMES : time;
    }
  }
  self->scored = 0;
  self->pending_trick = 0;
  self->half_turns = self->spin_angle = 0;
  self->sequence_open = 0;
}

void CRindo_Trick_Bail(CRindo* self) {
  if (GameMode == GAMEMODE_HORSE) self->run_end_time = 0;
  self->sequence_open = self->half_turns = self->spin_angle = 0;
  self->gap_count = 0;
  self->rail_gap = 0;
  self->board_spins = 0;
  self->spins_locked = self->half_turns_uncounted = 0;
  self->special_meter = self->special_time = 0;
  const s32 value = rindo_combo_value(self, 0);  // n x S: the half turns are already cleared
  if (value == 0) Crowd_Cheer(speed(self) >> 12);
  else Crowd_Bail(value);
  for (s32 id = 0; id < TRICK_IDS_COUNTED; ++id) {
    self->run_trick_counts[id] -= self->combo_trick_counts[id];
    self->combo_trick_counts[id] = 0;
  }
  Panel_Bail(self);
  self->scored = 0;
  self->pending_trick = 0;
  CRindo_Vibrate(self, 8, 1, 150);
}

void CRindo_ResetTrickBuffers(CRindo* self) {
  self->spin_queue = 0;
  self->history_read = self->history_write = 0;
  self->history_dirs[0] = self->history_buttons[0] = 0;
  self->tap_before_press = self->tap_before_release = 0;
  self->tap_prev_press = self->tap_prev_release = 0;
  if (game_ticks() - self->tap_latest_press > 8) {
    self->tap_latest_press = self->tap_latest_release = 0;
    self->tap_armed = 0;
  }
}

