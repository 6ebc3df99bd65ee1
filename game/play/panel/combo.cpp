// The combo bookkeeping: tricks join the running combo, a landing banks it into the points
// still to count, a bail loses it and lets its text fall.
#include <cstring>

#include "game/engine/text/text.h"
#include "game/play/panel/panel_internal.h"
#include "game/play/replay/replay.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

using namespace panel;

namespace {

// The running combo and its points are kept in the skater's own CPanelData, reached through the
// Panel_ entry points. Panel_TrickStart sets the status that CPanelData_Trick checks; tricks then
// pile up in the list until CPanelData_Land adds their value to points_to_count or CPanelData_Bail
// drops them. Banked points still uncounted move to score when the next combo begins. The value is
// worked out from the list, so both endings must take it before trick_count returns to 0.
constexpr s32 kTrickWord12 = 18;
constexpr s32 kValidStatusMax = 2;
constexpr s32 kCountDelay = 40;  // frames after a landing before the score counts up
constexpr int kStatusReports = 8;

CPanelData& own_panel(CRindo* skater) { return skater->panel; }

// The combo value of the listed tricks with the skater's half turns: (base x m) / 2.
u32 combo_value(const CPanelData& p, s32 base) {
  // The multiplier is in halves, hence the division: base 1000 with 3 tricks and 1 half turn gives
  // 1000 x 7 / 2 = 3500. Unsigned arithmetic makes an overflow wrap.
  return static_cast<u32>(base) * static_cast<u32>(panel_multiplier(p.trick_count, p.owner->half_turns)) / 2;
}

}  // namespace

s32 panel_multiplier(s32 tricks, s32 half_turns) {
  // A trick adds 2 and the first two half turns add 1 each; past those, a half turn adds 2. With 3
  // tricks, 2 half turns give 8 and 3 give 10.
  return half_turns <= 2 ? half_turns + 2 * tricks : 2 * (tricks + half_turns - 1);
}

void GraffitiColor(const CRindo* skater, u8* r, u8* g, u8* b) {
  // Outside this mode the caller's colour is left as it was.
  if (GameMode != GAMEMODE_GRAFFITI) return;
  const bool first = skater == Skater1;
  *r = first ? 80 : 128;
  *g = 80;
  *b = first ? 128 : 80;
}

void CTrick_Set(CTrick* self, const char* name, s32 score, s32 flags) {
  // The address is stored, not a copy, so the name must outlive the entry.
  self->name = psx_addr(name);
  self->score = score;
  self->flags = flags;
  self->word12 = kTrickWord12;
  self->message = 0;
}

s32 Panel_SumTrickScores(const CPanelData* panel) {
  s32 sum = 0;
  for (s32 i = 0; i < panel->trick_count && i < PANEL_TRICKS; ++i) sum += panel->tricks[i].score;
  return sum;
}

void CPanelData_Trick(CPanelData* self, const char* name, s32 score, s32 flags) {
  self->trick_added = 1;
  if (self->trick_status > kValidStatusMax) {
    LOG_UP_TO(kStatusReports, "Unexpected trick status: %d", self->trick_status);
  } else if (score > 0) {
    if (self->trick_count == 0) {
      // Points of the last landing that have not been counted up yet go in at once, so the reset
      // below does not lose them.
      self->score += static_cast<u32>(self->points_to_count);
      self->points_to_count = 0;
      self->last_combo_multiplier = 0;
      self->count_delay = 0;
    }
    // Entry 19 takes every trick after the 19th without counting it.
    CTrick_Set(&self->tricks[self->trick_count], name, score, flags);
    if (self->trick_count < PANEL_TRICKS_COUNTED) ++self->trick_count;
  }
  CPanelData_TrickMessage(self);
}

void CPanelData_Land(CPanelData* self) {
  self->trick_added = 0;
  self->text_fall = 0;
  const s32 n = self->trick_count;
  if (n > 0) {
    const s32 base = Panel_SumTrickScores(self);
    const u32 value = combo_value(*self, base);
    self->tricks_landed = static_cast<u16>(self->tricks_landed + n);
    self->last_combo_base = base;
    self->last_combo_multiplier = panel_multiplier(n, self->owner->half_turns);
    self->points_to_count = static_cast<s32>(static_cast<u32>(self->points_to_count) + value);
    // A tie keeps the earlier best and its text.
    if (value > self->best_combo_value) {
      self->best_combo_value = value;
      self->best_combo_tricks = static_cast<u16>(n);
      std::memcpy(self->best_combo_text, self->trick_text, sizeof self->best_combo_text);
    }
    self->trick_count = 0;
    self->count_delay = score_display_on() ? kCountDelay : 0;
    // In free skate a scoring landing starts the score afresh, so earlier combos do not add up.
    if (GameMode == GAMEMODE_FREE_SKATE && base != 0) self->score = 0;
  }
  Video_HighlightEnd(self->owner, self->points_to_count);
}

void CPanelData_Bail(CPanelData* self) {
  self->bails = static_cast<u16>(self->bails + 1);
  const u32 penalty = self->trick_count > 0 ? combo_value(*self, Panel_SumTrickScores(self)) : 0;
  // The lost combo is reported as a negative value; points banked earlier are not reduced.
  Video_HighlightEnd(self->owner, -static_cast<s32>(penalty));
  // Without a trick since the last landing or bail there is no text to drop.
  if (self->trick_added) {
    self->trick_added = 0;
    self->text_fall = 1;
    FallingTextEffect_init(&self->trick_text_effect);
  }
  self->trick_count = 0;
}

// ---- the skater's entry points --------------------------------------------------------------------

void Panel_PlayerInit(s32, CRindo* skater) {
  own_panel(skater).index = skater == static_cast<CRindo*>(SkaterList) ? 0 : 1;
}

void Panel_TrickStart(CRindo* skater, s32 status) {
  CPanelData& p = own_panel(skater);
  p.trick_status = status;
  p.text_half_turns = 0;
  Video_HighlightStart(skater);
}

void Panel_Trick(CRindo* skater, const char* name, s32 score, s32 flags) {
  CPanelData_Trick(&own_panel(skater), name, score, flags);
}

// Nothing to add to when the list is empty.
void Panel_AddToLastTrick(CRindo* skater, s32 points) {
  CPanelData& p = own_panel(skater);
  if (p.trick_count <= 0) return;
  p.tricks[p.trick_count - 1].score += points;
  CPanelData_TrickMessageRefresh(&p);
}

void Panel_Land(CRindo* skater) { CPanelData_Land(&own_panel(skater)); }
void Panel_Bail(CRindo* skater) { CPanelData_Bail(&own_panel(skater)); }
void Panel_Nop(s32) {}

void Panel_Nop2() {}
PSX_C(0x8006c4e8, "Panel_Nop2", Panel_Nop2);

void Panel_SwitchPrefix(const CRindo* skater, char* result) {
  const char first = image_string(roster_row(skater->roster_row).stance)[0];
  const bool regular = first == 'R' || first == 'r';
  const bool switch_bit = (skater->display_flags & RINDO_REGULAR_STANCE) != 0;
  // The prefix appears when the two disagree: an R stance with the bit clear, or another stance
  // with it set. The result buffer needs room for 8 characters, the closing zero included.
  std::strcpy(result, regular != switch_bit ? "SWITCH " : "");
}
