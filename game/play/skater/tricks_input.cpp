// Trick input in the air: the direction-tap memory and the ten-slot history of directions and
// trick buttons, double taps, the lookup of flips, grabs and specials in the trick table, their
// animation modes, firing at the score point, the hold bonus and the end of a trick; the trick
// flags and the hidden-skater unlock.
#include <cstring>

#include "game/play/skater/rindo_internal.h"
#include "game/play/skater/skater_cheats.h"
#include "runtime/startup/exe_tables.h"

using namespace rindo;

namespace {

// The read and write indexes run modulo this. Equal indexes mean an empty queue and the slot at
// the write index is still being filled, so at most nine can wait.
constexpr s32 kHistory = 10;
constexpr s32 kDirectionKeep = 20;   // frames a direction waits for a trick button, and back
constexpr s32 kTapHold = 19;         // a tap is released at most this long after its press
constexpr s32 kTapGap = 30;          // the next press comes sooner than this after the release
constexpr s32 kEndAnim = 14;

enum : s32 { DIR_UP = 1, DIR_DOWN = 2, DIR_LEFT = 4, DIR_RIGHT = 8 };

// Held directions add up, so up with right gives 9. The value is used directly as an offset into
// the trick ids and as a digit of a special's key.
s32 direction_mask(const CRindo* s) {
  s32 mask = 0;
  if (up_held(s)) mask |= DIR_UP;
  if (down_held(s)) mask |= DIR_DOWN;
  if (left_held(s)) mask |= DIR_LEFT;
  if (right_held(s)) mask |= DIR_RIGHT;
  return mask;
}

void clear_slot(CRindo* s, s32 i) {
  s->history_dirs[i] = s->history_buttons[i] = 0;
  s->history_dir_times[i] = s->history_button_times[i] = 0;
}

void clear_tap_memory(CRindo* s) {
  s->tap_before_dir = s->tap_before_press = s->tap_before_release = 0;
  s->tap_prev_dir = s->tap_prev_press = s->tap_prev_release = 0;
  s->tap_latest_press = s->tap_latest_dir = s->tap_latest_release = 0;
  s->tap_armed = 0;
}

// The tap memory and the history slot being written, from the directions of this frame.
void read_directions(CRindo* s, s32 mask) {
  const s32 now = game_ticks();
  // The first neutral frame after a press stamps its release. With no press recorded, a neutral
  // frame arms the memory, so a direction still held from before a clear does not count as a new
  // tap.
  if (mask == 0) {
    if (s->tap_latest_press == 0 || s->tap_latest_release != 0) s->tap_armed = 1;
    else s->tap_latest_release = now;
    return;
  }
  // A new press needs a release before it: rolling from one direction to another without a neutral
  // frame records no second tap. Each accepted press shifts the older taps back by one.
  if (s->tap_armed) {
    if (s->tap_latest_release != 0) {
      s->tap_before_dir = s->tap_prev_dir, s->tap_before_press = s->tap_prev_press;
      s->tap_before_release = s->tap_prev_release;
      s->tap_prev_dir = s->tap_latest_dir, s->tap_prev_press = s->tap_latest_press;
      s->tap_prev_release = s->tap_latest_release;
      s->tap_latest_dir = mask, s->tap_latest_press = now, s->tap_latest_release = 0;
    } else if (s->tap_latest_press == 0) {
      s->tap_latest_dir = mask, s->tap_latest_press = now, s->tap_latest_release = 0;
    }
  }
  const s32 w = s->history_write;
  s->history_dirs[w] = mask;
  s->history_dir_times[w] = now;
  // A button pressed ahead of its direction survives 20 ticks: pressed at 100, it still pairs with
  // a direction at 120 and is dropped at 121.
  if (s->history_buttons[w] && now - s->history_button_times[w] > kDirectionKeep) s->history_buttons[w] = 0;
}

// The slot being written has a button (and a direction): a double tap is folded in and the
// slot is queued.
void examine_slot(CRindo* s) {
  const s32 w = s->history_write;
  if (!s->history_buttons[w] || s->input_cooldown != 0) return;
  // The earlier tap is the previous one, the latest being the direction now in the slot. The gap
  // runs to the last frame that direction was held, not to its press. Up pressed at 100 and
  // released at 110, then right last held at 125, passes (10 <= 19, 15 < 30) and stores 8 | 1 << 4
  // = 24.
  const s32 t = s->tap_prev_release, dir_time = s->history_dir_times[w];
  if (t != 0 && t < dir_time && t - s->tap_prev_press <= kTapHold && dir_time - t < kTapGap)
    s->history_dirs[w] |= s->tap_prev_dir << 4;
  // Clearing the taps keeps one double tap from being folded into the next slot as well.
  clear_tap_memory(s);
  s->history_write = (w + 1) % kHistory;
  clear_slot(s, s->history_write);
  s->input_cooldown = 3;
}

// The button value is 1 for grab, 2 for flip and 3 for both. A slot is queued once it has a
// direction and a button, in either order.
void read_buttons(CRindo* s) {
  const s32 value = (held(s, PAD_GRAB) ? 1 : 0) + (held(s, PAD_FLIP) ? 2 : 0);
  const s32 w = s->history_write;
  if (value == 0) {
    // The cooldown counts down only on frames with neither button held, so holding a button cannot
    // queue slot after slot. Clearing the slot also discards the direction written earlier in the
    // same frame.
    if (s->input_cooldown > 0) {
      --s->input_cooldown;
      clear_slot(s, w);
    } else if (s->history_dirs[w]) {
      examine_slot(s);
    }
    return;
  }
  s->history_buttons[w] = value;
  s->history_button_times[w] = game_ticks();
  if (!s->history_dirs[w]) return;
  if (game_ticks() - s->history_dir_times[w] <= kDirectionKeep) examine_slot(s);
  else s->history_dirs[w] = 0;
}

// The trick starts: its animation in its mode, the pending word, the trick flags.
void start_trick(CRindo* s, s32 id, bool flip) {
  const STrick* t = trick_record(id);
  s->rate = t->speed;
  // For example, grab id 18 without a hold frame gives 0x20000000 | 0x4000 | 0x12 = 0x20004012.
  u32 pending = (flip ? PENDING_FLIP : PENDING_GRAB) | (static_cast<u32>(id) & PENDING_ID);
  if (t->hold_frame) {
    pending |= MODE_HOLD_FRAME;
    CRindo_Debug_RunAnim2(s, static_cast<u32>(t->anim), 0, t->hold_frame);
  } else {
    pending |= flip ? MODE_PLAIN : MODE_GRAB;
    CRindo_Debug_RunAnim(s, static_cast<u32>(t->anim));
  }
  s->pending_trick = pending;
  s->in_trick = 1;
  s->scored = 0;
  // Blocks the next queued slot until this trick reaches its score point.
  s->may_chain = 0;
  s->trick_start_time = game_ticks();
  clear_slot(s, s->history_read);
  s->history_read = (s->history_read + 1) % kHistory;
  // Must come after the pending word is stored, because the flags may rewrite its kind and mode.
  CRindo_SetTrickFlags(s, t);
}

bool filled(s32 id) {
  const STrick* t = trick_record(id);
  return t && t->anim != TRICK_EMPTY_ANIM;
}

// The queued slot at the read index starts its trick; an empty trick slot stays queued.
void consume(CRindo* s) {
  const s32 r = s->history_read;
  const s32 cur = s->history_dirs[r], b = s->history_buttons[r], d = cur & 15;
  if (s->special_time != 0 && (cur >> 4) != 0) {
    // The key packs the earlier tap, the direction and the buttons: up, then right with grab, is
    // 256 + 8 * 16 + 1 = 385 plus the base. Without a match the slot falls through to the ordinary
    // trick of its last direction.
    const s32 id = rindo_find_special(b + special_base(s) + (cur >> 4) * 256 + d * 16);
    if (id) {
      const STrick* t = trick_record(id);
      start_trick(s, id, b == 2);
      // The spins are set after start_trick, since the trick's flags can empty the spin queue and
      // would wipe turns added earlier. The half turns change sign in switch stance.
      s->board_spins = t->body_spins + (t->spin_rate < 0 ? 1 : 0);
      s->board_spin_rate = t->spin_rate;
      s->board_spin_angle = 0;
      s->spin_queue += switch_stance(s) ? -t->half_turns : t->half_turns;
      return;
    }
  }
  // Both buttons together count as a grab. Right with grab looks up id 16 + 8 = 24, and up with
  // flip looks up id 1.
  if ((b == 1 || b == 3) && filled(TRICK_GRAB_SLOTS + d)) start_trick(s, TRICK_GRAB_SLOTS + d, false);
  else if (b == 2 && filled(d)) start_trick(s, d, true);
}

const STrick* pending_record(const CRindo* s) {
  return trick_record(static_cast<s32>(s->pending_trick & PENDING_ID));
}

// Setting scored makes later calls for the same trick do nothing, so the score point may be passed
// on many frames.
void fire(CRindo* s) {
  CRindo_Trick_FirePending(s);
  s->scored = 1;
}

void fire_at_score_point(CRindo* s) {
  const u32 pending = s->pending_trick, mode = pending & PENDING_MODE;
  const STrick* t = pending_record(s);
  // A grab or hold-frame trick that has played out may chain, which also makes the last branch
  // below score it.
  if (s->finished && (mode == MODE_GRAB || mode == MODE_HOLD_FRAME)) s->may_chain = 1;
  if (s->direction < 0) {
    s->may_chain = 1;
    fire(s);
    return;
  }
  // With 30 frames and a score_early of 5 the score point is frame 24. Grabs without a hold frame
  // do not use it; they score once their animation finishes.
  const s32 end = s->frame_count - 1 - (t ? t->score_early : 0);
  const bool at_end = s->frame >= end;
  if ((pending & PENDING_GRAB) && t && t->hold_frame && at_end) {
    s->may_chain = 1;
    fire(s);
  } else if ((pending & PENDING_FLIP) && at_end) {
    s->may_chain = 1;
    fire(s);
  } else if (s->may_chain) {
    fire(s);
  }
}

// Leaves the trick running during a grind. Otherwise only the held bit is dropped from the pending
// word; the id and kind stay.
void end_trick(CRindo* s) {
  if (s->grinding) return;
  s->pending_trick &= ~PENDING_HELD;
  s->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim(s, kEndAnim);
  s->in_trick = 0;
}

// A finished animation: a released grab plays back and ends, a hold-frame trick holds while its
// button is held, a plain flip ends.
void finish(CRindo* s) {
  u32& pending = s->pending_trick;
  const STrick* t = pending_record(s);
  switch (pending & PENDING_MODE) {
    case MODE_GRAB:
      // The returning bit tells the two finishes of a grab apart: the first waits for the button's
      // release and then runs the animation back to frame 0, the second ends the trick.
      if (pending & PENDING_RETURNING) {
        end_trick(s);
      } else if (!held(s, PAD_GRAB)) {
        pending |= PENDING_RETURNING;
        CRindo_Debug_RunAnim2(s, s->anim, s->frame, 0);
      }
      break;
    case MODE_HOLD_FRAME:
      if (held(s, (pending & PENDING_GRAB) ? PAD_GRAB : PAD_FLIP)) break;
      // On release the animation continues from the hold frame, so finishing beyond that frame
      // means the rest has played.
      if (!t || s->frame > t->hold_frame) end_trick(s);
      else CRindo_Debug_RunAnim2(s, s->anim, t->hold_frame, -1);
      break;
    default:
      end_trick(s);
      break;
  }
}

}  // namespace

void CRindo_HandleTricksNew(CRindo* self) {
  CRindo* s = self;
  if (!s->in_trick && !s->tricks_allowed) s->air_tricks = 0;
  if (s->trick_lockout > 0) {
    --s->trick_lockout;
    return;
  }
  // While a special's board spin is under way nothing below runs, neither input nor the trick's
  // end.
  if (s->board_spin_angle != 0) return;
  // Read ahead of the state test, so the tap memory stays current even where no trick may start.
  read_directions(s, direction_mask(s));
  const s32 state = s->physics_state;
  if (s->bailing || !s->tricks_allowed || state == STATE_GRIND || state == STATE_WALL_RIDE ||
      state == STATE_HAND_PLANT) {
    s->input_cooldown = 0;
    return;
  }
  read_buttons(s);
  // A slot queued during a trick waits here until that trick may chain.
  if (s->history_read != s->history_write && (!s->in_trick || s->may_chain)) consume(s);
  if (!s->in_trick) return;
  // The order matters: firing sets the held bit, the next line drops it if the button is already
  // up, and only then is the bonus paid. Once dropped, pressing again does not bring it back.
  // Finishing comes last, so a trick can score on its final frame.
  fire_at_score_point(s);
  if (!held(s, (s->pending_trick & PENDING_GRAB) ? PAD_GRAB : PAD_FLIP)) s->pending_trick &= ~PENDING_HELD;
  if (!s->hold_bonus_off) CRindo_Trick_HoldBonus(s);
  if (s->finished) finish(s);
}

s32 rindo_find_special(s32 key) {
  for (s32 id = TRICK_FIRST_SPECIAL; id < TRICK_IDS; ++id) {
    const STrick* t = trick_record(id);
    // The signed test stops at the end record, whose first word reads as -1. Returning 0 for no
    // match is unambiguous because specials start at 32.
    if (static_cast<s32>(t->key) <= 0) break;
    if ((t->key & TRICK_KEY_MASK) == static_cast<u32>(key)) return id;
  }
  return 0;
}

void CRindo_SetTrickFlags(CRindo* self, const STrick* trick) {
  const u32 k = trick->key;
  self->spins_locked = (k & TRICK_LOCK_SPINS) ? 1 : 0;
  self->half_turns_uncounted = (k & TRICK_SPINS_UNCOUNTED) ? 1 : 0;
  self->hold_bonus_off = (k & TRICK_NO_HOLD_BONUS) ? 1 : 0;
  if (k & TRICK_LOCK_SPINS) self->spin_queue = 0;
  // Only the id and the low flag bits survive: 0x20004012 becomes 0x80002012. The trick then
  // scores at its score point and ends with its animation instead of being held.
  if (k & TRICK_AS_FLIP)
    self->pending_trick = (self->pending_trick & ~(PENDING_GRAB | PENDING_MODE)) | PENDING_FLIP | MODE_PLAIN;
  self->pending_switch = (k & TRICK_SWITCH_AT_START) ? 1 : 0;
  self->pending_flip = (k & TRICK_FLIP_AT_START) ? 1 : 0;
}

void CRindo_Trick_FirePending(CRindo* self) {
  if (self->scored) return;
  // Played before the kind is checked, so these animations sound even when the pending word holds
  // no flip or grab.
  if (self->anim >= 62 && self->anim <= 66) play(162);
  const u32 pending = self->pending_trick;
  if (!(pending & (PENDING_GRAB | PENDING_FLIP))) return;
  const STrick* t = pending_record(self);
  if (!t) return;
  ++self->air_tricks;
  CRindo_Trick_Trick(self, static_cast<s32>(pending & PENDING_ID), psx_ptr<const char>(t->name), t->score, 0);
  // Opens the hold bonus for grabs and for flips with a hold frame.
  if ((pending & PENDING_GRAB) || t->hold_frame) self->pending_trick |= PENDING_HELD;
}

void CRindo_Trick_HoldBonus(CRindo* self) {
  const u32 pending = self->pending_trick;
  if (!(pending & PENDING_HELD) || !(pending & (PENDING_GRAB | PENDING_FLIP))) return;
  const STrick* t = pending_record(self);
  if (!t) return;
  // Paid on each frame the trick is held, at the repeat scale its firing has already counted. A
  // score of 200 adds 10 a frame the first time and 150 / 20 = 7 the second; a scaled score below
  // 20 adds nothing.
  const s32 bonus = CRindo_Trick_RepeatScore(self, static_cast<s32>(pending & PENDING_ID), t->score) / 20;
  if (bonus) CRindo_Trick_AddToLastTrick(self, bonus);
}

// Computes no angle: it compares the code and, on a match, overwrites the roster row and trick ids
// 63 to 65, the last three before the table's end record.
s32 arccos(u32 code) {
  if (code != kHiddenSkaterCode) return 0;
  static_assert(sizeof(SRosterRecord) == sizeof(u8[340]));
  std::memcpy(&Roster[HIDDEN_SKATER_ROW], &HiddenSkaterProfile, sizeof(SRosterRecord));
  std::memcpy(trick_record(HIDDEN_SKATER_FIRST_TRICK), &HiddenSkaterTricks, sizeof(STrick) * 3);
  return 0;
}

namespace {
void walk_hidden_skater(ExeTableWalk& walk) {
  exe_walk_roster_record(walk, HiddenSkaterProfile_addr);
  for (u32 i = 0; i < 3; ++i) walk.text(HiddenSkaterTricks_addr + i * sizeof(STrick) + offsetof(STrick, name));
}
}  // namespace
EXE_TABLE_CHECK("hidden skater's profile", walk_hidden_skater);
