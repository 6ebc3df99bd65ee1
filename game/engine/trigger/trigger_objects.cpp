// What the nodes make: at load the objects, pick-ups, command points, trick objects, camera
// points and lights the file asks for; on a pulse the object of an object or pick-up node.
#include <set>

#include "game/engine/heap/heap.h"
#include "game/engine/object/bit_lists.h"
#include "game/engine/object/object.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/engine/trigger/trigger_internal.h"
#include "runtime/bind/psx_call.h"
#include "runtime/log/log.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80027d08, CBit_New, void*(u32));

namespace {

inline constexpr u32 TRICK_OBJECT_SIZE = 24;
inline constexpr u32 PICKUP_FALLS = 4;  // pick-up flag: falls to the ground

// The object of a class, constructed on a fresh block; null for a class that makes nothing or
// whose constructor is not there.
CBody* make_object(u16 cls, const u8* data, s32 node) {
  auto build = [&](auto hook, u32 size, auto... extra) -> CBody* {
    if (!hook) {
      static std::set<u16> reported;
      if (reported.insert(cls).second) log_line("trigger: no constructor for objects of class %u; none is made", cls);
      return nullptr;
    }
    void* object = at::CItem_New(size);
    hook(object, data, node, extra...);
    return static_cast<CBody*>(object);
  };
  if (cls == CLASS_SCRIPT_ONLY) return build(trig_hook_script_only_baddy, SCRIPT_ONLY_BADDY_SIZE);
  if (cls >= CLASS_CAR_FIRST && cls <= CLASS_CAR_LAST) return build(trig_hook_car, CAR_SIZE, s32(cls));
  if (cls == CLASS_PLATFORM) return build(trig_hook_platform, PLATFORM_SIZE);
  return nullptr;
}

CBody* create_pickup(s32 node, const NodeLayout& layout) {
  const u8* settings = layout.after_position;  // s16 create at load, s16 mode, u16 value
  const u16 type = read_u16(trig_node(node) + 2);
  const s16 mode = s16(read_u16(settings + 2));
  if (!trig_hook_powerup_create) return nullptr;
  CBody* pickup = trig_hook_powerup_create(type, read_position(layout.position), mode == 0 ? PICKUP_FALLS : 0u,
                                           s32(read_u16(settings + 4)), ZeroVector);
  if (!pickup) return nullptr;
  // Taking the pick-up then pulses the node's links.
  if (layout.links[0] != 0) zept_call(trig_hook_powerup_set_trigger_node, pickup, u16(node));
  pickup->trigger_node = s16(node);
  pickup->hit_points = -1;
  return pickup;
}

CBody* create_object(s32 node, const NodeLayout& layout) {
  const u8* n = trig_node(node);
  CBody* body = make_object(read_u16(n + 2), layout.position, node);
  if (!body) return nullptr;
  body->trigger_node = s16(node);
  body->hit_points = s16(read_u16(n + 4));
  if (GetFlag(OBJECT_FLAG_NOT_SUSPENDABLE, layout.flags)) body->state_flags &= u16(~BODY_SUSPENDABLE);
  if (layout.type == NODE_OBJECT_ON_PULSE) body->state_flags |= BODY_TRIGGER_MADE;
  if (!GetFlag(OBJECT_FLAG_AWAKE, layout.flags)) {
    // Suspended from the list its constructor put it on.
    CBody** list = nullptr;
    if (BaddyList == body) list = &BaddyList;
    if (PlatformList == body) list = &PlatformList;
    if (PowerUpList == body) list = &PowerUpList;
    if (list) at::CBody_Suspend(body, list);
  }
  return body;
}

}  // namespace

CBody* Trig_CreateObject(s32 node) {
  const NodeLayout layout = trig_layout(node);
  switch (layout.type) {
    case NODE_PICKUP: return create_pickup(node, layout);
    case NODE_OBJECT:
    case NODE_OBJECT_ON_PULSE: return create_object(node, layout);
    default: return nullptr;
  }
}

void trig_make_light(s32 node) {
  const NodeLayout layout = trig_layout(node);
  if (!layout.position || !trig_hook_light) return;
  // u16 a-d, then u8 e-j two bytes apart.
  const u8* p = layout.after_position;
  Bit_CreationFlag = 0;
  if (auto* bit = static_cast<CBit*>(above::CBit_New(sizeof(CLight))))
    trig_hook_light(bit, read_position(layout.position), node, read_u16(p), read_u16(p + 2), read_u16(p + 4),
                    read_u16(p + 6), p[8], p[10], p[12], p[14], p[16], p[18]);
  Bit_CreationFlag = 1;
}

void Trig_ParseTRGFile() {
  HeapFileScope scope(trig_file_name());
  for (s32 node = 0; node < TrigNodeCount; ++node) {
    const NodeLayout layout = trig_layout(node);
    switch (layout.type) {
      case NODE_OBJECT:
        if (GetFlag(OBJECT_FLAG_CREATE_AT_LOAD, layout.flags)) Trig_CreateObject(node);
        break;
      case NODE_PICKUP:
        if (s16(read_u16(layout.after_position)) == 1) Trig_CreateObject(node);
        break;
      case NODE_COMMAND_POINT: CreateCommandPoint(read_u32(layout.id), u16(node), layout.list); break;
      case NODE_ITEM_TRIGGER:
      case NODE_ITEM_TRIGGER_B: CreateCommandPoint(read_u32(layout.id), u16(node), PulseLinksList); break;
      case NODE_TRICK_OBJECT:
      case NODE_TRICK_OBJECT_B:
        if (trig_hook_trick_object) trig_hook_trick_object(at::CClass_New(TRICK_OBJECT_SIZE), u16(node), 0);
        break;
      case NODE_CAMERA_POINT: zept_call(trig_hook_camera_point, node); break;
      case NODE_LIGHT: trig_make_light(node); break;
      default: break;
    }
  }
}
