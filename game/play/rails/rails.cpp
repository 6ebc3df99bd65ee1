// Rails: chains of rail nodes with a bounding box, built when their node is pulsed; once per
// frame the rail manager offers each skater the nearest rail point that its movement passes,
// which the skater's grind code takes up.
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/rails/rails.h"
#include "game/world/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"

#include <algorithm>
#include "runtime/vcall/psx_vcall.h"

namespace {

constexpr s32 kReach = 100 << 12;  // the swept box grows by 100 units

CVector node_position(s32 node) {
  CVector p{};
  Trig_GetPosition(p, node);
  return p;
}

// The rail's walk from its first node: each node once, at most as many steps as there are
// nodes (a rail whose last node links back to its first is circular: the walk stops there).
template <class Fn>
void walk_rail(s32 first, Fn&& visit) {
  s32 node = first;
  for (s32 steps = 0; steps <= TrigNodeCount; ++steps) {
    const u16* links = Trig_GetLinksPointer(node);
    const s32 next = links[0] ? Rail_NextNode(links) : -1;
    if (!visit(node, next)) return;
    if (next < 0 || next == first) return;
    node = next;
  }
  LOG_ONCE("rails: the rail from node %d does not end; its walk stops after %d nodes", first, TrigNodeCount);
}

void grow(CVector& lo, CVector& hi, const CVector& p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

bool overlap(const CVector& alo, const CVector& ahi, const CVector& blo, const CVector& bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

void offer_segments(CRindo* s, const CRail* rail, const CVector& lo, const CVector& hi) {
  const CVector& from = s->pos_before;
  const CVector& to = item_position(s);
  const bool grounded = s->physics_state == STATE_GROUND || s->physics_state == STATE_VERT;
  walk_rail(rail->first_node, [&](s32 a, s32 b) {
    if (b < 0) return false;
    const CVector pa = node_position(a), pb = node_position(b);
    CVector slo = pa, shi = pa;
    grow(slo, shi, pb);
    if (!overlap(slo, shi, lo, hi)) return true;
    CVector on_path{}, on_rail{};
    s32 t_path = 0, t_rail = 0;
    const s32 d = at::M3dUtils_LineLineClosestPoints(&from, &to, &pa, &pb, &on_path, &t_path, &on_rail, &t_rail);
    if (d >= s->rail_distance) return true;
    if (grounded && on_rail.y < to.y) return true;  // above a skater on the ground
    CVector direction = pb - pa;
    at::M3dUtils_NormaliseVector(&direction);
    if (dot_fixed(direction, s->velocity) < 0) direction = CVector{} - direction;
    s->rail_direction = direction;
    if (on_rail == pa) return true;
    s->rail_offered = 1;
    s->rail_distance = d;
    s->offered_rail = rail->first_node;
    s->rail_segment = a;
    s->rail_point = on_rail;
    s->rail_sound = rail->sound;
    return true;
  });
}

}  // namespace

s32 Rail_NextNode(const u16* links) {
  if (links[0] == 0) return -1;
  // The list follows the node's type word. A type-11 node whose first link is not a type-10
  // node goes on along its second link (along its first when it has only one).
  const u16 type = links[-1];
  if (type == NODE_RAIL_B && trig_node_type(links[1]) != NODE_RAIL && links[0] >= 2) return links[2];
  return links[1];
}

void CRail_CRail(CRail* self, s32 first_node) {
  self->vtable = CRail_vtable_addr;
  self->first_node = first_node;
  CVector p{};
  const u8* behind = Trig_GetPosition(p, first_node);
  s32 sound = behind ? psx_ref<s16>(psx_addr(behind) + 6) : 0;
  self->sound = sound == -1 ? 0 : sound;
  self->box_min = self->box_max = p;
  walk_rail(first_node, [&](s32 node, s32) {
    grow(self->box_min, self->box_max, node_position(node));
    return true;
  });
  self->prev = nullptr;
  self->next = RailList;
  if (RailList) RailList->prev = self;
  RailList = self;
}

void CRail_Destructor(CRail* self, s32 flags) {
  if (self->prev) self->prev->next = self->next;
  else if (RailList == self) RailList = self->next;
  if (self->next) self->next->prev = self->prev;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a1340, 1, "CRail::~CRail", CRail_Destructor);

void Rail_DeleteAll() {
  for (CRail* r = RailList; r;) {
    CRail* next = r->next;
    vdelete<VTABLE_AT_FRONT_END>(r);
    r = next;
  }
}
PSX_C(0x8004f624, "Rail_DeleteAll", Rail_DeleteAll);

void Rail_DeleteAllAtCleanup() {
  Rail_DeleteAll();
  RailList = nullptr;
}
PSX_C(0x8004f5d0, "Rail_DeleteAllAtCleanup", Rail_DeleteAllAtCleanup);

void Rail_UpdateSkaters() {
  for (CBody* b = SkaterList; b; b = next_body(b)) {
    CRindo* s = static_cast<CRindo*>(b);
    if (!s->control || psx_ref<u8>(psx_addr(s->control)) == 0) {
      s->pause_time2 = 0;
      continue;
    }
    if (s->grinding || s->bailing || s->pause_time2 != 0) continue;
    CVector lo = s->pos_before, hi = s->pos_before;
    grow(lo, hi, item_position(s));
    lo = lo - CVector{kReach, kReach, kReach};
    hi = hi + CVector{kReach, kReach, kReach};
    for (const CRail* rail = RailList; rail; rail = rail->next) {
      if (rail->first_node == s->rail_left && s->rail_jump_cooldown > 0) continue;
      if (!overlap(rail->box_min, rail->box_max, lo, hi)) continue;
      offer_segments(s, rail, lo, hi);
    }
  }
}
PSX_C(0x8004f8a0, "Rail_UpdateSkaters", Rail_UpdateSkaters);
