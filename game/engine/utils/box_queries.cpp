// The trigger commands' operations on everything inside (or outside) a box: killing the
// objects of the lists, showing and hiding items, objects and lights.
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/engine/object/bit_lists.h"
#include "game/engine/utils/utils.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

bool inside(const CVector& p, const CVector& min, const CVector& max) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}
// Outside on all three axes at once.
bool outside(const CVector& p, const CVector& min, const CVector& max) {
  return (p.x < min.x || p.x > max.x) && (p.y < min.y || p.y > max.y) && (p.z < min.z || p.z > max.z);
}

}  // namespace

s32 Utils_KillObjectsInBox(const CVector& min, const CVector& max, CBody* first, bool die) {
  s32 count = 0;
  for (CBody *body = first, *next; body; body = next) {
    next = next_body(body);
    if (at::CBody_IsDead(body)) continue;
    if (!inside(item_position(body), min, max)) continue;
    if (die) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(body);
    else vdelete<VTABLE_AT_GAME_OBJECT>(body);
    ++count;
  }
  return count;
}

s32 Utils_KillEverythingInBox(const CVector& min, const CVector& max) {
  return Utils_KillObjectsInBox(min, max, BaddyList, true) + Utils_KillObjectsInBox(min, max, PlatformList, true) +
         Utils_KillObjectsInBox(min, max, PowerUpList, true) + Utils_KillObjectsInBox(min, max, SuspendedList, false);
}

void Utils_SetVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside_box) {
  // Hidden in both views, unless a skater is running its triggers while two views are shown: then
  // only in that skater's view (the head of the skater list is player 2's).
  u16 bits = ITEM_HIDDEN_BOTH;
  if (ActiveSkater && two_views_shown())
    bits = ActiveSkater == SkaterList ? ITEM_HIDDEN_VIEW2 : ITEM_HIDDEN_VIEW1;
  auto chosen = [&](const CVector& p) { return inside_box ? inside(p, min, max) : outside(p, min, max); };
  auto apply = [&](Item* item) {
    if (!chosen(item_position(item))) return;
    if (visible) item->flags &= static_cast<u16>(~bits);
    else item->flags |= bits;
  };
  for (Item *item = psx_ptr<Item>(WorldItemList), *next; item; item = next) {
    next = psx_ptr<Item>(item->next);
    const SpoolRegion* region = spool_region(item->region);
    if (region && region->processed) apply(item);
  }
  for (CBody* list : {PowerUpList, SuspendedList, PlatformList})
    for (CBody* body = list; body; body = next_body(body)) apply(body);
  for (CBit* bit = NonRenderedBitList; bit; bit = psx_ptr<CBit>(bit->next)) {
    if (bit->kind != BIT_KIND_LIGHT || !chosen(bit->position)) continue;
    auto* light = static_cast<CLight*>(bit);
    if (visible) light->on = 1;
    // Only a one-player game puts a light out: with two players, HORSE included, it stays lit.
    else if (!two_player_game()) light->on = 0;
  }
}
