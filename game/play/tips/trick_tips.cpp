// The trick tips of career runs: the start-of-run tip, the situational tips that the skater's
// counters set off at least 600 frames apart, and their sliding display.
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/text/text.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay.h"
#include "game/play/tips/tips.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/startup/exe_tables.h"

namespace {

constexpr s32 kSpacing = 600, kShowFrames = 200, kUpHoldFrames = 150;
constexpr u32 kGrindTip = 8;

bool tips_on() { return CareerData.trick_tips != 0; }
// One bit per tip in a 32-bit mask, so tip numbers must stay below 32.
bool offered(u32 tip) { return tips_on() && !(current_level().tips_off & (1u << tip)); }

// The slot of a watched skater counter in the largest-value and rise arrays: its offset in the
// skater record from +536 on, in words; the grinds counter (+524) has slot 12.
constexpr u32 watch(u32 offset) { return (offset - 536) / 4; }
// Fixed by hand because 524 lies below 536: in watch() the unsigned subtraction would wrap to a
// huge index.
constexpr u32 kGrindsWatch = 12;

// Replaces whatever tip is on display and restarts its countdown; only the text pointers are
// stored.
void show(STrickTips* t, u32 header, u32 tip) {
  t->shown[0] = header;
  for (int k = 0; k < 3; ++k) t->shown[k + 1] = TrickTipTable[tip].lines[k];
  t->frames_left = kShowFrames;
}

void trigger(STrickTips* t, u32 tip) {
  if (t->frames < t->last_attempt + kSpacing) return;
  // Stamped before the checks below, so a tip that is switched off or already shown twice still
  // uses up the 600-frame gap. As Init sets it to 0, no situational tip appears in a run's first
  // 600 frames.
  t->last_attempt = t->frames;
  if (!offered(tip)) return;
  const u32 bit = 1u << tip;
  const bool seen_before = CareerData.tips_seen & bit;
  CareerData.tips_seen |= bit;
  if (CareerData.tips_twice & bit) return;
  // First showing sets only the seen bit, the second sets this one too, and from the third on the
  // test above returns.
  if (seen_before) CareerData.tips_twice |= bit;
  show(t, seen_before ? TrickTipHeaderSecond : TrickTipHeaderFirst, tip);
}

// True when the counter went above its largest value so far (which it becomes).
bool rose(STrickTips* t, u32 slot, s32 value) {
  if (value <= t->largest[slot]) return false;
  t->largest[slot] = value;
  return true;
}

// A watched counter's rise: above `limit` rises its tip is triggered and the count restarts.
void watch_counter(STrickTips* t, u32 offset, s32 value, s32 limit, u32 tip) {
  const u32 slot = watch(offset);
  if (!rose(t, slot, value)) return;
  // A jump of several in one frame counts as one rise. With limit 2 the third rise triggers, and
  // the count restarts even if trigger() drops the tip.
  if (++t->rises[slot] > limit) {
    trigger(t, tip);
    t->rises[slot] = 0;
  }
}

void start_of_run_tip(STrickTips* t) {
  for (u32 tip = 0; tip < TRICK_TIPS; ++tip) {
    if (TrickTipTable[tip].kind != 0 || (CareerData.tips_seen & (1u << tip))) continue;
    t->last_attempt = 0;
    // Only the first unseen general tip is considered. If the level turns it off it stays unseen
    // for a later run, and no other takes its place.
    if (offered(tip)) {
      CareerData.tips_seen |= 1u << tip;
      if (!(CareerData.tips_twice & (1u << tip))) show(t, TrickTipHeaderFirst, tip);
    }
    return;
  }
}

void TrickTips_Destructor(STrickTips*, s32) {}

}  // namespace

// Resets the run's state only; the seen bits live in CareerData and carry over to later runs.
void TrickTips_Init() {
  STrickTips& t = TrickTipsState;
  t.frames = t.last_attempt = 0;
  for (u32& line : t.shown) line = 0;
  t.frames_left = 0;
  for (s32& v : t.largest) v = 0;
  for (s32& v : t.rises) v = 0;
  t.up_held = 0;
  t.ready = 1;
}
PSX_C(0x8007236c, "TrickTips_Init", TrickTips_Init);

void TrickTips_Tick(STrickTips* t) {
  if (current_level().competition || replay_playing() || IdleCountdown == 0 || GameMode != GAMEMODE_CAREER) return;
  CRindo* s = static_cast<CRindo*>(SkaterList);
  t->skater = s;
  // Must come before the increment: frame 0 occurs once per Init, so the tip is chosen once per
  // run, even with no skater.
  if (t->frames == 0) start_of_run_tip(t);
  ++t->frames;
  if (!s) return;

  // A new grind marks tip 8 as seen and shown twice, so neither the start-of-run choice nor
  // trigger() will show it.
  if (rose(t, kGrindsWatch, s->grinds_in_air)) {
    CareerData.tips_seen |= 1u << kGrindTip;
    CareerData.tips_twice |= 1u << kGrindTip;
  }
  if (Controls[0].button[PAD_UP].held || Controls[1].button[PAD_UP].held) {
    // The 151st held frame triggers tip 1, then counting starts over.
    if (++t->up_held > kUpHoldFrames) {
      trigger(t, 1);
      t->up_held = 0;
    }
  } else {
    t->up_held = 0;
  }
  // Order sets priority: the first trigger in a frame stamps last_attempt, so later ones that
  // frame are dropped.
  watch_counter(t, 556, s->short_jumps, 4, 5);
  watch_counter(t, 536, s->bails, 2, 3);
  watch_counter(t, 540, s->perpendicular_bails, 2, 2);
  watch_counter(t, 548, s->rail_bails, 2, 9);
}

void TrickTips_Update() { TrickTips_Tick(&TrickTipsState); }
PSX_C(0x80072404, "TrickTips_Update", TrickTips_Update);

// Moves 40 per frame: 200 gives -380, 191 gives -20, 190 to 10 rest at 20, 9 gives -20 and 1 gives
// -340.
s16 TrickTips_X(s32 frames_left) {
  if (frames_left >= 191) return static_cast<s16>(((200 - frames_left) * 5 - 50) * 8 + 20);
  if (frames_left < 10) return static_cast<s16>(40 * frames_left - 380);
  return 20;
}

void TrickTips_Display() {
  STrickTips& t = TrickTipsState;
  if (t.shown[0] == 0) return;
  const s32 n = t.frames_left;
  if (n <= 0) {
    for (u32& line : t.shown) line = 0;
    return;
  }
  const s16 x = TrickTips_X(n);
  constexpr s32 kScale = 220;
  Mess_SetTextJustify(1);
  Mess_SetRGB(128, 128, 0, 0);
  Mess_SetScale(kScale);
  Mess_DrawPanelText(x, 100, psx_ptr<const char>(t.shown[0]), 1, 0, 0);
  // Rows sit 220 / 11 = 20 apart, at 120, 140 and 160; an empty line keeps its row.
  for (int k = 1; k <= 3; ++k)
    if (t.shown[k]) Mess_DrawPanelText(x, 100 + k * (kScale / 11), psx_ptr<const char>(t.shown[k]), 1, 0, 0);
  // The countdown runs only when drawn, so a tip lasts 200 displayed frames.
  if (--t.frames_left <= 0)
    for (u32& line : t.shown) line = 0;
}

// The heads-up display draws the tips before a one-view panel.

void TrickTips_StaticInit() { TrickTipsState.vtable = psx_owned_table("TrickTips"); }
PSX_OWN_VSLOT("TrickTips", 1, "TrickTips::~TrickTips", TrickTips_Destructor);
PSX_STATIC_INIT(TrickTips_StaticInit);

namespace {
void walk_tips(ExeTableWalk& walk) {
  for (u32 tip = 0; tip < TRICK_TIPS; ++tip)
    for (u32 l = 0; l < 3; ++l) walk.text(TrickTipTable_addr + tip * sizeof(STrickTip) + offsetof(STrickTip, lines) + 4 * l);
  walk.text(TrickTipHeaderFirst_addr);
  walk.text(TrickTipHeaderSecond_addr);
}
}  // namespace
EXE_TABLE_CHECK("table of trick tips", walk_tips);
