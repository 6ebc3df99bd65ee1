// Grinds and rails: taking the rail the rail manager offers (a bail for a skater that arrives
// mid-trick, a hand plant on a lip, or a grind chosen by the directions held, a boardslide when
// the rail crosses the board, or a special grind), moving along the rail segment by segment
// with the grind points, the balance and the way off at the rail's end or a sharp bend, and the
// rail's trick object.
#include <cstdlib>

#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/rails/rails.h"
#include "game/play/skater/rindo_internal.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "runtime/startup/exe_tables.h"

using namespace rindo;

namespace {

constexpr s32 kPlantAnim = 34, kEndAnim = 14;
// On the 4096 scale of unit vectors this is the cosine of about 50 degrees: a 45 degree bend gives
// 2896 and is followed, a 60 degree one gives 2048 and ends the grind.
constexpr s32 kBendDot = 2633;     // segments turning more than this leave the rail
constexpr s32 kRaise = 25 * ONE;   // the skater rides this far above the rail
// The cosine of about 45.6 degrees: the rail counts as crossing the board when it lies closer than
// that to the skater's right axis, on either side.
constexpr s32 kBoardslideDot = 2866;
constexpr s32 kBalanceLimit = 4000;
constexpr u32 kGrindWord = 0x80001000u;
constexpr s32 kNoGrace = 10000;

enum : s32 {
  GRIND_FS_BOARDSLIDE = 2, GRIND_BS_BOARDSLIDE = 3, GRIND_5_0 = 4, GRIND_NOSEGRIND = 5, GRIND_50_50 = 6,
  GRIND_SMITH = 7, GRIND_CROOKED = 8,
};
enum : s32 { KIND_ALONG = 0, KIND_BACKSIDE = 1, KIND_FRONTSIDE = 2 };

// The next rail node of a node (-1 at the rail's end).
s32 next_node(s32 node) {
  const s32 next = Rail_NextNode(Trig_GetLinksPointer(node));
  return next >= 0 && next < TrigNodeCount ? next : -1;
}

CVector node_position(s32 node) {
  CVector p{};
  Trig_GetPosition(p, node);
  return p;
}

// The special grind (or hand plant) keyed by the last two directions with both buttons.
s32 special_on_rail(const CRindo* s) {
  // The latest tap must be under 35 ticks old and the one before it at most 44. With directions 2
  // then 4 and a base of 0x2000 the key is 0x200 + 0x2000 + 3 + 0x40 = 0x2243.
  const s32 now = game_ticks();
  if (!s->special_time || now - s->tap_latest_press >= 35 || now - s->tap_prev_press > 44) return 0;
  return rindo_find_special(s->tap_prev_dir * 256 + special_base(s) + 3 + s->tap_latest_dir * 16);
}

void drop_offer(CRindo* s) { s->rail_offered = 0; }

// Needs an open trick sequence and gives the offer up if none can be opened. A special that is not
// a hand plant counts as none and gives the plain 1000-point trick.
void hand_plant(CRindo* s, s32 special) {
  s->rate = ANIM_SPEED_1;
  s->plant_hold = 0;
  if (!s->sequence_open) CRindo_Trick_StartSequence(s);
  if (!s->sequence_open) return drop_offer(s);
  const STrick* t = special ? trick_record(special) : nullptr;
  if (!t || !(t->key & TRICK_HAND_PLANT)) {
    CRindo_Trick_Trick(s, 79, "Handplant", 1000, 0);
    CRindo_Debug_RunAnim1(s, kPlantAnim, 8);
  } else {
    CRindo_Trick_Trick(s, special, psx_ptr<const char>(t->name), t->score, 0);
    CRindo_Debug_RunAnim(s, static_cast<u32>(t->anim));
    play(162);
  }
  s->pending_trick |= PENDING_GRAB | PENDING_HELD;
  CRindo_StateTransition(s, STATE_HAND_PLANT);
  play(38);
  item_position(s) = s->rail_point;
  item_position(s).y -= 30;  // raised (y grows downwards) by 30 in the raw fixed point
  CRindo_TrickObRail(s);
  s->velocity.x = s->velocity.z = 0;
  s->velocity.y = -s->velocity.y;
  s->rail_left = s->offered_rail;
}

void leave_rail(CRindo* s) {
  CRindo_StateTransition(s, STATE_AIR);
  s->rail_jump_cooldown = 5;
  s->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim(s, kEndAnim);
  s->grinding = 0;
  s->rail_offered = 0;
  s->tricks_allowed = 1;
  s->in_trick = 0;
  if (s->rail_sound == 1 && s->grind_kind == KIND_ALONG) play(16);
}

void run_grind_anim(CRindo* s, u32 anim, s32 from = 0, s32 to = -1) {
  s->rate = ANIM_SPEED_1;
  CRindo_Debug_RunAnim2(s, anim, from, to);
}

// A finished grind animation goes on: its follow-up, a wobbling hold, or again.
void continue_anim(CRindo* s) {
  if (!s->finished) return;
  const s32 base = special_base(s);
  const bool plain_base = base == 0 || base == 0x6000;
  switch (s->anim) {
    case 17:
      // Both boardslides start animation 17, one running it whole and the other just frames 1 to
      // 8, so the frame it ended on tells which follow-up belongs to it.
      CRindo_Debug_RunAnim(s, s->frame < 16 ? 37 : 39);
      break;
    case 37:
      CRindo_Debug_RunAnim(s, 38);
      break;
    case 40:
    case 67:
      CRindo_Debug_RunAnim1(s, 40, plain_base ? 0 : 3);
      break;
    case 41:
    case 68:
      CRindo_Debug_RunAnim1(s, 41, plain_base ? 0 : 5);
      break;
    case 70:
      CRindo_Debug_RunAnim(s, 42);
      break;
    case 57:
      s->frame = static_cast<s16>(PingPong(8, 10, 15));
      break;
    case 58:
      s->frame = static_cast<s16>(PingPong(6, 8, 15));
      break;
    case 62:
    case 63:
    case 64: {
      struct Wobble {
        s32 base, from, to, rate;
      };
      static constexpr Wobble kWobbles[] = {
          {0x5000, 14, 16, 15}, {0x2000, 23, 25, 15}, {0x4000, 6, 18, 20}, {0x6000, 21, 23, 15}, {0x8000, 10, 12, 15}};
      bool held_frame = false;
      for (const Wobble& w : kWobbles)
        if (w.base == base) s->frame = static_cast<s16>(PingPong(w.from, w.to, w.rate)), held_frame = true;
      if (!held_frame) CRindo_Debug_RunAnim(s, s->anim);
      break;
    }
    default:
      CRindo_Debug_RunAnim(s, s->anim);
      break;
  }
}

CVector scaled(const CVector& u, s32 k) { return {fixmul(u.x, k), fixmul(u.y, k), fixmul(u.z, k)}; }

// The parameter of a point along a segment direction, by its largest component: the offset
// divided by that component, times 4096.
s32 along_axis(const CVector& offset, const CVector& u) {
  // Dividing by the largest component keeps the divisor away from zero, as long as u is not the
  // zero vector. The quotient is cut to whole units before scaling: an offset of 411000 with u.x =
  // 4096 gives 100, then 409600.
  const s32 ax = std::abs(u.x), ay = std::abs(u.y), az = std::abs(u.z);
  if (ax >= ay && ax >= az) return mips_div(offset.x, u.x) * ONE;
  if (ay >= az) return mips_div(offset.y, u.y) * ONE;
  return mips_div(offset.z, u.z) * ONE;
}

// The segment of the rail that ends at `node`, walked from the rail's first node; -1 when the
// node is the first or the walk finds none within the node count.
s32 segment_before(const CRindo* s, s32 node) {
  s32 n = s->offered_rail;
  for (s32 steps = 0; n >= 0 && steps <= TrigNodeCount; ++steps) {
    const s32 next = next_node(n);
    if (next == node) return n;
    n = next;
  }
  return -1;
}

CVector unit(const CVector& a, const CVector& b) { return normalised(b - a); }

// Moves the skater along the rail for this frame; the direction of the last segment, and the
// speed along it.
void follow_rail(CRindo* s, CVector& u, s32& along) {
  const CVector g{0, 13000, 0};
  // One pass handles one segment. When the step would cross a node, the skater is put above that
  // node, rail_segment changes and the next pass tests again; the loop ends by integrating or by
  // leaving the rail.
  for (s32 pass = 0;; ++pass) {
    if (pass > TrigNodeCount) return leave_rail(s);  // links that cycle through short segments
    const s32 node = s->rail_segment, next = next_node(node);
    if (next < 0) return leave_rail(s);
    const CVector a = node_position(node), b = node_position(next);
    u = unit(a, b);
    const bool crossed_at_once = u == CVector{0, 0, 0};  // two nodes at one position
    s32 v = dot_fixed(u, s->velocity);
    // Gravity and the speed aids belong to the frame, not to the segment; in later passes they
    // would be added again for each node crossed.
    if (pass == 0) {
      s->acceleration += g;
      // A skater at rest gets a start. Below 60000 either way the speed is then pushed towards the
      // segment's lower end, since y grows downwards, or raised by a quarter on a level one: 8000
      // becomes 10000.
      if (v == 0) v = 1000;
      if (v > -60000 && v < 60000) {
        if (u.y > 0) v += 2000;
        else if (u.y < 0) v -= 2000;
        else v = mips_mul(v, 5) / 4;
      }
    }
    along = v;
    s->acceleration = scaled(u, dot_fixed(u, s->acceleration));
    s->velocity = scaled(u, v);
    const s32 length = crossed_at_once ? 0 : along_axis(b - a, u);
    // Where this frame's step would end, measured from node a. On a 100-unit segment along x, a
    // skater 90 units in with v = 61440 (15 units) gets 430080, past the length of 409600, and
    // goes on to the next node.
    const s32 t = crossed_at_once ? 0 : along_axis(item_position(s) - a, u) + v;
    if (!crossed_at_once && t >= 0 && t <= length) return rindo_integrate(s);
    if (!crossed_at_once && t < 0) {
      const s32 before = segment_before(s, node);
      if (before < 0 || dot_fixed(unit(node_position(before), a), u) < kBendDot) return leave_rail(s);
      s->rail_segment = before;
      item_position(s) = a - CVector{0, kRaise, 0};
      continue;
    }
    const s32 after = next_node(next);
    if (after < 0 || dot_fixed(unit(b, node_position(after)), u) < kBendDot) return leave_rail(s);
    s->rail_segment = next;
    item_position(s) = b - CVector{0, kRaise, 0};
  }
}

void balance(CRindo* s) {
  const s32 e3 = rindo_attribute(s, 3);
  const s32 t = s->rail_time + 60;
  s32& a = s->balance_angle;
  // The lean feeds on itself, so a large one keeps growing, faster with a longer rail_time and
  // slower with a higher attribute 3. With rail_time 20, attribute 3 at 0, drift 20 and angle 280
  // the sum is 20 + 280 + 80 * 10 / 80 = 310.
  a = mips_mul(t, s->balance_drift) / 80 + a + mips_mul(t, a / (3 * e3 + 28)) / 80;
  const bool left = left_held(s), right = right_held(s);
  if (!left && !right) {
    // CRindo_StartGrind clears this, so a direction held to choose the grind does not push the
    // balance until both sides have been released once.
    s->balance_armed = 1;
    if (std::abs(s->balance_drift) < 20 - e3) {
      const s32 range = 80 - 3 * e3;
      s->balance_drift = Redbook_Rnd(range) - range / 2;
    }
  } else if (s->balance_armed) {
    s->balance_drift += left ? -20 : 20;
  }
}

}  // namespace

// Takes 15 percentage points off the drift per point of attribute 3, then scales it by rail_time.
// A drift of 40 with attribute 3 at 2 and rail_time 100 gives 28, then 28 * 160 / 80 = 56.
s32 rindo_grind_drift(const CRindo* self, s32 drift) {
  return mips_mul(mips_mul(100 - 15 * rindo_attribute(self, 3), drift) / 100, self->rail_time + 60) / 80;
}

// Works as a chain of refusals: button, state and cooldown first, then a bail for a trick caught
// too early; what is left becomes a hand plant or a grind. CRindo_DoPhysics calls it before the
// state handler, so a rail taken here is ridden in the same frame.
void CRindo_HandleStickToRail(CRindo* self) {
  CRindo* s = self;
  // A released grind button also ends the jump's pause guard.
  if (!held(s, PAD_GRIND)) {
    s->pause_time = 0;
    drop_offer(s);
  } else if (s->bailing || (s->physics_state == STATE_VERT && s->velocity.y > 0) || s->pause_time2) {
    drop_offer(s);
  }
  // The count is lowered before the test, so a cooldown of 5 refuses four calls and lets the fifth
  // take a rail.
  if (s->rail_jump_cooldown > 0 && --s->rail_jump_cooldown > 0) {
    s->grinding = 0;
    drop_offer(s);
  }
  if (!s->rail_offered || s->grinding) return drop_offer(s);
  s->rail_jump_cooldown = 0;
  if (s->physics_state == STATE_GROUND) s->half_turns = s->spin_angle = 0;

  if (s->board_spins == 0) {
    // From this frame on the trick counts as finished: 30 frames with a grace of 6 give 24, so
    // frame 20 bails and frame 24 passes. Without a pending flip or grab the limit stays out of
    // reach, and a skater in a trick then needs may_chain.
    s32 limit = kNoGrace;
    if (s->pending_trick & (PENDING_FLIP | PENDING_GRAB))
      if (const STrick* t = trick_record(static_cast<s32>(s->pending_trick & PENDING_ID))) limit = s->frame_count - t->grace;
    if (s->in_trick && !s->may_chain && s->frame < limit) {
      CRindo_Bail(s, 0, 0);
      ++s->landings_bailed;
      return;
    }
    if (s->in_trick) {
      // Has to come before CRindo_StartGrind, which overwrites pending_trick.
      CRindo_Trick_FirePending(s);
      s->scored = 1;
    }
  } else if (rindo_off_turn(s)) {
    CRindo_Bail(s, 0, 0);
    ++s->landings_bailed;
    return;
  }

  const s32 special = special_on_rail(s);
  // A hand plant needs a climb on a steep face: the up axis more than about 43 degrees from the
  // vertical and the right axis within 30 degrees of level, with up held.
  if (s->velocity.y < 0 && std::abs(s->up.y) < 3000 && std::abs(s->right.y) < 2048 && held(s, PAD_UP))
    return hand_plant(s, special);
  if (s->sequence_open) CRindo_StartGrind(s, special);
  else drop_offer(s);
}

void CRindo_StartGrind(CRindo* self, s32 special) {
  CRindo* s = self;
  const STrick* t = special ? trick_record(special) : nullptr;
  // A hand-plant special that did not meet the plant's conditions falls back to a grind chosen by
  // the directions.
  if (t && (t->key & TRICK_HAND_PLANT)) t = nullptr, special = 0;
  CRindo_FlipToVelocity(s);
  s->balance_armed = 0;
  item_position(s) = s->rail_point - CVector{0, kRaise, 0};
  s->rail_offered = 0;
  s->grinding = 1;
  s->rail_left = s->offered_rail;
  s->grind_point = s->rail_start = item_position(s);
  // rail_time also rises each frame and returns to 0 on the ground, so a long combo gets harder to
  // balance. From 50, the same rail again gives 90, and another rail gives 20 with the drift
  // cleared.
  if (s->offered_rail == s->last_grind_rail) {
    s->rail_time += 40;
  } else {
    s->rail_time = s->rail_time > 30 ? s->rail_time - 30 : 0;
    s->balance_drift = 0;
    s->last_grind_rail = s->offered_rail;
  }
  s->balance_drift = rindo_grind_drift(s, s->balance_drift);
  ++s->grinds_in_air;
  s->velocity += s->rail_direction * (rindo_attribute(s, 1) + 5);
  if (s->rail_sound == 1) play(36 + Redbook_Rnd(2));
  else if (s->rail_sound == 2) play(38 + Redbook_Rnd(2));
  CRindo_StateTransition(s, STATE_GRIND);
  s->in_trick = 1;
  ++s->air_tricks;
  ++s->grinds;
  CRindo_TrickObRail(s);
  s32 d = dot_fixed(s->rail_direction, s->right);
  s->smith_lean = 0;
  if (t) {
    play(162);
    s->pending_trick = kGrindWord;
    CRindo_Trick_Trick(s, special, psx_ptr<const char>(t->name), t->score, 0);
    s->scored = 1;
    s->grind_kind = KIND_ALONG;
    s->grind_index = 0;
    if (t->hold_frame) run_grind_anim(s, static_cast<u32>(t->anim), 0, t->hold_frame);
    else run_grind_anim(s, static_cast<u32>(t->anim));
    return;
  }
  s32 index = GRIND_50_50;
  s32 kind = KIND_ALONG;
  if (d > kBoardslideDot || d < -kBoardslideDot) {
    if (switch_stance(s)) {
      d = -d;
      s->display_flags &= ~RINDO_REGULAR_STANCE;
    }
    index = d >= 0 ? GRIND_BS_BOARDSLIDE : GRIND_FS_BOARDSLIDE;
    kind = d >= 0 ? KIND_BACKSIDE : KIND_FRONTSIDE;
  } else {
    // Down is tested first and so wins when up is held as well; a side direction only modifies up
    // or down, and alone leaves the 50-50.
    const bool up = up_held(s), down = down_held(s), side = left_held(s) || right_held(s);
    if (down && side) {
      index = GRIND_SMITH;
      s->smith_lean = left_held(s) ? -180 : 180;
    } else if (down) {
      index = GRIND_5_0;
    } else if (up && side) {
      index = GRIND_CROOKED;
    } else if (up) {
      index = GRIND_NOSEGRIND;
    }
  }
  s->pending_trick = kGrindWord;
  s->grind_index = index;
  CRindo_Trick_Trick(s, GRIND_FIRST_TRICK + index, psx_ptr<const char>(GrindNames[index]), GrindScores[index], 0);
  s->scored = 1;
  switch (index) {
    case GRIND_FS_BOARDSLIDE: run_grind_anim(s, 17, 1, 8); break;
    case GRIND_BS_BOARDSLIDE: run_grind_anim(s, 17); break;
    case GRIND_5_0: run_grind_anim(s, 67); break;
    case GRIND_NOSEGRIND: run_grind_anim(s, 68); break;
    case GRIND_SMITH: run_grind_anim(s, 58); break;
    case GRIND_CROOKED: run_grind_anim(s, 57); break;
    default: run_grind_anim(s, 70); break;
  }
  s->grind_kind = kind;
}

void CRindo_DoOnRailPhysics(CRindo* self) {
  CRindo* s = self;
  continue_anim(s);
  CRindo_Vibrate(s, 2, 0, 1);
  const s32 base = special_base(s);
  const bool special_anim = s->anim >= 62 && s->anim <= 64;
  if (s->grind_kind == KIND_ALONG && (!special_anim || (base != 0x2000 && base != 0x5000 && base != 0x6000)) &&
      Bit_LiveCount < 200) {
    const CVector offset{0, kRaise, 0};
    CGrindSpark_Burst(s, &item_angles(s), &offset, 9, false);  // nine from the board, along its angles
  }
  s->acceleration = {0, 0, 0};
  // More than 30 units in a straight line from the last mark adds a fifth of what
  // CRindo_Trick_RepeatScore returns: 500 adds 100. The mark then moves here.
  if (speed_of(item_position(s) - s->grind_point) > 30 * ONE) {
    const s32 index = s->grind_index >= 0 && s->grind_index < 10 ? s->grind_index : 0;
    CRindo_Trick_AddToLastTrick(s, CRindo_Trick_RepeatScore(s, GRIND_FIRST_TRICK + index, GrindScores[index]) / 5);
    s->grind_point = item_position(s);
  }
  CVector u{};
  s32 along = 0;
  follow_rail(s, u, along);

  const bool boardslide = s->grinding && s->grind_kind != KIND_ALONG;
  // The forward axis points against the travel: sliding along +u gives -u.
  const CVector d = along < 0 ? u : -u;
  s->rail_direction = d;
  s->forward = boardslide ? CVector{d.z, d.y, -d.x} : d;
  CRindo_AlignHeadingOnRail(s);
  if (s->smith_lean) CRindo_RotateHeadingAndVelocity(s, s->smith_lean, 0, 0);
  if (s->grinding && s->grind_kind == KIND_FRONTSIDE) {
    s->forward = -s->forward;
    s->right = -s->right;
    CRindo_RotMatrixFromFRUVectors(s);
  }

  balance(s);
  if (std::abs(s->balance_angle) > kBalanceLimit) {
    CRindo_Bail(s, 0, 0);
    ++s->rail_bails;
  }
  // The axes are set from the rail afresh each frame, so this is the whole lean and not an
  // addition to the last one; the bail limit of 4000 corresponds to 400.
  const s32 lean = s->balance_angle / 10;
  if (s->grind_kind == KIND_ALONG) turn_matrix(s, rotation(Axis::z, lean));
  else turn_matrix(s, rotation(Axis::x, s->grind_kind == KIND_BACKSIDE ? -lean : lean));
}

void CRindo_AlignHeadingOnRail(CRindo* self) {
  const CVector up{0, -ONE, 0};
  self->right = normalised(cross_wrapped_fixed(self->forward, up));
  self->up = cross_wrapped_fixed(self->right, self->forward);
  CRindo_RotMatrixFromFRUVectors(self);
}

// Looks at no more than the first two links of the rail's first node and stops at the first trick
// object, whether or not its model is found as an item.
void CRindo_TrickObRail(CRindo* self) {
  constexpr u16 kRailWithObject = 11, kTrickObject = 12, kTrickObjectB = 14;
  const s32 first = self->offered_rail;
  if (trig_node_type(first) != kRailWithObject) return;
  const u16* links = Trig_GetLinksPointer(first);
  const s32 count = links[0] < 2 ? links[0] : 2;
  for (s32 i = 0; i < count; ++i) {
    const s32 node = links[1 + i];
    if (node >= TrigNodeCount) continue;
    const u16 type = trig_node_type(node);
    if (type != kTrickObject && type != kTrickObjectB) continue;
    // The trick object's links, then its model's checksum at the next multiple of 4.
    const u16* own = Trig_GetLinksPointer(node);
    // Rounds up to a word boundary: links ending at 0x80100006 put the checksum at 0x80100008.
    const u32 at = (psx_addr(own + 1 + own[0]) + 3) & ~3u;
    const u32 checksum = psx_ref<u32>(at);
    // Reports the combo to the item the skater had before, so it has to run before the ground item
    // is replaced.
    CRindo_TrickObScore(self);
    Item* item = Spool_FindEnviroItem(checksum);
    if (item) set_ground_item(self, item);
    else self->ground_item = nullptr;
    if (item && GameMode == GAMEMODE_CAREER) TrickOb_Hit(item, self, -1);
    return;
  }
}

namespace {
void walk_grind_names(ExeTableWalk& walk) {
  for (u32 i = 0; i < 11; ++i) walk.text(GrindNames_addr + 4 * i);
}
}  // namespace
EXE_TABLE_CHECK("table of grind names", walk_grind_names);
