// What a command does to the nodes it links to: pulses (make an object, run a command point's
// list, build a rail, tag a trick object, make a light), signals, suspending and waking, kills
// and visibility. Gameplay objects send the same when they die, are picked up or are tagged.
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/baddy.h"
#include "game/engine/object/bit_lists.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/play/objects/objects.h"
#include "game/play/rails/rails.h"
#include "game/play/trigger/executor_internal.h"
#include "game/world/bits/bits.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

inline constexpr u32 RAIL_SIZE = 44;

// Each node of a link list, in order.
template <class F>
void for_each_link(const u16* links, F f) {
  for (u32 i = 0, n = links[0]; i < n; ++i) f(s32(links[1 + i]));
}

bool is_object_node(s32 node) {
  u16 type = trig_node_type(node);
  return type == NODE_OBJECT || type == NODE_OBJECT_ON_PULSE;
}

bool made_by(const CBody* body, s32 node) { return u16(body->trigger_node) == u16(node); }

// Each object of a list made by the node; the next one is taken before the object is handed on.
template <class F>
void for_each_made_by(CBody* first, s32 node, F f) {
  for (CBody *body = first, *next; body; body = next) {
    next = next_body(body);
    if (made_by(body, node)) f(body);
  }
}

CLight* first_light(s32 node) {
  for (CBit* bit = NonRenderedBitList; bit; bit = psx_ptr<CBit>(bit->next))
    if (bit->kind == BIT_KIND_LIGHT && bit->lifetime == u16(node)) return static_cast<CLight*>(bit);
  return nullptr;
}

// The environment item of an item-trigger or trick-object node, null when its environment is
// not loaded.
Item* env_item(s32 node) {
  const u8* id = trig_layout(node).id;
  return id ? Spool_FindEnviroItem(read_u32(id)) : nullptr;
}

// A kill knocks the node's bouncy platforms first: whether one was knocked.
bool knock_platforms(s32 node) {
  bool knocked = false;
  for_each_made_by(PlatformList, node, [&](CBody* body) {
    auto* platform = static_cast<CBaddy*>(body);
    if (!(platform->flags & ITEM_BOUNCE_TESTED) || !(platform->script_flags & PLATFORM_BOUNCY)) return;
    platform->flags |= ITEM_NOT_COLLIDABLE;
    if (platform->script_flags & PLATFORM_KNOCKED) return;
    Trig_SendPulse(Trig_GetLinksPointer(node));
    platform->death_pulse_sent = 1;
    // Only a skater knocks a platform; a start script's or an object's kill leaves it resting.
    if (CRindo* skater = active_skater())
      CPlatform_Bounce(static_cast<CPlatform*>(platform), skater, &skater->velocity);
    knocked = true;
  });
  return knocked;
}

}  // namespace

void Trig_SendPulse(const u16* links) { for_each_link(links, Trig_SendPulseToNode); }

void Trig_SendPulseToNode(s32 node) {
  switch (trig_node_type(node)) {
    case NODE_OBJECT:
    case NODE_PICKUP:
    case NODE_OBJECT_ON_PULSE: Trig_CreateObject(node); break;
    case NODE_COMMAND_POINT: {
      if (!trig_run_allowed(node)) break;
      // A start script may pulse a command point before the points exist: its list still runs.
      if (SCommandPoint* point = GetCommandPoint(node)) ++point->pulse_count;
      ExecuteCommandList(trig_layout(node).list, node, 0);
      break;
    }
    case NODE_RAIL:
    case NODE_RAIL_B:
      CRail_CRail(static_cast<CRail*>(at::CClass_New(RAIL_SIZE)), node);
      break;
    case NODE_TRICK_OBJECT:
    case NODE_TRICK_OBJECT_B: TrickOb_DarkenNode(node); break;
    case NODE_LIGHT_ON_PULSE: trig_make_light(node); break;
    default: break;
  }
}

void SendSignalToLinks(const u16* links) {
  for_each_link(links, [](s32 node) {
    if (!is_object_node(node)) return;
    SendSignalToNode(BaddyList, node);
    SendSignalToNode(PlatformList, node);
  });
}

void SendSignalToNode(CBody* first, s32 node) {
  for_each_made_by(first, node, [](CBody* body) { body->input_flags |= BODY_SIGNAL; });
}

void SendSuspendOrActivate(const u16* links, s32 opcode) {
  for_each_link(links, [opcode](s32 node) {
    if (!is_object_node(node)) return;
    if (TrigCommand(opcode) == TrigCommand::suspend_links) {
      SendSuspend(&BaddyList, node);
      SendSuspend(&PlatformList, node);
    } else {
      SendUnSuspend(node);
    }
  });
}

void SendSuspend(CBody** list, s32 node) {
  for_each_made_by(*list, node, [list](CBody* body) { at::CBody_Suspend(body, list); });
}

void SendUnSuspend(s32 node) {
  for_each_made_by(SuspendedList, node, [](CBody* body) { at::CBody_UnSuspend(body); });
}

void SendKillFromNode(s32 node, s32 mode) {
  for_each_link(Trig_GetLinksPointer(node), [mode](s32 linked) {
    switch (trig_node_type(linked)) {
      case NODE_ITEM_TRIGGER:
      case NODE_ITEM_TRIGGER_B:
        if (Item* item = env_item(linked)) {
          if (mode == 1) Exp_HitEnvItem(item, 0, 0xffff);
          else item->flags |= ITEM_HIDDEN_BOTH;
        }
        break;
      case NODE_OBJECT:
        if (!knock_platforms(linked)) {
          SendKill(linked, BaddyList, mode);
          SendKill(linked, PlatformList, mode);
        }
        break;
      case NODE_LIGHT:
      case NODE_LIGHT_ON_PULSE:
        if (CLight* light = first_light(linked)) CBit_Die(light);
        break;
      default: break;
    }
  });
}

void SendKill(s32 node, CBody* first, s32 mode) {
  for_each_made_by(first, node, [mode](CBody* body) {
    if (mode == 0) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(body);
    else vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(body, body->hit_points, &ZeroVector, s32(0));
  });
}

void SendVisibleFromNode(s32 node, s32 visible) {
  // Hidden in both views, unless a skater runs the list while two views are shown: then in its
  // view only (the head of the skater list is player 2's, shown in the second view). HORSE shows
  // one view, the first, so there a hide takes both bits, as it does with one player.
  u16 mask = ITEM_HIDDEN_BOTH;
  if (active_skater() && two_views_shown()) mask = ActiveSkater == SkaterList ? ITEM_HIDDEN_VIEW2 : ITEM_HIDDEN_VIEW1;
  auto apply = [&](u16& flags) { flags = visible ? u16(flags & ~mask) : u16(flags | mask); };
  for_each_link(Trig_GetLinksPointer(node), [&](s32 linked) {
    switch (trig_node_type(linked)) {
      case NODE_ITEM_TRIGGER:
      case NODE_ITEM_TRIGGER_B:
      case NODE_TRICK_OBJECT:
      case NODE_TRICK_OBJECT_B:
        if (Item* item = env_item(linked)) apply(item->flags);
        break;
      case NODE_PICKUP:
        for (CBody* body = PowerUpList; body; body = next_body(body))
          if (made_by(body, linked)) {
            apply(body->flags);
            break;
          }
        break;
      case NODE_LIGHT_ON_PULSE:
        if (CLight* light = first_light(linked)) {
          if (visible) light->on = 1;
          else if (!two_views_shown()) light->on = 0;  // the other view may still see it
        }
        break;
      default: break;
    }
  });
}
