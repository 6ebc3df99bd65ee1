// Command points: spots that run their command list when a skater crosses one of their
// model's trigger faces (Trig_HitCommandPoint, the executor's), once per crossing and player.
// The skater's physics step brackets its collision tests with the two flag resets.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_internal.h"

namespace {

SCommandPoint* point_at(u32 address) { return psx_ptr<SCommandPoint>(address); }

template <class F>
void for_each_point(F f) {
  for (SCommandPoint *point = point_at(CommandPoints), *next; point; point = next) {
    next = point_at(point->next);
    f(point);
  }
}

}  // namespace

SCommandPoint* CreateCommandPoint(u32 id, u16 node, const u16* list) {
  auto* point = static_cast<SCommandPoint*>(at::Mem_NewX(sizeof(SCommandPoint), 0, 1));
  *point = {};
  point->list = psx_addr(list);
  point->node = node;
  point->id = id;
  u32& bucket = CommandPointHash[id & 0xff];
  point->next_in_bucket = bucket;
  bucket = psx_addr(point);
  point->next = CommandPoints;
  CommandPoints = psx_addr(point);
  return point;
}

SCommandPoint* GetCommandPoint(s32 node) {
  if (node == NO_NODE || trig_node_type(node) != NODE_COMMAND_POINT) return nullptr;
  for (SCommandPoint* point = point_at(CommandPoints); point; point = point_at(point->next))
    if (point->node == u16(node)) return point;
  return nullptr;
}

void Trig_ResetCPCollisionFlags(u8 player_bit) {
  for_each_point([player_bit](SCommandPoint* point) { point->touched &= u8(~player_bit); });
}

void Trig_ResetCPExecutedFlags(u8 player_bit) {
  for_each_point([player_bit](SCommandPoint* point) {
    if (!(point->touched & player_bit)) point->executed &= u8(~player_bit);
  });
}

void Trig_DeleteCommandPoints() {
  for (u32& bucket : CommandPointHash) bucket = 0;
  for_each_point([](SCommandPoint* point) { at::Mem_Delete(point); });
  CommandPoints = 0;
}
