// Power-ups: the pick-ups that spin, glow, hover or fall to the ground, blink before they
// expire and take effect when a skater touches them (letters, the hidden tape, bonus tokens).
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/pickups/pickups.h"
#include "game/play/pickups/pickups_internal.h"
#include "game/play/script/script.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "game/world/effects/effects.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Beyond this distance CPowerUp_AI drops a pick-up's shadow and glow and stops moving it; with two
// players it must also be this far from Skater2.
constexpr s32 kFarAway = 8000;
constexpr s32 kLetterSound = 20, kBonusSound = 18;
constexpr u16 kHiddenBoth = 0x41, kHiddenView1 = 0x01, kHiddenView2 = 0x40;

struct Look {
  u16 type;
  u32 checksum;  // 0: no model
  s16 spin;
  bool medal;
};
// The tape and the marker share one model and differ in their glow. A type without a row, such as
// PICKUP_NO_EFFECT, is given no model and keeps the constructor's spin of 100.
constexpr Look kLooks[] = {
    {PICKUP_K, 0x2328a71c, 100, false},          {PICKUP_S, 0x311d55d4, 100, false},
    {PICKUP_A, 0x2ebf22ca, 100, false},          {PICKUP_E, 0x29b68a16, 100, false},
    {PICKUP_T, 0x34524351, 100, false},          {PICKUP_TAPE, 0xd5108e8c, 150, false},
    {PICKUP_MARKER, 0xd5108e8c, 150, false},     {PICKUP_BONUS_100, 0x6f0f6b9f, 200, false},
    {PICKUP_BONUS_200, 0xf6063a25, 200, false},  {PICKUP_BONUS_500, 0x81010ab3, 200, false},
    {PICKUP_MEDAL_GOLD, 0x54636518, 100, true},  {PICKUP_MEDAL_SILVER, 0xba6d0434, 100, true},
    {PICKUP_MEDAL_BRONZE, 0x2364558e, 100, true},
};

const Look* look_of(u16 type) {
  for (const Look& l : kLooks)
    if (l.type == type) return &l;
  return nullptr;
}

bool is_letter(u16 type) {
  return type == PICKUP_S || type == PICKUP_K || type == PICKUP_A || type == PICKUP_T || type == PICKUP_E;
}
bool letter_or_tape(u16 type) { return is_letter(type) || type == PICKUP_TAPE; }

// The career globals of the letters and the hidden tape: S, K, A, T, E, then the tape.
s32 goal_slot(u16 type) {
  // The order follows the word, not the type numbers: PICKUP_K is 4 but has slot 1. Panel_Letter
  // and kLetterText use the same 0 to 4. Check letter_or_tape first, since -1 is no index into
  // GoalPickups.
  switch (type) {
    case PICKUP_S: return 0;
    case PICKUP_K: return 1;
    case PICKUP_A: return 2;
    case PICKUP_T: return 3;
    case PICKUP_E: return 4;
    case PICKUP_TAPE: return 5;
    default: return -1;
  }
}

const char* const kLetterText[5] = {"S", "K", "A", "T", "E"};

void pulse_node(CPowerUp* p) {
  if (p->has_node) Trig_SendPulse(Trig_GetLinksPointer(p->node));
}

void die(CPowerUp* p) { vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(p); }
void delete_stuff(CPowerUp* p) { vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DELETE_STUFF>(p); }

// Reads p->glow, so make_glow has to store it first. The fringe values are kept on the pick-up
// because CPowerUp_AI works out the ring width from them as it runs.
void colour_glow(CPowerUp* p) {
  CGlow* g = p->glow;
  auto odd = [&](u8 r, u8 gr, u8 b) {
    for (u32 i = 1; i < 4; i += 2) CGlow_SetRadialRGB(g, i, r, gr, b);
  };
  auto even = [&](u8 r, u8 gr, u8 b) {
    for (u32 i = 0; i < 4; i += 2) CGlow_SetRadialRGB(g, i, r, gr, b);
  };
  auto fringe = [&](u16 base, u16 amplitude) {
    p->fringe_base = base;
    p->fringe_amplitude = amplitude;
  };
  switch (p->object_type) {
    case PICKUP_K:
    case PICKUP_S:
    case PICKUP_A:
    case PICKUP_E:
    case PICKUP_T: odd(0, 0, 96), fringe(60, 10); break;
    case PICKUP_TAPE: even(64, 64, 64), odd(96, 96, 0), fringe(60, 10); break;
    case PICKUP_MARKER:
      even(64, 64, 64), odd(96, 96, 0), fringe(10, 3);
      for (u32 ring = 0; ring < 2; ++ring) CGlow_SetFringeRGB(g, ring, 32, 0, 0);
      break;
    case PICKUP_BONUS_100: CGlow_SetFringeRGB(g, 0, 48, 48, 0), fringe(60, 10); break;
    case PICKUP_BONUS_200: CGlow_SetFringeRGB(g, 0, 64, 32, 8), fringe(60, 10); break;
    case PICKUP_BONUS_500: CGlow_SetFringeRGB(g, 0, 48, 0, 0), fringe(60, 10); break;
    default: break;
  }
}

void make_glow(CPowerUp* p) {
  CGlow* g = static_cast<CGlow*>(at::CBit_New(sizeof(CGlow)));
  CGlow_CGlow(g, 2, 2);  // four radials, two rings
  g->persistent = 1;
  g->hide_centre = 1;
  CGlow_SetRGB(g, 0, 0, 0);
  CGlow_SetRadius(g, 0);
  p->glow = g;
  colour_glow(p);
}

// With two players the skater at the head of SkaterList is tested against the second view's bit;
// otherwise the first view's bit counts.
bool hidden_to(const CPowerUp* p, const CRindo* skater) {
  const bool second_view = NumPlayers == 2 && skater == SkaterList;
  return (p->flags & (second_view ? kHiddenView2 : kHiddenView1)) != 0;
}

void take_bonus(CPowerUp* p, CRindo* skater) {
  // A bailing skater fires the node but scores nothing, and the pick-up stays to be taken later.
  if (skater->bailing) {
    pulse_node(p);
    return;
  }
  const bool grounded = skater->physics_state == STATE_GROUND;
  // On the ground the bonus gets a sequence of its own, opened here and landed below; in the air
  // the trick is added without either call.
  if (grounded) CRindo_Trick_StartSequence(skater);
  const u32 voice = at::SFX_PlayX(kBonusSound, 0x2000, 0);
  struct Bonus {
    const char* name;
    s32 score, pitch;
  };
  // The last arm takes whatever is not 100 or 200, so the caller must let just the three bonus
  // types through.
  const Bonus b = p->object_type == PICKUP_BONUS_100   ? Bonus{"Bonus 100", -100, 900}
                  : p->object_type == PICKUP_BONUS_200 ? Bonus{"Bonus 200", -200, 1114}
                                                       : Bonus{"Bonus 500", -500, 1500};
  CRindo_Trick_Trick(skater, 76, b.name, b.score, 0);
  at::SFX_SetVoicePitch(voice, b.pitch);
  if (grounded) CRindo_Trick_Land(skater);
  pulse_node(p);
  die(p);
}

}  // namespace

void CPowerUp_CPowerUp(CPowerUp* self, u16 type, const CVector& position, const CVector& velocity, u32 flags,
                       s32 lifetime) {
  at::CBody_CBody(self);
  self->vtable = CPowerUp_vtable_addr;
  self->glow = nullptr;
  self->object_type = type;
  self->rest_height = 0;
  self->lifetime = static_cast<u16>(lifetime);
  self->base = position;
  item_position(self) = position;
  // Negative y is up: -0x3c000 is 60 whole units a frame in 20.12. Velocity is applied just while
  // `falling` is set, so POWERUP_POPS_UP needs POWERUP_FALLS or POWERUP_NO_GROUND beside it to
  // move the pick-up.
  self->velocity = (flags & POWERUP_POPS_UP) ? CVector{0, -0x3c000, 0} : velocity;
  self->triple_a[0] = self->triple_a[1] = self->triple_a[2] = 5;
  self->angular_velocity = {0, 100, 0};
  self->acceleration.y = 0x8000;
  self->hover_step = static_cast<u16>(90 + Redbook_Rnd(20));
  self->hover_amplitude = self->hover_now = 50;
  // POWERUP_NO_GROUND wins over POWERUP_FALLS and skips the search. A search that misses leaves -1
  // in `ground`, which CPowerUp_DoPhysics takes as a request to try again.
  if (flags & POWERUP_NO_GROUND) {
    self->falling = 1;
    self->no_ground = 1;
  } else if (flags & POWERUP_FALLS) {
    self->falling = 1;
    self->ground = Utils_GetGroundHeight(self->base, 0, 8000);
  }
  self->radius = 300;
  at::CBody_ShadowOn(self);
  self->fade_height = 300;
  at::CItem_InitItem(self, "items");
  const Look* look = look_of(type);
  if (look) {
    if (assign_region_model(self, look->checksum, look->medal ? GMedalsRegion : GItemsRegion)) self->has_model = 1;
    self->angular_velocity.y = look->spin;
  }
  if (letter_or_tape(type)) {
    // Outside career mode a letter or tape doesn't outlast its first update: CPowerUp_Blink counts
    // 1 down to 0 and kills it.
    if (GameMode == GAMEMODE_CAREER) GoalPickups[goal_slot(type)] = psx_addr(self);
    else self->lifetime = 1;
  }
  at::CBody_AttachTo(self, &PowerUpList);
  if (!self->has_model) CPowerUp_DontDisplay(self);
}

bool assign_region_model(CItem* self, u32 checksum, s32 region) {
  const s32 model = Spool_GetModel(checksum, region);
  if (model < 0 || !spool_region_model(spool_region(region), static_cast<u32>(model))) return false;
  self->region = static_cast<u8>(region);
  self->model = static_cast<u16>(model);
  return true;
}

CPowerUp* PowerUp_Create(u16 type, const CVector& position, u32 flags, s32 lifetime, const CVector& velocity) {
  CPowerUp* p = static_cast<CPowerUp*>(at::CItem_New(sizeof(CPowerUp)));
  CPowerUp_CPowerUp(p, type, position, velocity, flags, lifetime);
  return p;
}

void CPowerUp_Destructor(CPowerUp* self, s32 flags) {
  self->vtable = CPowerUp_vtable_addr;
  // Nothing may keep pointing at a pick-up that is gone.
  for (u32& slot : GoalPickups)
    if (slot == psx_addr(self)) slot = 0;
  at::CBody_DeleteFrom(self, &PowerUpList);
  CPowerUp_DeleteStuff(self);
  at::CBody_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CItem_Delete(self);
}
PSX_VSLOT(0x8009f0f8, 1, "CPowerUp::~CPowerUp", CPowerUp_Destructor);

void CPowerUp_SetGravity(CPowerUp* self, s32 gravity, u8 shift) {
  self->acceleration.y = gravity;
  self->triple_a[1] = shift;
}

void CPowerUp_SetTriggerNode(CPowerUp* self, u16 node) {
  self->has_node = 1;
  self->node = node;
}

// Once hidden, it can't be taken, and CPowerUp_AI returns before it would build a new glow. The
// effects are freed through the class table, so the vtable must be set by then.
void CPowerUp_DontDisplay(CPowerUp* self) {
  self->flags |= kHiddenBoth;
  delete_stuff(self);
}

void CPowerUp_DeleteStuff(CPowerUp* self) {
  at::CBody_KillShadow(self);
  // This can run frame after frame on a far pick-up, so the pointer is cleared to keep the glow
  // from being deleted twice; CPowerUp_AI builds a new one when it is next needed.
  if (self->glow) vdelete<VTABLE_AT_EFFECT>(self->glow);
  self->glow = nullptr;
}
PSX_VSLOT(0x8009f0f8, 7, "CPowerUp::DeleteStuff", CPowerUp_DeleteStuff);

// Marks and hides; a second call does nothing. The pick-up stays in PowerUpList and in its
// GoalPickups slot until the destructor runs.
void CPowerUp_Die(CPowerUp* self) {
  if (at::CBody_IsDead(self)) return;
  self->state_flags |= BODY_DEAD;
  CPowerUp_DontDisplay(self);
}
PSX_VSLOT(0x8009f0f8, 2, "CPowerUp::Die", CPowerUp_Die);

void CPowerUp_CreateBit(CPowerUp*) { Bit_CreationFlag = 1; }

void CPowerUp_Blink(CPowerUp* self) {
  ++self->age;
  if (self->lifetime == POWERUP_PERMANENT) return;
  if (self->lifetime == 0) {
    die(self);
    return;
  }
  const s32 left = --self->lifetime;
  if (left >= 60) return;
  // The hover shrinks with the time left: at 30 frames it is 50 * 30 / 60 = 25. The blink follows
  // bit 1 of LogicSteps down to 31 frames and bit 0 from 30 on, which doubles its rate.
  self->hover_now = static_cast<u16>(50 * left / 60);
  const bool shown = left >= 31 ? (LogicSteps & 2) != 0 : (LogicSteps & 1) != 0;
  if (shown) self->flags &= ~kHiddenView1;
  else CPowerUp_DontDisplay(self);
  if (left == 0) die(self);
}

void CPowerUp_DoPhysics(CPowerUp* self) {
  self->angles[0] = static_cast<s16>((self->angles[0] + self->angular_velocity.x) & 0xfff);
  self->angles[1] = static_cast<s16>((self->angles[1] + self->angular_velocity.y) & 0xfff);
  self->angles[2] = static_cast<s16>((self->angles[2] + self->angular_velocity.z) & 0xfff);
  // A ground of -1 to -4 counts failed searches. Meanwhile the pick-up is held in place and
  // searches on odd steps: misses take -1 to -2, -3, -4 and then -5, where no_ground is set and it
  // falls without end.
  if (self->falling && !self->no_ground && self->ground < 0 && self->ground >= -4) {
    if (LogicSteps & 1) {
      const s32 g = Utils_GetGroundHeight(self->base, 0, 8000);
      if (g != -1) self->ground = g;
      else if (--self->ground < -4) self->no_ground = 1;
    }
  } else if (self->falling) {
    self->base = self->base + self->velocity;
    // Gravity is added, then 1/2^shift of the speed is taken off as drag. With 0x8000 (8 units)
    // and a shift of 5 the fall levels out near 31 * 8 = 248 whole units a frame.
    const s32 v = self->velocity.y + self->acceleration.y;
    self->velocity.y = v - (v >> self->triple_a[1]);
    const s32 rest = self->ground - (s32{self->rest_height} << 12);
    // y grows downward, so past `rest` means too low. The velocity test keeps a pick-up that is
    // still rising from being set down.
    if (!self->no_ground && self->base.y > rest && self->velocity.y > 0) {
      self->base.y = rest;
      self->velocity = {0, 0, 0};
      self->falling = 0;
    }
    item_position(self) = self->base;
  } else {
    // The hover is added to the untouched base, so it can't build up into a drift.
    item_position(self) = self->base;
    item_position(self).y += sine_times(self->hover_phase, self->hover_now) << 12;
    self->hover_phase = static_cast<u16>(self->hover_phase + self->hover_step);
  }
  self->ground_point = {self->base.x, self->ground, self->base.z};
  self->height = static_cast<s16>((self->ground - item_position(self).y) >> 12);
  // The shadow shrinks with height, from about 140 near the ground to 140 - 7680 / 128 = 80 at 128
  // units.
  self->shadow_size = static_cast<s16>(self->height == 0 ? 0 : 140 - (self->height * 60) / 128);
}

void CPowerUp_AI(CPowerUp* self) {
  // Runs before the hidden and distance tests, so that pick-ups out of sight still age and expire.
  CPowerUp_Blink(self);
  if (NumPlayers == 2) {
    if ((self->flags & kHiddenBoth) == kHiddenBoth) return;
    if (static_cast<s32>(self->distance) > kFarAway && Skater2 &&
        Utils_CrapDist(item_position(self), item_position(Skater2)) > kFarAway) {
      delete_stuff(self);
      return;
    }
  } else {
    if (self->flags & kHiddenView1) return;
    if (static_cast<s32>(self->distance) > kFarAway) {
      delete_stuff(self);
      return;
    }
  }
  CPowerUp_DoPhysics(self);
  if (!self->has_model) CPowerUp_CreateBit(self);
  if (!self->glow) make_glow(self);
  CBit_SetPos(self->glow, &item_position(self));
  // The width swings about its base: 60 with an amplitude of 10 gives 50 to 70.
  const s32 width = self->fringe_base + sine_times(static_cast<s32>(150 * LogicSteps), self->fringe_amplitude);
  for (u32 ring = 0; ring < 2; ++ring) CGlow_SetFringeWidth(self->glow, ring, width);
}
PSX_VSLOT(0x8009f0f8, 3, "CPowerUp::AI", CPowerUp_AI);

void CPowerUp_TakeEffect(CPowerUp* self, CRindo* skater) {
  if (hidden_to(self, skater)) return;
  const u16 type = self->object_type;
  if (letter_or_tape(type) || type == PICKUP_NO_EFFECT) {
    CRindo_AcceptPowerUp(skater);
    // Must come before Panel_Letter and Panel_Tape, or it would wipe the messages they queue.
    Mess_DeleteAll();
    if (is_letter(type)) {
      at::SFX_PlayX(kLetterSound, 0x2000, 0);
      const s32 letter = goal_slot(type);
      // A return of 1 means this letter completed the word and Panel_Tape has already queued the
      // tape's message, so the single letter is shown just for 0.
      if (Panel_Letter(letter) == 0)
        Mess_Message(kLetterText[letter], psx_ptr<SMessageProg>(LetterMessageProgram_addr), true, 0, 0);
    } else if (type == PICKUP_TAPE) {
      Panel_Tape(3);
    }
    pulse_node(self);
    die(self);
    return;
  }
  if (type == PICKUP_BONUS_100 || type == PICKUP_BONUS_200 || type == PICKUP_BONUS_500) {
    take_bonus(self, skater);
    return;
  }
  // Other types, such as the marker and the medals, fire their node and stay.
  pulse_node(self);
}
