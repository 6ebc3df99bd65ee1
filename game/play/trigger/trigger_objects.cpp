// What the nodes make: at load (after the file's start scripts) the objects, pick-ups, command
// points, trick objects, camera points and lights the file asks for; on a pulse the object of
// an object or pick-up node. Each is made by its own class's constructor.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/bit_lists.h"
#include "game/engine/object/object.h"
#include "game/play/objects/objects.h"
#include "game/play/pickups/pickups.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "game/play/trigger/executor_internal.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_call.h"

namespace {

inline constexpr u32 TRICK_OBJECT_SIZE = 24;
inline constexpr u32 PICKUP_FALLS = 4;  // pick-up flag: falls to the ground

// The object of a class, constructed by its class's constructor on a fresh block of its size;
// null for a class that makes nothing.
CBody* make_object(u16 cls, const u8* data, s32 node) {
  if (cls == CLASS_SCRIPT_ONLY) {
    void* object = at::CItem_New(SCRIPT_ONLY_BADDY_SIZE);
    CScriptOnlyBaddy_CScriptOnlyBaddy(object, data, node);
    return static_cast<CBody*>(object);
  }
  if (cls >= CLASS_CAR_FIRST && cls <= CLASS_CAR_LAST) {
    void* object = at::CItem_New(CAR_SIZE);
    CCar_CCar(object, data, node, s32(cls));
    return static_cast<CBody*>(object);
  }
  if (cls == CLASS_PLATFORM) {
    void* object = at::CItem_New(PLATFORM_SIZE);
    CPlatform_CPlatform(object, data, node);
    return static_cast<CBody*>(object);
  }
  return nullptr;
}

CBody* create_pickup(s32 node, const NodeLayout& layout) {
  const u8* settings = layout.after_position;  // s16 create at load, s16 mode, u16 value
  const u16 type = read_u16(trig_node(node) + 2);
  const s16 mode = s16(read_u16(settings + 2));
  CPowerUp* pickup = PowerUp_Create(type, read_position(layout.position), mode == 0 ? PICKUP_FALLS : 0u,
                                    s32(read_u16(settings + 4)), ZeroVector);
  if (!pickup) return nullptr;
  // Taking the pick-up then pulses the node's links.
  if (layout.links[0] != 0) CPowerUp_SetTriggerNode(pickup, u16(node));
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

bool file_has(u16 type) {
  for (s32 node = 0; node < TrigNodeCount; ++node)
    if (trig_node_type(node) == type) return true;
  return false;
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
  if (!layout.position) return;
  // u16 a-d, then u8 e-j two bytes apart.
  const u8* p = layout.after_position;
  Bit_CreationFlag = 0;
  if (auto* light = static_cast<CLight*>(at::CBit_New(sizeof(CLight)))) {
    const CVector position = read_position(layout.position);
    CLight_CLight(light, &position, node, read_u16(p), read_u16(p + 2), read_u16(p + 4), read_u16(p + 6), p[8], p[10],
                  p[12], p[14], p[16], p[18]);
  }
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
        CTrickOb_CTrickOb(static_cast<CTrickOb*>(at::CClass_New(TRICK_OBJECT_SIZE)), u16(node));
        break;
      case NODE_CAMERA_POINT: CamPt_New(node); break;
      case NODE_LIGHT: trig_make_light(node); break;
      default: break;
    }
  }
}

void Trig_InitialParseTRGFile(const char* level_name) {
  trig_load_file(level_name);
  HeapFileScope scope(trig_file_name());  // an exhausted heap names the file
  trig_runs_reset(TrigNodeCount);
  // The start scripts run before anything of the file exists; region loads wait until done. The
  // two-player scripts, where the file has any, serve HORSE too, though it shows one view.
  const u16 scripts = two_player_game() && file_has(NODE_START_SCRIPT_2P) ? NODE_START_SCRIPT_2P : NODE_START_SCRIPT;
  for (s32 node = 0; node < TrigNodeCount; ++node)
    if (trig_node_type(node) == scripts) ExecuteCommandList(trig_layout(node).list, node, 1);
  Trig_ParseTRGFile();
}
