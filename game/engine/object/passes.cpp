// The per-step passes over an object list: flashes, two-pass deletion of dead objects, distance
// to the skaters and suspension, the AI call with its interval and the interpolation between
// AI calls, shadows; the wake-up pass over the suspended list.
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/utils/utils.h"
#include "gpu/window/video_settings.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/vcall/psx_vcall.h"

// The shadows are the effect bits' (game/world/bits).
PSX_FN_ABOVE(0x80043b50, CBody_UpdateShadow, void(CBody*));

namespace {

// A dead object is flagged on the first pass that meets it and destroyed on the next. True
// when the object is dead (and so takes no further part in the pass).
bool handle_death(CBody* body) {
  if (!at::CBody_IsDead(body)) return false;
  if (body->state_flags & BODY_DELETE_NEXT) vdelete<VTABLE_AT_GAME_OBJECT>(body);
  else body->state_flags |= BODY_DELETE_NEXT;
  return true;
}

// Whole units from the nearest skater (the first of the skater list, and in a two-player game
// also the second). With no skater at all nothing is far away.
u32 skater_distance(CBody* body) {
  CBody* first = SkaterList;
  if (!first) return 0;
  u32 d = static_cast<u32>(Utils_CrapDist(item_position(first), item_position(body)));
  CBody* second = next_body(first);
  if (NumPlayers == 2 && second) {
    u32 d2 = static_cast<u32>(Utils_CrapDist(item_position(second), item_position(body)));
    if (d2 < d) d = d2;
  }
  return d;
}

u32 suspend_distance() { return video_scale_suspend_distance(SuspendDistance); }

void call_ai(CBody* body) {
  if (!(body->flags & ITEM_ANIMATED)) {
    vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(body);
    return;
  }
  auto* super = static_cast<CSuper*>(body);
  super->frame_before = super->frame;
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(body);
  super->frame_after = super->frame;
  super->anim_after = static_cast<u8>(super->anim);
  super->direction_after = super->direction;
}

s16 shorter_way(s32 d) {
  d = static_cast<s16>(d);
  if (d < -2048) d += 4096;
  else if (d > 2048) d -= 4096;
  return static_cast<s16>(d);
}

// Every N frames: the AI runs from where the last call left the object; the object is put
// back and moves there in N equal steps, so it is shown one AI step behind.
void interpolated_ai(CBody* body, s32 interval) {
  CVector& position = item_position(body);
  CSVector& angles = item_angles(body);
  if (++body->ai_counter < interval) {
    position += body->pos_step;
    angles += body->angles_step;
    CSVector_Mask(&angles);
    return;
  }
  body->ai_counter = 0;
  position = body->pos_before = body->pos_after;
  angles = body->angles_before = body->angles_after;
  call_ai(body);
  body->pos_after = position;
  body->angles_after = angles;
  position = body->pos_before;
  angles = body->angles_before;
  body->pos_step = (body->pos_after - body->pos_before) / interval;
  const CSVector& a = body->angles_after;
  const CSVector& b = body->angles_before;
  body->angles_step = {shorter_way(a.x - b.x), shorter_way(a.y - b.y), shorter_way(a.z - b.z)};
  body->angles_step /= interval;
}

}  // namespace

void Ob_UpdateObject(CBody* body) {
  if (body->flags & ITEM_ANIMATED) at::CSuper_UpdateAnim(static_cast<CSuper*>(body));
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_EVERY_FRAME>(body);
  s32 interval = body->ai_interval;
  if (interval <= 1) call_ai(body);
  else interpolated_ai(body, interval);
}
PSX_C(0x800440ec, "Ob_UpdateObject", Ob_UpdateObject);

// Game_Logic passes the first baddy and the first platform, often none.
void Ob_ClearInputFlags(CBody* first) {
  for (CBody* body = first; body; body = next_body(body)) body->input_flags &= BODY_SIGNAL;
}
PSX_C(0x80044484, "Ob_ClearInputFlags", Ob_ClearInputFlags);

void Ob_AI(CBody** list) {
  for (CBody *body = *list, *next; body; body = next) {
    next = next_body(body);
    at::CItem_FlashUpdate(body);
    if (handle_death(body)) continue;
    body->distance = skater_distance(body);
    if ((body->state_flags & BODY_SUSPENDABLE) && body->distance > suspend_distance()) {
      at::CBody_Suspend(body, list);
      continue;
    }
    at::Ob_UpdateObject(body);
    above::CBody_UpdateShadow(body);
  }
}
PSX_C(0x800444bc, "Ob_AI", Ob_AI);

void Ob_QuickAI(CBody** list) {
  for (CBody *body = *list, *next; body; body = next) {
    next = next_body(body);
    if (handle_death(body)) continue;
    vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(body);
  }
}
PSX_C(0x80044620, "Ob_QuickAI", Ob_QuickAI);

void Ob_MaybeUnSuspendOrCull() {
  for (CBody *body = SuspendedList, *next; body; body = next) {
    next = next_body(body);
    if ((body->state_flags & BODY_SUSPENDABLE) && skater_distance(body) <= suspend_distance())
      at::CBody_UnSuspend(body);
  }
}
PSX_C(0x800446d4, "Ob_MaybeUnSuspendOrCull", Ob_MaybeUnSuspendOrCull);

void Ob_StaticInit() {
  ZeroVector = {0, 0, 0};
  ZeroAngles = {0, 0, 0};
}
PSX_C(0x800447ac, "Ob_StaticInit", Ob_StaticInit);
